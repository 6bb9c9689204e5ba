// SPDX-License-Identifier: GPL-2.0-or-later
// Drawing metafiles: EMF through libemf2svg and QtSvg, WMF through libwmf's
// gd device.
#include "metafile/Draw.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/Error.h"
#include "platform/Bitmap.h"
#include "platform/picture_io/Internal.h"

// After Qt: libwmf's headers define short macro names that Qt's headers use.
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/gd.h>

namespace metafile {

using platform::CheckPictureSize;
using platform::Error;
using platform::picture_io::detail::Quoted;

namespace {

constexpr int kDpi = 96;  // the logical screen the program draws for

// The parts of an EMF header record that place the picture.
struct EmfHeader {
    std::int32_t bounds[4];  // device units: left, top, right, bottom
    std::int32_t frame[4];   // hundredths of a millimetre
    std::int32_t device[2];  // reference device in pixels
    std::int32_t millimetres[2];
};

EmfHeader ParseEmfHeader(const QString& path, const QByteArray& data) {
    // The header record's first 88 bytes, copied out of the file, so that
    // every field below is read from inside them.
    std::array<char, 88> head{};
    const QByteArrayView start = QByteArrayView(data).first(std::min<qsizetype>(data.size(), head.size()));
    std::copy(start.begin(), start.end(), head.begin());
    const auto at = [&head](std::size_t offset) {
        std::int32_t v = 0;
        std::memcpy(&v, head.data() + offset, sizeof v);
        return v;
    };
    if (start.size() < static_cast<qsizetype>(head.size()) || at(0) != 1 || at(40) != 0x464D4520)
        throw Error(QStringLiteral("The file %1 is not an enhanced metafile.").arg(Quoted(path)));
    EmfHeader h{};
    for (std::size_t i = 0; i < 4; ++i) h.bounds[i] = at(8 + 4 * i);
    for (std::size_t i = 0; i < 4; ++i) h.frame[i] = at(24 + 4 * i);
    h.device[0] = at(72);
    h.device[1] = at(76);
    h.millimetres[0] = at(80);
    h.millimetres[1] = at(84);
    return h;
}

std::string EmfToSvg(const QByteArray& data, const QString& path) {
    static char noNamespace[] = "";
    generatorOptions options{};
    options.nameSpace = noNamespace;
    options.verbose = false;
    options.emfplus = true;
    options.svgDelimiter = true;
    char* svg = nullptr;
    size_t length = 0;
    std::string contents(data.constData(), static_cast<std::size_t>(data.size()));
    const int ok = emf2svg(contents.data(), contents.size(), &svg, &length, &options);
    std::string result = svg != nullptr ? std::string(svg, length) : std::string();
    std::free(svg);
    if (ok != 1 || result.empty())
        throw Error(QStringLiteral("The enhanced metafile %1 is damaged or uses records that cannot be drawn.")
                        .arg(Quoted(path)));
    return result;
}

// libemf2svg embeds the metafile's bitmaps as PNG pictures. Each is decoded
// here through libpng, as every PNG picture of the program is, and written anew
// by Qt's PNG writer, quickly and without compression, for QtSvg to draw; one
// that cannot be decoded is left out.
std::string WithPicturesRewritten(const std::string& svg) {
    static const std::string kPrefix = "data:image/png;base64,";
    std::string out;
    std::size_t done = 0;
    for (std::size_t at = svg.find(kPrefix); at != std::string::npos; at = svg.find(kPrefix, done)) {
        const std::size_t begin = at + kPrefix.size();
        const std::size_t end = svg.find_first_of("\"'", begin);
        if (end == std::string::npos) break;
        out.append(svg, done, at - done);
        done = end;
        QImage picture;
        try {
            picture = platform::picture_io::detail::DecodePng(
                QByteArray::fromBase64(QByteArray::fromRawData(svg.data() + begin, static_cast<qsizetype>(end - begin))),
                QString());
        } catch (const Error&) {
            continue;  // an empty reference draws nothing
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.setQuality(100);  // no compression: the fastest
        if (writer.write(picture)) out += kPrefix + png.toBase64().toStdString();
    }
    out.append(svg, done, std::string::npos);
    return out;
}

}  // namespace

QImage DrawEmf(const QString& path) {
    const QByteArray data = platform::picture_io::detail::ReadWholeFile(path);
    const EmfHeader h = ParseEmfHeader(path, data);
    // The frame, in hundredths of a millimetre, sets the size at 96 dpi.
    const std::int64_t width = (std::int64_t{h.frame[2]} - h.frame[0]) * kDpi / 2540;
    const std::int64_t height = (std::int64_t{h.frame[3]} - h.frame[1]) * kDpi / 2540;
    if (width <= 0 || height <= 0)
        throw Error(QStringLiteral("The enhanced metafile %1 has an empty frame.").arg(Quoted(path)));
    CheckPictureSize(width, height);

    const std::string svg = WithPicturesRewritten(EmfToSvg(data, path));
    QSvgRenderer renderer(QByteArray::fromStdString(svg));
    if (!renderer.isValid())
        throw Error(QStringLiteral("The enhanced metafile %1 could not be drawn.").arg(Quoted(path)));
    // The SVG spans the metafile's bounds (reference-device pixels), in units of
    // its own; show the frame instead, as a metafile is drawn.
    const QRectF own = renderer.viewBoxF();
    const double boundsWidth = static_cast<double>(h.bounds[2]) - h.bounds[0];
    const double boundsHeight = static_cast<double>(h.bounds[3]) - h.bounds[1];
    if (h.millimetres[0] > 0 && h.millimetres[1] > 0 && h.device[0] > 0 && h.device[1] > 0 && boundsWidth > 0 &&
        boundsHeight > 0 && own.width() > 0 && own.height() > 0) {
        const double kx = own.width() / boundsWidth, ky = own.height() / boundsHeight;
        const double sx = h.device[0] / (h.millimetres[0] * 100.0) * kx;  // frame units -> SVG units
        const double sy = h.device[1] / (h.millimetres[1] * 100.0) * ky;
        renderer.setViewBox(QRectF(own.x() + h.frame[0] * sx - h.bounds[0] * kx,
                                   own.y() + h.frame[1] * sy - h.bounds[1] * ky,
                                   (static_cast<double>(h.frame[2]) - h.frame[0]) * sx,
                                   (static_cast<double>(h.frame[3]) - h.frame[1]) * sy));
    }
    QImage picture = platform::NewImage(static_cast<int>(width), static_cast<int>(height),
                                      QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    renderer.render(&painter, QRectF(0, 0, static_cast<double>(width), static_cast<double>(height)));
    painter.end();
    return picture;
}

// libwmf's gd device draws the box of what the metafile draws over the whole
// picture, whose size comes from the placeable header (96 dpi). It draws into
// true-colour pixels: 0xAARRGGBB with a 7-bit transparency (0 opaque, 127 clear).
QImage DrawWmf(const QString& path) {
    QByteArray data = platform::picture_io::detail::ReadWholeFile(path);
    const QString damaged = QStringLiteral("The metafile %1 is damaged or cannot be drawn.").arg(Quoted(path));
    wmfAPI* api = nullptr;
    wmfAPI_Options options{};
    options.function = wmf_gd_function;
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) throw Error(damaged);
    // Freed with the pixels it drew once they are copied, whatever happens.
    const std::unique_ptr<wmfAPI, void (*)(wmfAPI*)> owner(api, [](wmfAPI* a) { wmf_api_destroy(a); });
    wmf_gd_t* device = WMF_GD_GetData(api);
    device->type = wmf_gd_image;
    wmfD_Rect box{};
    unsigned int width = 0, height = 0;
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(data.data()), static_cast<long>(data.size())) !=
            wmf_E_None ||
        wmf_scan(api, 0, &box) != wmf_E_None || wmf_display_size(api, &width, &height, kDpi, kDpi) != wmf_E_None)
        throw Error(damaged);
    if (width == 0 || height == 0)
        throw Error(QStringLiteral("The metafile %1 has no size.").arg(Quoted(path)));
    CheckPictureSize(width, height);
    device->bbox = box;
    device->width = width;
    device->height = height;
    if (wmf_play(api, 0, &box) != wmf_E_None || device->gd_image == nullptr) throw Error(damaged);
    const int* pixels = wmf_gd_image_pixels(device->gd_image);
    if (pixels == nullptr) throw Error(damaged);
    QImage picture = platform::NewImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
    for (unsigned y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(static_cast<int>(y)));
        for (unsigned x = 0; x < width; ++x) {
            std::uint32_t p = 0;
            std::memcpy(&p, pixels + std::size_t{y} * width + x, 4);
            const unsigned clear = (p >> 24) & 0x7F;
            row[x] = qRgba(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                           static_cast<int>(p & 0xFF), static_cast<int>(255 - clear * 255 / 127));
        }
    }
    return picture;
}

}  // namespace metafile
