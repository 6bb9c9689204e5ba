// SPDX-License-Identifier: GPL-2.0-or-later
// Animated GIF files: each frame coded as a still picture's is (GifEncoder.h)
// and written into an OutputFile as it comes, so the file is put in place
// whole or not at all.
#include <QByteArray>
#include <QRect>
#include <algorithm>

#include "platform/Error.h"
#include "platform/OutputFile.h"
#include "platform/Palette.h"
#include "platform/picture_io/Encoders.h"
#include "platform/picture_io/GifEncoder.h"

namespace platform::picture_io {

namespace {

void Put16(QByteArray& out, int v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}

}  // namespace

class GifAnimationWriter::Encoder {
public:
    Encoder(const QString& path, int loops) : file(path), loops(loops) {}

    void Write(const QByteArray& bytes) {
        if (file.write(bytes) != bytes.size()) throw FileWriteError(file.Path(), file.Reason());
    }

    // The header, the screen (no global colour table: every frame has its
    // own) and the loop count.
    void Start(int width, int height) {
        if (!file.Open()) throw FileWriteError(file.Path(), file.Reason());
        QByteArray head("GIF89a");
        Put16(head, width);
        Put16(head, height);
        head.append('\x70');  // no global table, 8 bits of colour resolution
        head.append('\0');    // background
        head.append('\0');    // square pixels
        if (loops >= 0) {
            head.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
            Put16(head, loops);
            head.append('\0');
        }
        Write(head);
        size = QSize(width, height);
    }

    OutputFile file;
    int loops;
    QSize size;
    QImage previous;  // the last frame as the file shows it, when it holds it exactly
};

GifAnimationWriter::GifAnimationWriter(const QString& path, int loops)
    : encoder_(std::make_unique<Encoder>(path, std::clamp(loops, -1, 0xFFFF))) {}

GifAnimationWriter::~GifAnimationWriter() = default;

void GifAnimationWriter::Add(const Bitmap& picture, int delayMs) {
    Encoder& e = *encoder_;
    if (picture.Empty()) throw Error(QStringLiteral("There is no picture to save as GIF."));
    if (picture.Width() > 65535 || picture.Height() > 65535)
        throw Error(QStringLiteral("The picture of %1 x %2 pixels is too large for a GIF file (at most 65535 pixels "
                                   "a side).")
                        .arg(picture.Width())
                        .arg(picture.Height()));
    if (e.size.isEmpty()) e.Start(picture.Width(), picture.Height());
    if (QSize(picture.Width(), picture.Height()) != e.size)
        throw Error(QStringLiteral("The frames of an animation must be of one size: %1 x %2 pixels after %3 x %4.")
                        .arg(picture.Width())
                        .arg(picture.Height())
                        .arg(e.size.width())
                        .arg(e.size.height()));

    // Where the file shows the last frame exactly and the rectangle that
    // changed since has at most 256 colours, only that rectangle is written
    // (the rest stays as the last frame left it): what the file shows is the
    // same, and most frames of a character picture change in a small part.
    // Otherwise the whole frame.
    QImage rgb = picture.Image().convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull()) throw Error(QStringLiteral("Out of memory: the GIF frame could not be made."));
    QRect area = rgb.rect();
    QImage frame;
    if (!e.previous.isNull()) {
        area = QRect();
        for (int y = 0; y < rgb.height(); ++y) {
            const QRgb* now = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            const QRgb* before = reinterpret_cast<const QRgb*>(e.previous.constScanLine(y));
            int left = 0, right = rgb.width() - 1;
            while (left <= right && now[left] == before[left]) ++left;
            if (left > right) continue;
            while (now[right] == before[right]) --right;
            area |= QRect(left, y, right - left + 1, 1);
        }
        if (area.isEmpty()) area = QRect(0, 0, 1, 1);  // the same picture again, for its delay
        frame = ExactPalettePicture(rgb.copy(area), 256);
    }
    if (frame.isNull()) {
        area = rgb.rect();
        frame = ExactPalettePicture(rgb, 256);
    }
    if (frame.isNull()) {
        frame = GifFramePicture(rgb);
        e.previous = QImage();  // what the file shows is not rgb: the next frame is written whole
    } else {
        e.previous = std::move(rgb);
    }
    // Its graphic control (kept in place, no transparent colour, the delay in
    // hundredths), then its descriptor with a colour table of its own.
    QByteArray bytes("\x21\xF9\x04\x04", 4);
    Put16(bytes, std::clamp((delayMs + 5) / 10, 0, 0xFFFF));
    bytes.append("\0\0", 2);
    bytes.append('\x2C');
    Put16(bytes, area.left());
    Put16(bytes, area.top());
    Put16(bytes, frame.width());
    Put16(bytes, frame.height());
    bytes.append(static_cast<char>(0x80 | (GifTableBits(frame) - 1)));
    bytes += GifColourTable(frame);
    e.Write(bytes);
    e.Write(GifImageData(frame));
}

void GifAnimationWriter::Commit() {
    Encoder& e = *encoder_;
    if (e.size.isEmpty()) throw Error(QStringLiteral("There is no picture to save as GIF."));
    e.Write(QByteArray(1, '\x3B'));
    if (!e.file.Commit()) throw FileWriteError(e.file.Path(), e.file.Reason());
}

}  // namespace platform::picture_io
