#include "platform/Bitmap.h"

#include <QFile>
#include <QPainter>
#include <QVector>

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/Error.h"
#include "platform/LargeBuffer.h"
#include "platform/Palette.h"

namespace platform {

namespace {

QImage::Format QtFormatFor(PixelFormat f) {
    switch (f) {
        case PixelFormat::Bits4:
        case PixelFormat::Bits8: return QImage::Format_Indexed8;
        case PixelFormat::Bits24: return QImage::Format_RGB888;
        case PixelFormat::Bits32: break;
    }
    return QImage::Format_RGB32;
}

// Pictures from this size on are checked against the memory the system can give.
constexpr std::int64_t kLargePictureBytes = std::int64_t{16} << 20;

// A number read from the start of a file, or -1.
std::int64_t ReadNumber(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    bool ok = false;
    const std::int64_t v = f.readLine().trimmed().toLongLong(&ok);
    return ok ? v : -1;
}

// What the system can still give without pushing anything out: MemAvailable
// and free swap, and no more than is left under the memory limit of the
// process's control group (v2 or v1). -1 when unknown.
std::int64_t SystemAvailableMemory() {
    std::int64_t available = -1;
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly)) {
        std::int64_t memAvailable = -1, swapFree = 0;
        for (const QByteArray& line : meminfo.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 2) continue;
            if (fields[0] == "MemAvailable:") memAvailable = fields[1].toLongLong() * 1024;
            if (fields[0] == "SwapFree:") swapFree = fields[1].toLongLong() * 1024;
        }
        if (memAvailable >= 0) available = memAvailable + swapFree;
    }
    QFile cgroups(QStringLiteral("/proc/self/cgroup"));
    if (cgroups.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : cgroups.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(':');
            if (fields.size() != 3) continue;
            const QString path = QString::fromUtf8(fields[2]);
            std::int64_t limit = -1, usage = -1;
            if (fields[0] == "0" && fields[1].isEmpty()) {
                limit = ReadNumber(QStringLiteral("/sys/fs/cgroup%1/memory.max").arg(path));
                usage = ReadNumber(QStringLiteral("/sys/fs/cgroup%1/memory.current").arg(path));
            } else if (fields[1].split(',').contains("memory")) {
                limit = ReadNumber(QStringLiteral("/sys/fs/cgroup/memory%1/memory.limit_in_bytes").arg(path));
                usage = ReadNumber(QStringLiteral("/sys/fs/cgroup/memory%1/memory.usage_in_bytes").arg(path));
            }
            if (limit > 0 && usage >= 0) {
                const std::int64_t left = std::max<std::int64_t>(limit - usage, 0);
                available = available < 0 ? left : std::min(available, left);
            }
        }
    }
    return available;
}

std::function<std::int64_t()>& AvailableMemoryProbe() {
    static std::function<std::int64_t()> probe;
    return probe;
}

std::int64_t AvailableMemory() {
    const std::function<std::int64_t()>& probe = AvailableMemoryProbe();
    return probe ? probe() : SystemAvailableMemory();
}

// Palette index for a colour: an exact entry, a new entry while there is room,
// else the nearest entry.
int IndexFor(QImage& img, QRgb rgb, int maxColours) {
    QVector<QRgb> table = img.colorTable();
    for (int i = 0; i < table.size(); ++i)
        if ((table[i] & 0xFFFFFF) == (rgb & 0xFFFFFF)) return i;
    if (table.size() < maxColours) {
        table.append(rgb | 0xFF000000u);
        img.setColorTable(table);
        return static_cast<int>(table.size() - 1);
    }
    int best = 0;
    long bestDist = -1;
    for (int i = 0; i < table.size(); ++i) {
        const long dr = qRed(table[i]) - qRed(rgb), dg = qGreen(table[i]) - qGreen(rgb),
                   db = qBlue(table[i]) - qBlue(rgb);
        const long d = dr * dr + dg * dg + db * db;
        if (bestDist < 0 || d < bestDist) bestDist = d, best = i;
    }
    return best;
}

}  // namespace

void CheckPictureSize(std::int64_t width, std::int64_t height) {
    if (width < 0 || height < 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
        width * height > kMaxPixels)
        throw Error(QStringLiteral("The picture of %1 x %2 pixels is too large: this program handles at "
                                   "most %3 pixels.")
                        .arg(width)
                        .arg(height)
                        .arg(kMaxPixels));
}

void SetAvailableMemoryProbe(std::function<std::int64_t()> probe) { AvailableMemoryProbe() = std::move(probe); }

QImage NewImage(int width, int height, QImage::Format format) {
    CheckPictureSize(width, height);
    if (width <= 0 || height <= 0) return QImage();
    const qsizetype bytesPerLine = (qsizetype{width} * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
    const std::int64_t bytes = std::int64_t{bytesPerLine} * height;
    if (bytes >= kLargePictureBytes) {
        const std::int64_t available = AvailableMemory();
        if (available >= 0 && bytes > available)
            throw Error(QStringLiteral("Out of memory: a picture of %1 x %2 pixels needs %3 MB, but only %4 MB "
                                       "are available.")
                            .arg(width)
                            .arg(height)
                            .arg(bytes >> 20)
                            .arg(available >> 20));
    }
    void* data = AllocateLarge(static_cast<std::size_t>(bytes));
    QImage image;
    if (data != nullptr)
        image = QImage(static_cast<uchar*>(data), width, height, bytesPerLine, format, FreeLarge, data);
    if (image.isNull()) {
        FreeLarge(data);
        throw Error(QStringLiteral("Out of memory: a picture of %1 x %2 pixels could not be created.")
                        .arg(width)
                        .arg(height));
    }
    return image;
}

QImage ConvertImage(const QImage& image, PixelFormat format) {
    if (image.isNull()) return image;
    switch (format) {
        case PixelFormat::Bits32:
            if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
                return image;
            if (image.format() == QImage::Format_RGB888) {
                // The common case of every captured photo: widened row by row
                // into memory of our own (huge pages for large pictures).
                const int width = image.width(), height = image.height();
                QImage out = NewImage(width, height, QImage::Format_RGB32);
                for (int y = 0; y < height; ++y) {
                    const std::uint8_t* in = image.constScanLine(y);
                    auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
                    // Four bytes read at a time (red, green, blue, next red):
                    // byte-swapped and shifted they are 0x00RRGGBB. The last
                    // pixel of a row is read byte by byte, not past the row.
                    int x = 0;
                    for (; x + 1 < width; ++x, in += 3) {
                        std::uint32_t v;
                        std::memcpy(&v, in, 4);
                        row[x] = (__builtin_bswap32(v) >> 8) | 0xFF000000u;
                    }
                    row[x] = qRgb(in[0], in[1], in[2]);
                }
                return out;
            }
            return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                 : QImage::Format_RGB32);
        case PixelFormat::Bits24:
            return image.convertToFormat(QImage::Format_RGB888);
        case PixelFormat::Bits8:
            if (image.format() == QImage::Format_Indexed8) return image;
            return ReducePalette(image, 256);
        case PixelFormat::Bits4:
            if (IsUsablePalettePicture(image, 16)) return image;
            return ReducePalette(image, 16);
    }
    return image;
}

Bitmap::Bitmap(QImage image) { Adopt(std::move(image)); }

void Bitmap::Adopt(QImage image) {
    switch (image.format()) {
        case QImage::Format_Invalid: format_ = PixelFormat::Bits32; break;
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
            image = image.convertToFormat(QImage::Format_Indexed8);
            format_ = PixelFormat::Bits4;
            break;
        case QImage::Format_Indexed8:
            format_ = image.colorCount() <= 16 ? PixelFormat::Bits4 : PixelFormat::Bits8;
            break;
        case QImage::Format_RGB888: format_ = PixelFormat::Bits24; break;
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32: format_ = PixelFormat::Bits32; break;
        default:
            image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                  : QImage::Format_RGB32);
            format_ = PixelFormat::Bits32;
            break;
    }
    width_ = image.width();
    height_ = image.height();
    image_ = Empty() ? QImage() : std::move(image);
}

void Bitmap::Clear() {
    image_ = QImage();
    width_ = height_ = 0;
    format_ = PixelFormat::Bits32;
}

void Bitmap::SetSize(int width, int height) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    if (width == width_ && height == height_) return;
    if (width == 0 || height == 0) {
        CheckPictureSize(width, height);
        image_ = QImage();
        width_ = width;
        height_ = height;
        return;
    }
    QImage next = NewImage(width, height, QtFormatFor(format_));
    if (next.format() == QImage::Format_Indexed8) {
        if (!image_.isNull() && image_.format() == QImage::Format_Indexed8)
            next.setColorTable(image_.colorTable());
        const int maxColours = format_ == PixelFormat::Bits4 ? 16 : 256;
        next.fill(IndexFor(next, ToRgb32(brush_), maxColours));
    } else {
        next.fill(ToQColor(brush_));
    }
    const int keepW = std::min(width, width_), keepH = std::min(height, height_);
    // A picture with transparency is held as ARGB32 in a 32-bit bitmap; it
    // keeps its colours, made opaque like every pixel of the new size.
    const bool opaqued = image_.format() == QImage::Format_ARGB32 && next.format() == QImage::Format_RGB32;
    if (keepW > 0 && keepH > 0 && !image_.isNull() && (image_.format() == next.format() || opaqued)) {
        const int bytes = next.depth() / 8 * keepW;
        for (int y = 0; y < keepH; ++y) {
            std::memcpy(next.scanLine(y), image_.constScanLine(y), bytes);
            if (opaqued)
                for (QRgb& p : std::span(reinterpret_cast<QRgb*>(next.scanLine(y)), static_cast<std::size_t>(keepW)))
                    p |= 0xFF000000u;
        }
    }
    image_ = std::move(next);
    width_ = width;
    height_ = height;
}

void Bitmap::SetPixelFormat(PixelFormat format) {
    if (format == format_ && (image_.isNull() || image_.format() == QtFormatFor(format) ||
                              (format == PixelFormat::Bits32 &&
                               image_.format() == QImage::Format_ARGB32)))
        return;
    format_ = format;
    if (image_.isNull()) return;
    QImage converted = ConvertImage(image_, format);
    if (converted.isNull())
        throw Error(QStringLiteral("Out of memory: the picture of %1 x %2 pixels could not be converted.")
                        .arg(Width())
                        .arg(Height()));
    image_ = std::move(converted);
}

std::uint8_t* Bitmap::ScanLine(int y) { return image_.scanLine(y); }
const std::uint8_t* Bitmap::ScanLine(int y) const { return image_.constScanLine(y); }

void Bitmap::Draw(int x, int y, const Bitmap& source) {
    if (source.Empty() || Empty()) return;
    const bool indexed = image_.format() == QImage::Format_Indexed8;
    QImage target = indexed ? image_.convertToFormat(QImage::Format_RGB32) : image_;
    {
        QPainter p(&target);
        p.drawImage(x, y, source.Image());
    }
    image_ = indexed ? ConvertImage(target, format_) : std::move(target);
}

}  // namespace platform
