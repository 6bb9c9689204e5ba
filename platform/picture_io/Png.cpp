// SPDX-License-Identifier: GPL-2.0-or-later
// PNG through libpng's simplified interface: it keeps its warnings and errors
// in the image structure instead of printing them, as Qt's PNG reader lets
// libpng do.
#include <png.h>

#include <QSysInfo>
#include <algorithm>

#include "platform/Error.h"
#include "platform/picture_io/Decoders.h"
#include "platform/picture_io/Internal.h"

namespace platform::picture_io {

namespace detail {

QImage DecodePng(const QByteArray& data, const QString& what) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const auto failed = [&] {
        const QString reason = QString::fromLocal8Bit(image.message).trimmed();
        png_image_free(&image);
        return Error(QStringLiteral("%1 could not be read as a PNG picture: %2.")
                         .arg(what, reason.isEmpty() ? QStringLiteral("it is damaged") : reason));
    };
    if (!png_image_begin_read_from_memory(&image, data.constData(), static_cast<std::size_t>(data.size())))
        throw failed();
    const bool opaque = (image.format & PNG_FORMAT_FLAG_ALPHA) == 0;
    QImage out;
    try {
        out = NewImage(static_cast<int>(std::min<png_uint_32>(image.width, 0x7FFFFFFF)),
                       static_cast<int>(std::min<png_uint_32>(image.height, 0x7FFFFFFF)),
                       opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    } catch (...) {
        png_image_free(&image);
        throw;
    }
    // The bytes of Qt's 32-bit formats in memory: B, G, R, A on little-endian
    // machines. An opaque picture gets alpha 255, as Format_RGB32 wants.
    image.format = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    if (!png_image_finish_read(&image, nullptr, out.bits(), static_cast<png_int_32>(out.bytesPerLine()), nullptr))
        throw failed();
    return out;
}

}  // namespace detail

QImage ReadPng(const QString& path) {
    return detail::DecodePng(detail::ReadWholeFile(path), QStringLiteral("The file %1").arg(detail::Quoted(path)));
}

}  // namespace platform::picture_io
