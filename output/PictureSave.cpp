// SPDX-License-Identifier: GPL-2.0-or-later
#include "output/PictureSave.h"

#include <algorithm>
#include <exception>

#include "platform/Error.h"
#include "platform/picture_io/Encoders.h"

namespace output {

namespace io = platform::picture_io;
using platform::PixelFormat;

void SaveBmpFile(const platform::Bitmap& picture, const QString& path) {
    int bits = 24;
    if (picture.Format() == PixelFormat::Bits4) bits = 4;
    if (picture.Format() == PixelFormat::Bits8) bits = 8;
    io::SaveBmp(picture, path, bits);
}

JpegEncoder DefaultJpegEncoder() { return &io::SaveJpeg; }

JpegSaveResult SaveJpegWithRetry(const platform::Bitmap& picture, const QString& path, int quality,
                                 const JpegEncoder& encode, const std::function<void(int)>& afterFailure) {
    JpegSaveResult result;
    result.Quality = quality;
    for (;;) {
        try {
            encode(picture, path, result.Quality);
            result.Saved = true;
            return result;
        } catch (const platform::FileWriteError&) {
            throw;
        } catch (const std::exception&) {
            // An encoder that fails at one quality may succeed at a lower one.
        }
        ++result.FailedAttempts;
        result.Quality = std::max(1, result.Quality - 1);
        if (afterFailure) afterFailure(result.Quality);
        if (result.FailedAttempts >= 10 || result.FailedAttempts >= result.Quality) return result;
    }
}

platform::Bitmap OutputPicture(const platform::Bitmap& rendered, int bitsPerPixel) {
    platform::Bitmap out;
    out.SetPixelFormat(PixelFormat::Bits24);
    out.SetSize(rendered.Width(), rendered.Height());
    out.Draw(0, 0, rendered);
    out.SetPixelFormat(bitsPerPixel == 4   ? PixelFormat::Bits4
                       : bitsPerPixel == 8 ? PixelFormat::Bits8
                                           : PixelFormat::Bits24);
    return out;
}

void ReportJpegSave(const JpegSaveResult& result, platform::Dialogs& dialogs) {
    if (!result.Saved) {
        dialogs.ShowError(QStringLiteral("Error saving JPEG. File NOT saved.\nError reason unknown.\n - SaveImageBtnClick()"));
    } else if (result.FailedAttempts > 0) {
        dialogs.ShowError(QStringLiteral("Error saving JPEG at desired compression\nquality. File was succesfully saved at ") +
                          QString::number(result.Quality) +
                          QStringLiteral("%\ncompression quality.\n\nError reason unknown.\n - SaveImageBtnClick()"));
    }
}

}  // namespace output
