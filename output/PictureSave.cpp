// SPDX-License-Identifier: GPL-2.0-or-later
#include "output/PictureSave.h"

#include <algorithm>
#include <exception>

#include "platform/Error.h"
#include "platform/picture_io/Encoders.h"
#include "textart/Writers.h"

namespace output {

namespace io = platform::picture_io;
using platform::PixelFormat;

SaveFormat FormatOfFilterIndex(int filterIndex) {
    switch (filterIndex) {
        case 2: return SaveFormat::Jpeg;
        case 3: return SaveFormat::Gif;
        case 4: return SaveFormat::Png;
        case 5: return SaveFormat::Svg;
        case 6: return SaveFormat::Html;
        default: return SaveFormat::Bmp;
    }
}

SaveFormat FormatOfExtension(const QString& extension) {
    if (extension == QLatin1String(".bmp")) return SaveFormat::Bmp;
    if (extension == QLatin1String(".jpg")) return SaveFormat::Jpeg;
    if (extension == QLatin1String(".gif")) return SaveFormat::Gif;
    if (extension == QLatin1String(".svg")) return SaveFormat::Svg;
    if (extension == QLatin1String(".html")) return SaveFormat::Html;
    return SaveFormat::Png;
}

QString DefaultExtension(SaveFormat format) {
    switch (format) {
        case SaveFormat::Jpeg: return QStringLiteral("jpg");
        case SaveFormat::Gif: return QStringLiteral("gif");
        case SaveFormat::Png: return QStringLiteral("png");
        case SaveFormat::Svg: return QStringLiteral("svg");
        case SaveFormat::Html: return QStringLiteral("html");
        case SaveFormat::Bmp: break;
    }
    return QStringLiteral("bmp");
}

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

JpegSaveResult SaveOutputPicture(const platform::Bitmap& picture, const QString& path, SaveFormat format,
                                 int jpegQuality, const JpegEncoder& encode,
                                 const std::function<void(int)>& afterFailure) {
    switch (format) {
        case SaveFormat::Jpeg: return SaveJpegWithRetry(picture, path, jpegQuality, encode, afterFailure);
        case SaveFormat::Bmp: SaveBmpFile(picture, path); break;
        case SaveFormat::Gif: io::SaveGif(picture, path); break;
        case SaveFormat::Png: io::SavePng(picture, path); break;
        case SaveFormat::Svg:
        case SaveFormat::Html:
            throw platform::Error(QStringLiteral("A drawing or a web page is written from a conversion's cells, "
                                                 "not from a picture."));
    }
    return JpegSaveResult{.Saved = true};
}

void SaveCells(const engine::TextArt& cells, const QString& title, const QString& path, SaveFormat format) {
    textart::SaveFile(path, [&](QIODevice& out) {
        if (format == SaveFormat::Svg) textart::WriteSvg(out, cells, title);
        else textart::WriteHtml(out, cells, title);
    });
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
