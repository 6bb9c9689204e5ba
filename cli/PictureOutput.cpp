// The picture branch of a conversion: render, copy into a 24-bit picture,
// reduce it to the chosen pixel format and save it in the chosen format.
#include "cli/Convert.h"
#include "picture_window/PictureSave.h"
#include "platform/Error.h"
#include "platform/picture_io/Encoders.h"

namespace cli {

bool PictureConverter::WritePicture(const Item& item, ItemResult& result, const std::function<void()>& beforeWrite) {
    namespace save = picture_window;
    engine::CQOR_ASCIIToText& e = engine_;

    const platform::Bitmap out = save::OutputPicture(*e.Picture, job_.Options.PixelFormat);
    e.Picture->Clear();  // one large picture held at a time while the file is written

    const save::SaveFormat format = save::FormatOfExtension(Extension(job_.Format));

    const QString& path = item.OutputPath;
    beforeWrite();
    // The retry rule of every JPEG save; the tool words its outcome as a line
    // of its own, with the encoder's last reason.
    QString lastError;
    const auto encode = [&lastError](const platform::Bitmap& picture, const QString& to, int quality) {
        try {
            platform::picture_io::SaveJpeg(picture, to, quality);
        } catch (const platform::Error& error) {
            lastError = OneLine(error.Message());
            throw;
        } catch (const std::bad_alloc&) {
            lastError = QStringLiteral("out of memory");
            throw;
        }
    };
    try {
        const save::JpegSaveResult saved = save::SaveOutputPicture(out, path, format, job_.Options.Quality, encode);
        if (!saved.Saved) {
            Fail(result, QStringLiteral("error saving JPEG image %1: %2").arg(path, lastError));
            return false;
        }
        if (saved.FailedAttempts > 0)
            result.Notes << QStringLiteral("saved %1 at JPEG quality %2 after the encoder failed: %3")
                                .arg(path)
                                .arg(saved.Quality)
                                .arg(lastError);
    } catch (const platform::Error& error) {
        // The batch window ends the whole run here; the tool reports this
        // picture and goes on with the others.
        Fail(result, QStringLiteral("error saving %1: %2").arg(path, OneLine(error.Message())));
        return false;
    }
    return true;
}

}  // namespace cli
