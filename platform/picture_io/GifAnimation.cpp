// SPDX-License-Identifier: GPL-2.0-or-later
// Animated GIF files: each frame coded as a still picture's is (GifEncoder.h)
// and written into an OutputFile as it comes, so the file is put in place
// whole or not at all.
#include <QByteArray>
#include <QRect>
#include <algorithm>
#include <cstdlib>
#include <vector>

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

// How far apart two colours are: the largest difference of red, green or
// blue, the measure the fast palette reduction gives each pixel its colour by.
int Distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The farthest a pixel of the frame's picture is from its palette colour.
int Farthest(const QImage& rgb, const QImage& frame) {
    int farthest = 0;
    const QVector<QRgb> table = frame.colorTable();
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* pixel = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        const uchar* index = frame.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            farthest = std::max(farthest, Distance(pixel[x], table[index[x]]));
    }
    return farthest;
}

// The picture in the given palette, each pixel in its nearest colour, when
// no pixel is farther from it than most; a null QImage otherwise.
QImage InPalette(const QImage& rgb, const QVector<QRgb>& table, int most) {
    std::vector<QRgb> colours;
    colours.reserve(static_cast<std::size_t>(rgb.width()) * static_cast<std::size_t>(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* pixel = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        colours.insert(colours.end(), pixel, pixel + rgb.width());
    }
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    std::vector<uchar> nearest(colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
        int best = 256, bestIndex = 0;
        for (qsizetype k = 0; k < table.size() && best > 0; ++k)
            if (const int d = Distance(colours[i], table[k]); d < best) best = d, bestIndex = static_cast<int>(k);
        if (best > most) return QImage();
        nearest[i] = static_cast<uchar>(bestIndex);
    }
    QImage frame(rgb.size(), QImage::Format_Indexed8);
    if (frame.isNull()) throw Error(QStringLiteral("Out of memory: the GIF frame could not be made."));
    frame.setColorTable(table);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* pixel = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* out = frame.scanLine(y);
        QRgb last = 0;
        uchar lastIndex = 0;
        for (int x = 0; x < rgb.width(); ++x) {
            if (x == 0 || pixel[x] != last) {
                last = pixel[x];
                lastIndex = nearest[static_cast<std::size_t>(
                    std::lower_bound(colours.begin(), colours.end(), last) - colours.begin())];
            }
            out[x] = lastIndex;
        }
    }
    return frame;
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
    QImage previous;  // the last frame given, which the next is compared with
    // The palette of the last reduction of a frame's colours, and the
    // farthest a pixel of that frame was from its colour in it.
    QVector<QRgb> reduced;
    int reducedFarthest = 0;
};

GifAnimationWriter::GifAnimationWriter(const QString& path, int loops)
    : encoder_(std::make_unique<Encoder>(path, std::clamp(loops, -1, 0xFFFF))) {}

GifAnimationWriter::~GifAnimationWriter() = default;

void GifAnimationWriter::Add(const Bitmap& picture, int delayMs) {
    Encoder& e = *encoder_;
    CheckGifSize(picture.Width(), picture.Height());
    if (e.size.isEmpty()) e.Start(picture.Width(), picture.Height());
    if (QSize(picture.Width(), picture.Height()) != e.size)
        throw Error(QStringLiteral("The frames of an animation must be of one size: %1 x %2 pixels after %3 x %4.")
                        .arg(picture.Width())
                        .arg(picture.Height())
                        .arg(e.size.width())
                        .arg(e.size.height()));

    // After the first frame only the rectangle that changed since the last
    // one is written (the rest stays as the file showed it): most frames of a
    // character picture change in a small part. The rectangle keeps its own
    // colours where it has at most 256, else takes the palette last reduced
    // to while that still fits it, else the fast palette reduction of its
    // colours alone; so a frame of many colours (a picture in the source's
    // colours) costs its changed part, and the parts that did not change keep
    // the colours they were shown in rather than those of each frame's new
    // palette.
    QImage rgb = picture.Image().convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull()) throw Error(QStringLiteral("Out of memory: the GIF frame could not be made."));
    QRect area = rgb.rect();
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
    }
    const QImage changed = area == rgb.rect() ? rgb : rgb.copy(area);
    QImage frame = ExactPalettePicture(changed, 256);
    if (frame.isNull() && !e.reduced.isEmpty()) {
        // The palette last reduced to serves again while it holds every
        // colour of the changed part as near as it held the colours it was
        // made for (the frames of an animation mostly share their colours):
        // no worse, and no reduction to pay for again.
        frame = InPalette(changed, e.reduced, e.reducedFarthest);
    }
    if (frame.isNull()) {
        frame = GifFramePicture(changed);
        e.reduced = frame.colorTable();
        e.reducedFarthest = Farthest(changed, frame);
    }
    e.previous = std::move(rgb);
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
