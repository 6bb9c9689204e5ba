// PNG, GIF, ICO, TIFF and BMP through Qt's image readers, each told its format.
#include <QBuffer>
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

QImage Read(QImageReader& reader, const QString& path, const char* kind) {
    AllowLargePictures();
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false);
    CheckDeclaredSize(reader);
    QImage image;
    if (!reader.read(&image)) Unreadable(path, kind, reader);
    return image;
}

QImage Read(const QString& path, const char* format, const char* kind) {
    QImageReader reader(path, format);
    return Read(reader, path, kind);
}

// What a BMP file's header declares: its sides and its bits per pixel (all 0
// when the header is too short to tell).
struct BmpHeader {
    std::int64_t width = 0, height = 0;
    int bitCount = 0;
    std::uint32_t headerSize = 0, coloursUsed = 0;
};

std::uint32_t U16(const QByteArray& data, int at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at]) |
                                      static_cast<unsigned char>(data[at + 1]) << 8);
}
std::uint32_t U32(const QByteArray& data, int at) { return U16(data, at) | U16(data, at + 2) << 16; }
void Put32(QByteArray& data, int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) data[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

BmpHeader ReadBmpHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray head = file.read(54);
    if (head.size() < 30) return {};
    BmpHeader h;
    h.headerSize = U32(head, 14);
    if (h.headerSize == 12) {  // the old OS/2 header has 16-bit sides
        h.width = U16(head, 18);
        h.height = U16(head, 20);
        h.bitCount = static_cast<int>(U16(head, 24));
    } else {
        h.width = std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(U32(head, 18))));
        h.height = std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(U32(head, 22))));  // < 0: top-down
        h.bitCount = static_cast<int>(U16(head, 28));
        if (head.size() >= 50) h.coloursUsed = U32(head, 46);
    }
    return h;
}

// Qt's reader knows BMP headers of 12, 40, 108 and 124 bytes and palettes of at
// most 2^bits entries. A copy in memory turns the 52 and 56-byte headers (the
// 40-byte one followed by its colour masks) into 108-byte ones and cuts an
// oversized palette to the entries the pixels can use. Empty when the file
// needs none of this.
QByteArray RewrittenForQt(const QString& path, const BmpHeader& h) {
    const bool shortHeader = h.headerSize == 52 || h.headerSize == 56;
    const bool bigPalette = h.bitCount > 0 && h.bitCount <= 8 && h.coloursUsed > (1u << h.bitCount);
    if (!shortHeader && !bigPalette) return {};
    QByteArray data = detail::ReadWholeFile(path);
    if (data.size() < 14 + static_cast<qsizetype>(h.headerSize)) return {};
    if (bigPalette) Put32(data, 46, 1u << h.bitCount);
    if (shortHeader) {
        const int grow = 108 - static_cast<int>(h.headerSize);
        data.insert(14 + h.headerSize, QByteArray(grow, '\0'));
        Put32(data, 14, 108);
        Put32(data, 2, U32(data, 2) + grow);
        Put32(data, 10, U32(data, 10) + grow);
    }
    return data;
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
    QByteArray rewritten = RewrittenForQt(path, header);
    QBuffer buffer(&rewritten);
    QImageReader reader;
    reader.setFormat("bmp");
    if (rewritten.isEmpty()) {
        reader.setFileName(path);
    } else {
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
    }
    Bitmap bitmap(Read(reader, path, "BMP"));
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
