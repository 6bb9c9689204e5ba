// The picture branch of a conversion: render, copy into a 24-bit picture,
// reduce it to the chosen pixel format and save it in the chosen format.
#include "cli/Convert.h"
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
                // As the batch run: the chosen quality, then one less after
                // each failure, at most ten attempts and never below 1.
                int quality = job_.Options.Quality, attempts = 0;
                QString lastError;
                for (;;) {
                    try {
                        io::SaveJpeg(out, path, quality);
                        break;
                    } catch (const platform::Error& error) {
                        lastError = OneLine(error.Message());
                        ++attempts;
                        --quality;
                        if (!(attempts < quality && attempts < 10)) {
                            Fail(result, QStringLiteral("error saving JPEG image %1: %2").arg(path, lastError));
                            return false;
                        }
                    }
                }
                if (attempts > 0)
                    result.Notes << QStringLiteral("saved %1 at JPEG quality %2 after the encoder failed: %3")
                                        .arg(path)
                                        .arg(quality)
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
