// The picture branch of a conversion: render, copy into a 24-bit picture,
// reduce it to the chosen pixel format and save it in the chosen format.
#include "cli/Convert.h"
#include "picture_window/PictureSave.h"
#include "platform/Error.h"
#include "platform/picture_io/Encoders.h"

namespace cli {

bool PictureConverter::WritePicture(const Item& item, ItemResult& result, const std::function<void()>& beforeWrite) {
    engine::CQOR_ASCIIToText& e = engine_;

    platform::Bitmap out;
    out.SetPixelFormat(platform::PixelFormat::Bits24);
    out.SetSize(e.Picture->Width(), e.Picture->Height());
    out.Draw(0, 0, *e.Picture);
    e.Picture->Clear();
    const int bits = job_.Options.PixelFormat;
    out.SetPixelFormat(bits == 4 ? platform::PixelFormat::Bits4
                       : bits == 8 ? platform::PixelFormat::Bits8
                                   : platform::PixelFormat::Bits24);

    const QString& path = item.OutputPath;
    beforeWrite();
    namespace io = platform::picture_io;
    try {
        switch (job_.Format) {
            case OutputFormat::Bmp: io::SaveBmp(out, path, bits); break;
            case OutputFormat::Gif: io::SaveGif(out, path); break;
            case OutputFormat::Png: io::SavePng(out, path); break;
            case OutputFormat::Jpg: {
                // The retry rule of every JPEG save; the tool words its
                // outcome as a line of its own.
                QString lastError;
                const auto encode = [&lastError](const platform::Bitmap& picture, const QString& to, int quality) {
                    try {
                        io::SaveJpeg(picture, to, quality);
                    } catch (const platform::Error& error) {
                        lastError = OneLine(error.Message());
                        throw;
                    } catch (const std::bad_alloc&) {
                        lastError = QStringLiteral("out of memory");
                        throw;
                    }
                };
                const picture_window::JpegSaveResult saved =
                    picture_window::SaveJpegWithRetry(out, path, job_.Options.Quality, encode);
                if (!saved.Saved) {
                    Fail(result, QStringLiteral("error saving JPEG image %1: %2").arg(path, lastError));
                    return false;
                }
                if (saved.FailedAttempts > 0)
                    result.Notes << QStringLiteral("saved %1 at JPEG quality %2 after the encoder failed: %3")
                                        .arg(path)
                                        .arg(saved.Quality)
                                        .arg(lastError);
                break;
            }
            case OutputFormat::Txt:
            case OutputFormat::Rtf: break;
        }
    } catch (const platform::Error& error) {
        // The batch window ends the whole run here; the tool reports this
        // picture and goes on with the others.
        Fail(result, QStringLiteral("error saving %1: %2").arg(path, OneLine(error.Message())));
        return false;
    }
    return true;
}

}  // namespace cli
