// SPDX-License-Identifier: GPL-2.0-or-later
// GIF stills and icons through Qt's image readers, each told its format, and the
// decoder chosen by a file's extension (from the table of picture types).
#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <cstdint>

#include "platform/Error.h"
#include "platform/picture_io/Decoders.h"
#include "platform/picture_io/Internal.h"
#include "platform/picture_io/PictureTypes.h"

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

// The reader's reason, and what the plugin said on the way when it said more.
QString Reason(const QImageReader& reader, const detail::QtMessages& messages) {
    const QString said = messages.Joined();
    return said.isEmpty() ? reader.errorString() : reader.errorString() + QStringLiteral(" (") + said + QLatin1Char(')');
}

void CheckDeclaredSize(const QImageReader& reader) {
    const QSize size = reader.size();
    if (size.isValid()) CheckPictureSize(size.width(), size.height());
}

}  // namespace

namespace detail {

QImage ReadWithQt(QImageReader& reader, const QString& path, const char* kind, bool cleared) {
    AllowLargePictures();
    const QtMessages messages;
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false);
    CheckDeclaredSize(reader);
    QImage image;
    if (cleared) {
        // The reader fills the picture it is handed when it has the size and
        // format the file declares; the pixels a short file leaves out stay 0.
        const QSize size = reader.size();
        const QImage::Format format = reader.imageFormat();
        if (size.isValid() && format != QImage::Format_Invalid) {
            image = NewImage(size.width(), size.height(), format);
            image.fill(0);
        }
    }
    if (!reader.read(&image))
        throw Error(QStringLiteral("The file %1 could not be read as a %2 picture: %3.")
                        .arg(Quoted(path), QLatin1String(kind), Reason(reader, messages)));
    return image;
}

}  // namespace detail

QImage ReadGifWithQt(const QString& path) {
    QImageReader reader(path, "gif");
    return detail::ReadWithQt(reader, path, "GIF");
}

// The icon's largest entry (the first of equally large ones). The directory
// is read here: PNG entries go to our PNG decoder (Qt's would let libpng print
// its complaints), the others to Qt's icon reader, one entry at a time.
QImage ReadIco(const QString& path) {
    const QByteArray data = detail::ReadWholeFile(path);
    const auto u16 = [&data](qsizetype at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at]) |
                                          static_cast<unsigned char>(data[at + 1]) << 8);
    };
    const auto u32 = [&u16](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
    constexpr qsizetype kEntry = 16;
    const int count = data.size() >= 6 && u16(0) == 0 && (u16(2) == 1 || u16(2) == 2) ? static_cast<int>(u16(4)) : 0;
    QImage best;
    QString reason;  // why the first entry that failed did
    for (int i = 0; i < count && 6 + (i + 1) * kEntry <= data.size(); ++i) {
        const qsizetype entry = 6 + i * kEntry;
        const std::uint32_t size = u32(entry + 8), offset = u32(entry + 12);
        if (offset >= static_cast<std::uint64_t>(data.size()) || size > data.size() - offset) {
            if (reason.isEmpty())
                reason = QStringLiteral("The file %1 could not be read as an icon: its entry %2 lies outside the file.")
                             .arg(Quoted(path))
                             .arg(i + 1);
            continue;
        }
        const QByteArray picture = data.mid(offset, size);
        QImage image;
        try {
            if (picture.startsWith("\x89PNG")) {
                image = detail::DecodePng(picture, QStringLiteral("Entry %1 of the icon %2").arg(i + 1).arg(Quoted(path)));
            } else {
                // A one-entry icon of this entry's directory line and bytes.
                QByteArray single = data.left(6) + data.mid(entry, kEntry) + picture;
                single[4] = 1, single[5] = 0;
                single[6 + 12] = 22, single[6 + 13] = 0, single[6 + 14] = 0, single[6 + 15] = 0;
                QBuffer buffer(&single);
                buffer.open(QIODevice::ReadOnly);
                QImageReader reader(&buffer, "ico");
                image = detail::ReadWithQt(reader, path, "Windows icon");
            }
        } catch (const Error& e) {
            if (reason.isEmpty()) reason = e.Message();
            continue;
        }
        if (best.isNull() || qint64{image.width()} * image.height() > qint64{best.width()} * best.height())
            best = image;
    }
    if (best.isNull())
        throw Error(reason.isEmpty()
                        ? QStringLiteral("The file %1 could not be read as an icon: it holds no picture.").arg(Quoted(path))
                        : reason);
    return best;
}

QImage ReadByExtension(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    const PictureType* type = TypeOfExtension(QLatin1Char('.') + ext);
    if (type != nullptr && type->Read != nullptr) return type->Read(path);
    if (ext.isEmpty())
        throw Error(QStringLiteral("The file %1 has no extension that names a picture type.").arg(Quoted(path)));
    throw Error(QStringLiteral("Unknown picture file extension (.%1) of the file %2.").arg(ext, Quoted(path)));
}

}  // namespace platform::picture_io
