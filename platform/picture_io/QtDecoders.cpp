// PNG, GIF, ICO, TIFF and BMP through Qt's image readers, each told its format.
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/Error.h"
#include "platform/picture_io/Decoders.h"
#include "platform/picture_io/Internal.h"

namespace platform::picture_io {

using detail::Quoted;

namespace {

// Qt's readers refuse pictures beyond 256 MB by default. Our own limit
// (kMaxPixels, checked on the size a file declares before decoding) comes
// first; Qt's stays as a backstop sized for kMaxPixels at 64 bits per pixel.
void AllowLargePictures() {
    static const bool done = [] {
        QImageReader::setAllocationLimit(static_cast<int>(kMaxPixels * 8 / (1024 * 1024)));
        return true;
    }();
    (void)done;
}

[[noreturn]] void Unreadable(const QString& path, const char* kind, const QImageReader& reader) {
    throw Error(QStringLiteral("The file %1 could not be read as a %2 picture: %3.")
                    .arg(Quoted(path), QLatin1String(kind), reader.errorString()));
}

void CheckDeclaredSize(const QImageReader& reader) {
    const QSize size = reader.size();
    if (size.isValid()) CheckPictureSize(size.width(), size.height());
}

QImage Read(const QString& path, const char* format, const char* kind) {
    AllowLargePictures();
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false);
    CheckDeclaredSize(reader);
    QImage image;
    if (!reader.read(&image)) Unreadable(path, kind, reader);
    return image;
}

// What a BMP file's header declares: its sides and its bits per pixel (all 0
// when the header is too short to tell).
struct BmpHeader {
    std::int64_t width = 0, height = 0;
    int bitCount = 0;
};

BmpHeader ReadBmpHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray head = file.read(30);
    if (head.size() < 30) return {};
    const auto u16 = [&head](int i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(head[i]) |
                                          static_cast<unsigned char>(head[i + 1]) << 8);
    };
    const auto u32 = [&u16](int i) { return u16(i) | u16(i + 2) << 16; };
    BmpHeader h;
    if (u32(14) == 12) {  // the old OS/2 header has 16-bit sides
        h.width = u16(18);
        h.height = u16(20);
        h.bitCount = static_cast<int>(u16(24));
    } else {
        h.width = static_cast<std::int32_t>(u32(18));
        h.height = static_cast<std::int32_t>(u32(22));  // negative for top-down rows
        h.bitCount = static_cast<int>(u16(28));
    }
    h.width = std::abs(h.width);
    h.height = std::abs(h.height);
    return h;
}

}  // namespace

QImage ReadPng(const QString& path) { return Read(path, "png", "PNG"); }
QImage ReadGif(const QString& path) { return Read(path, "gif", "GIF"); }
QImage ReadTiff(const QString& path) { return Read(path, "tiff", "TIFF"); }

// The icon's largest entry (the first of equally large ones).
QImage ReadIco(const QString& path) {
    AllowLargePictures();
    QImageReader reader(path, "ico");
    reader.setAutoDetectImageFormat(false);
    const int count = std::max(reader.imageCount(), 1);
    QImage best;
    QString reason;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i)) break;
        CheckDeclaredSize(reader);
        QImage entry;
        if (!reader.read(&entry)) {
            if (reason.isEmpty()) reason = reader.errorString();
            continue;
        }
        if (best.isNull() || qint64{entry.width()} * entry.height() > qint64{best.width()} * best.height())
            best = entry;
    }
    if (best.isNull())
        throw Error(QStringLiteral("The file %1 could not be read as an icon: %2.")
                        .arg(Quoted(path), reason.isEmpty() ? QStringLiteral("it holds no picture") : reason));
    return best;
}

Bitmap ReadBmp(const QString& path) {
    const BmpHeader header = ReadBmpHeader(path);
    CheckPictureSize(header.width, header.height);
    Bitmap bitmap(Read(path, "bmp", "BMP"));
    const int bits = header.bitCount;
    if (bits > 0 && bits <= 4) {
        bitmap.SetPixelFormat(PixelFormat::Bits4);
    } else if (bits == 8) {
        bitmap.SetPixelFormat(PixelFormat::Bits8);
    } else if (bits == 16 || bits == 24) {
        bitmap.SetPixelFormat(PixelFormat::Bits24);
    } else if (bits == 32) {
        bitmap.SetPixelFormat(PixelFormat::Bits32);
    }
    return bitmap;
}

QImage ReadByExtension(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return ReadJpeg(path, PixelFormat::Bits24);
    if (ext == QLatin1String("bmp")) return ReadBmp(path).Image();
    if (ext == QLatin1String("png")) return ReadPng(path);
    if (ext == QLatin1String("gif")) return ReadGif(path);
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff")) return ReadTiff(path);
    if (ext == QLatin1String("ico")) return ReadIco(path);
    if (ext == QLatin1String("emf")) return ReadEmf(path);
    if (ext == QLatin1String("wmf")) return ReadWmf(path);
    if (ext.isEmpty())
        throw Error(QStringLiteral("The file %1 has no extension that names a picture type.").arg(Quoted(path)));
    throw Error(QStringLiteral("Unknown picture file extension (.%1) of the file %2.").arg(ext, Quoted(path)));
}

}  // namespace platform::picture_io
