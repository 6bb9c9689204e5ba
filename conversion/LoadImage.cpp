// SPDX-License-Identifier: GPL-2.0-or-later
// LoadImage: the file's first 11 bytes (else its extension) pick the decoder;
// the decoded picture is put on a white bitmap of the type's pixel format.
#include "conversion/LoadImage.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Error.h"
#include "platform/picture_io/Decoders.h"
#include "platform/picture_io/PictureTypes.h"
#include "platform/picture_io/GifFrames.h"

namespace conversion {

namespace io = platform::picture_io;
using platform::PixelFormat;

namespace {

// The type named by the first bytes of the file, tested in this order; empty
// when none matches. Bytes beyond the end of a short file match nothing.
QString TypeFromSignature(const QByteArray& head) {
    const auto at = [&head](int offset, const char* bytes, int length) {
        return head.size() >= offset + length && std::memcmp(head.constData() + offset, bytes, length) == 0;
    };
    if (at(0, "BM", 2)) return QStringLiteral(".bmp");
    if (at(6, "JFIF", 4)) return QStringLiteral(".jpg");
    if (at(1, "PNG", 3)) return QStringLiteral(".png");
    if (at(0, "II", 2) || at(0, "MM", 2)) return QStringLiteral(".tif");
    if (at(0, "GIF", 3)) return QStringLiteral(".gif");
    if (at(0, "\x00\x00\x01\x00", 4)) return QStringLiteral(".ico");
    if (at(0, "\x01\x00\x00\x00", 4)) return QStringLiteral(".emf");
    if (at(0, "\xD7\xCD\xC6\x9A\x00\x00", 6) || at(0, "\x01\x00\x09\x00\x00\x03", 6)) return QStringLiteral(".wmf");
    return QString();
}

// The picture drawn at (0, 0) on a freshly sized white bitmap of the given
// format: transparent parts become white. Opaque pictures need no drawing.
void PutOnWhite(QImage picture, PixelFormat format, platform::Bitmap& target) {
    if (picture.hasAlphaChannel()) {
        QImage canvas(picture.size(), QImage::Format_RGB32);
        if (canvas.isNull())
            throw platform::Error(QStringLiteral("Out of memory: a picture of %1 x %2 pixels could not be created.")
                                      .arg(picture.width())
                                      .arg(picture.height()));
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        painter.drawImage(0, 0, picture);
        painter.end();
        picture = std::move(canvas);
    }
    target.Adopt(std::move(picture));
    target.SetPixelFormat(format);
}

}  // namespace

class PictureFrames::Animation {
public:
    explicit Animation(const QString& path) : gif(path) {}
    io::GifFrames gif;
};

namespace {

// A GIF file's first frame, and its decoder for the frames after it when it
// has more. The first frame, which the main window, the live preview and
// every still result show, is Qt's GIF reader's, as it always was: Qt reads
// files giflib refuses (LZW codes wider than 8 bits, a first image cut
// short) and fills the canvas a first image leaves uncovered its own way, so
// a still picture reads as it always has. The frames after it are giflib's,
// composed as browsers show them; giflib's first frame is read only to
// compose those on, or to stand in where Qt refuses the file. A file whose
// frames giflib cannot go on with is a still picture.
void LoadGif(const QString& path, platform::Bitmap& target, std::unique_ptr<PictureFrames::Animation>& animation,
             int& delay) {
    QImage first;
    std::optional<platform::Error> refused;
    try {
        first = io::ReadGifWithQt(path);
    } catch (const platform::Error& error) {
        refused = error;
    }
    std::unique_ptr<PictureFrames::Animation> gif;
    try {
        gif = std::make_unique<PictureFrames::Animation>(path);
        QImage composed = gif->gif.Next(delay);
        if (refused) first = std::move(composed);
    } catch (const platform::Error&) {
        if (refused) throw *refused;
        gif.reset();
    }
    PutOnWhite(std::move(first), PixelFormat::Bits8, target);
    if (gif != nullptr && gif->gif.More()) animation = std::move(gif);
}

// Decodes the file with the loader of its type; false when the type has no
// loader of its own. A GIF file's decoder stays in animation for the frames
// after the first.
bool LoadByType(const QString& type, const QString& path, platform::Bitmap& target,
                std::unique_ptr<PictureFrames::Animation>& animation, int& delay) {
    if (type == QLatin1String(".ico")) {
        PutOnWhite(io::ReadIco(path), PixelFormat::Bits8, target);
    } else if (type == QLatin1String(".wmf")) {
        PutOnWhite(io::ReadWmf(path), PixelFormat::Bits8, target);
    } else if (type == QLatin1String(".emf")) {
        PutOnWhite(io::ReadEmf(path), PixelFormat::Bits8, target);
    } else if (type == QLatin1String(".jpg") || type == QLatin1String(".jpeg")) {
        PutOnWhite(io::ReadJpeg(path, PixelFormat::Bits24), PixelFormat::Bits24, target);
    } else if (type == QLatin1String(".gif")) {
        LoadGif(path, target, animation, delay);
    } else if (type == QLatin1String(".png")) {
        PutOnWhite(io::ReadPng(path), PixelFormat::Bits24, target);
    } else if (type == QLatin1String(".tif")) {
        // A TIFF signature sends any file here; the decoder still follows the extension.
        PutOnWhite(io::ReadByExtension(path), PixelFormat::Bits24, target);
    } else if (type == QLatin1String(".bmp")) {
        target = io::ReadBmp(path);
    } else {
        return false;
    }
    return true;
}

// The type whose loader reads the file: its signature's, else its extension's
// (lower case, with the dot).
QString TypeOfFile(const QString& path) {
    const QString lowerPath = path.toLower();
    const qsizetype dot = lowerPath.lastIndexOf(QLatin1Char('.'));
    QString type = dot >= 0 ? lowerPath.mid(dot) : QString();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QString signature = TypeFromSignature(file.read(11));
        file.close();
        if (!signature.isEmpty()) type = signature;
    }
    return type;
}

}  // namespace

bool LoadsAsJpeg(const QString& path) {
    if (!QFileInfo(path).isFile()) return false;
    const QString type = TypeOfFile(path);
    return type == QLatin1String(".jpg") || type == QLatin1String(".jpeg");
}

std::uint32_t LoadImage(platform::PictureHolder& target, const QString& path, bool showMessages,
                        platform::Dialogs& dialogs, QString* failure) {
    PictureFrames frames;
    return frames.Load(target, path, showMessages, dialogs, failure);
}

PictureFrames::PictureFrames() = default;
PictureFrames::~PictureFrames() = default;

bool PictureFrames::More() const { return animation_ != nullptr && animation_->gif.More(); }

int PictureFrames::Loops() const { return animation_ != nullptr ? animation_->gif.Loops() : -1; }

QString PictureFrames::Damage() const { return animation_ != nullptr ? animation_->gif.Damage() : QString(); }

bool PictureFrames::Next(platform::Bitmap& frame) {
    if (!More()) return false;
    int delay = 0;
    QImage picture;
    try {
        picture = animation_->gif.Next(delay);
    } catch (const std::bad_alloc&) {
        throw platform::Error(QStringLiteral("Out of memory while loading the picture."));
    }
    if (picture.isNull()) return false;
    PutOnWhite(std::move(picture), PixelFormat::Bits8, frame);
    delay_ = delay;
    ++count_;
    return true;
}

std::uint32_t PictureFrames::Load(platform::PictureHolder& target, const QString& path, bool showMessages,
                                  platform::Dialogs& dialogs, QString* failure) {
    animation_.reset();
    delay_ = 100;
    count_ = 0;
    target.Clear();
    if (!QFileInfo(path).isFile()) {
        if (showMessages)
            dialogs.ShowError(QStringLiteral("\nUnable to load image file: \"%1\".\nThe file path is not valid."
                                             "\n\n - TDisplayForm::LoadImage()\n\n")
                                  .arg(path));
        return kNoSuchFile;
    }
    const QString lowerPath = path.toLower();
    const QString type = TypeOfFile(path);

    platform::Bitmap& bitmap = target.GetBitmap();
    try {
        try {
            if (LoadByType(type, path, bitmap, animation_, delay_)) {
                count_ = 1;
                return kLoaded;
            }
        } catch (const std::bad_alloc&) {
            throw platform::Error(QStringLiteral("Out of memory while loading the picture."));
        }
    } catch (const platform::Error& error) {
        target.Clear();
        animation_.reset();
        if (failure) *failure = error.Message();
        if (showMessages) {
            dialogs.ShowException(error);
            dialogs.ShowError(QStringLiteral("\nUnable to load image file \"%1\".\n\n - TQuellForm::LoadImage()\n\n")
                                  .arg(lowerPath));
        }
        return kDecoderFailed;
    }
    // The fallback: the decoder named by the extension, onto 24 bits. Any
    // failure here is reported by the result alone.
    try {
        PutOnWhite(io::ReadByExtension(path), PixelFormat::Bits24, bitmap);
        count_ = 1;
        return kLoaded;
    } catch (const platform::Error& error) {
        target.Clear();
        if (failure) *failure = error.Message();
        return kFallbackFailed;
    } catch (...) {
        target.Clear();
        return kFallbackFailed;
    }
}

QString PictureTypeOfContent(const QByteArray& head) {
    const auto at = [&head](int offset, const char* bytes, int length) {
        return head.size() >= offset + length && std::memcmp(head.constData() + offset, bytes, length) == 0;
    };
    if (at(0, "\xFF\xD8\xFF", 3)) return QStringLiteral(".jpg");
    if (at(0, "\x89PNG\r\n\x1A\n", 8)) return QStringLiteral(".png");
    if (at(0, "GIF87a", 6) || at(0, "GIF89a", 6)) return QStringLiteral(".gif");
    if (at(0, "II*\0", 4) || at(0, "MM\0*", 4) || at(0, "II+\0", 4) || at(0, "MM\0+", 4))
        return QStringLiteral(".tif");
    if (at(0, "\x01\0\0\0", 4) && at(40, " EMF", 4)) return QStringLiteral(".emf");
    if (at(0, "\xD7\xCD\xC6\x9A", 4) || at(0, "\x01\0\x09\0\0\x03", 6) || at(0, "\x02\0\x09\0\0\x03", 6))
        return QStringLiteral(".wmf");
    // What is left of the loader's own list (BMP, icons) it knows as well.
    return TypeFromSignature(head);
}

QString ForeignTypeOfContent(const QByteArray& head) {
    const auto at = [&head](int offset, const char* bytes, int length) {
        return head.size() >= offset + length && std::memcmp(head.constData() + offset, bytes, length) == 0;
    };
    struct Kind {
        int Offset;
        const char* Bytes;
        int Length;
        const char* Name;
    };
    static const Kind kinds[] = {
        {8, "WEBP", 4, "WebP"},
        {4, "ftypavif", 8, "AVIF"},
        {4, "ftypavis", 8, "AVIF"},
        {4, "ftypheic", 8, "HEIF"},
        {4, "ftypheix", 8, "HEIF"},
        {4, "ftypmif1", 8, "HEIF"},
        {4, "ftypjxl ", 8, "JPEG XL"},
        {0, "\xFF\x0A", 2, "JPEG XL"},
        {0, "\0\0\0\x0CJXL ", 8, "JPEG XL"},
        {0, "\0\0\0\x0CjP  ", 8, "JPEG 2000"},
        {0, "\xFF\x4F\xFF\x51", 4, "JPEG 2000"},
        {0, "%PDF-", 5, "PDF"},
        {0, "%!PS", 4, "PostScript"},
        {0, "8BPS", 4, "Photoshop"},
        {0, "gimp xcf", 8, "GIMP"},
        {0, "qoif", 4, "QOI"},
        {0, "\x76\x2F\x31\x01", 4, "OpenEXR"},
        {0, "\0\0\x02\0", 4, "Windows cursor"},
        {36, "acsp", 4, "ICC profile"},
        {0, "RIFF", 4, "RIFF"},
        {0, "PK\x03\x04", 4, "ZIP"},
        {0, "\x1F\x8B", 2, "gzip"},
        {0, "{\\rtf", 5, "rich text"},
    };
    for (const Kind& k : kinds)
        if (at(k.Offset, k.Bytes, k.Length)) return QLatin1String(k.Name);
    if (head.size() >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '7' &&
        (head.size() == 2 || QChar::isSpace(static_cast<unsigned char>(head[2]))))
        return QStringLiteral("Netpbm");
    if (head.isEmpty()) return QString();
    const QByteArray start = head.trimmed().left(256).toLower();
    if (start.startsWith("<svg") || (start.startsWith("<?xml") && head.toLower().contains("<svg")))
        return QStringLiteral("SVG");
    // Text: printable characters, blanks and line ends, valid UTF-8.
    bool text = true;
    for (const char c : head) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\n' && c != '\r' && c != '\t' && c != '\f') text = false;
    }
    // The head may end inside a character; what comes before it decides.
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)utf8.decode(head.left(head.size() - 3));
    if (text && !utf8.hasError()) return QStringLiteral("text");
    return QString();
}

QString LoadFailureReason(const QString& path, std::uint32_t result, const QString& failure) {
    const QByteArray name = QFile::encodeName(path);
    if (result == kNoSuchFile) {
        struct stat info {};
        if (::stat(name.constData(), &info) != 0) return QString::fromLocal8Bit(std::strerror(errno));
        if (S_ISDIR(info.st_mode)) return QString::fromLocal8Bit(std::strerror(EISDIR));
        return QStringLiteral("not a regular file");
    }
    QByteArray head;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return QString::fromLocal8Bit(std::strerror(errno));
    head.resize(512);
    const ssize_t got = ::read(fd, head.data(), static_cast<size_t>(head.size()));
    const int readError = errno;
    ::close(fd);
    if (got < 0) return QString::fromLocal8Bit(std::strerror(readError));
    head.truncate(got);
    if (head.isEmpty()) return QStringLiteral("empty, no picture in it");
    const QString foreign = ForeignTypeOfContent(head);
    const QString ours = QStringLiteral("not a picture Glyphorizer reads");
    // A known type of its own wins over the decoder its name sent it to.
    if (!foreign.isEmpty() && PictureTypeOfContent(head).isEmpty())
        return QStringLiteral("%1 (%2)").arg(ours, foreign);
    // The last loader tried the file by its extension: one the program has no
    // decoder for says only that it is not a picture of ours.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const bool pictureName = dot > path.lastIndexOf(QLatin1Char('/')) && io::IsPictureExtension(path.mid(dot).toLower());
    if (!failure.isEmpty() && (result != kFallbackFailed || pictureName)) return failure;
    return ours;
}



}  // namespace conversion
