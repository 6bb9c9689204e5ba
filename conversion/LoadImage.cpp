// SPDX-License-Identifier: GPL-2.0-or-later
// LoadImage: the file's first 11 bytes (else its extension) pick the decoder;
// the decoded picture is put on a white bitmap of the type's pixel format.
#include "conversion/LoadImage.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <cstring>
#include <new>

#include "platform/Error.h"
#include "platform/picture_io/Decoders.h"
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
        auto gif = std::make_unique<PictureFrames::Animation>(path);
        PutOnWhite(gif->gif.Next(delay), PixelFormat::Bits8, target);
        animation = std::move(gif);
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
                        platform::Dialogs& dialogs) {
    PictureFrames frames;
    return frames.Load(target, path, showMessages, dialogs);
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
                                  platform::Dialogs& dialogs) {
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
    } catch (...) {
        target.Clear();
        return kFallbackFailed;
    }
}

}  // namespace conversion
