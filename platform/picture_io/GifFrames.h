// SPDX-License-Identifier: GPL-2.0-or-later
// A GIF file's frames through giflib, one at a time, each composed on the
// file's canvas as web browsers show it: the canvas starts transparent; a
// frame draws its rectangle (clipped to the canvas) in its own or the global
// palette, leaving its transparent index alone, interlaced rows put in their
// place; after it is shown, its disposal keeps it (0, 1), clears its rectangle
// to transparent (2) or puts back what was there before it (3).
//
// The file is read as the frames are asked for, so an animation of any length
// holds the canvas, the saved canvas of disposal 3 and the frame handed out.
// A frame's delay is its graphic control's, in hundredths of a second; 0 and 1
// are shown as 10 (100 ms), as browsers do.
#pragma once

#include <QFile>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>

struct GifFileType;

namespace platform::picture_io {

class GifFrames {
public:
    // Opens the file and reads up to its first frame. Throws platform::Error
    // naming the file: not there, not a GIF, a canvas beyond kMaxPixels.
    explicit GifFrames(const QString& path);
    ~GifFrames();
    GifFrames(const GifFrames&) = delete;
    GifFrames& operator=(const GifFrames&) = delete;

    // Whether another frame follows (the records up to it have been read).
    bool More() const { return pending_; }

    // The canvas with the next frame drawn (Format_ARGB32, transparent where
    // no frame has drawn), and that frame's delay. The first frame that
    // cannot be decoded throws platform::Error; a later one ends the frames
    // (More() false) with Damage() saying why. Throws platform::Error too when
    // the frames together exceed kMaxPixels, the most a picture may hold,
    // each counted as at least 256 x 256 pixels: a file of thousands of
    // frames is refused, not worked through.
    QImage Next(int& delayMs);

    // The canvas's size.
    QSize Size() const;
    // The loop count of the file's first NETSCAPE2.0 extension, wherever it
    // is (an animation's whole file is looked over after its first frame):
    // -1 when it has none (shown once), 0 for ever, n repeated n times.
    int Loops() const { return loops_; }
    // Why the frames ended before the file's trailer; empty when they did not.
    QString Damage() const { return damage_; }
    // The number of frames handed out so far.
    int Count() const { return count_; }

private:
    // Reads records up to the next image descriptor (pending_) or the end.
    void Advance();
    QString Reason() const;

    QString path_;
    QFile file_;
    GifFileType* gif_ = nullptr;
    QImage canvas_, saved_;
    bool pending_ = false;
    int loops_ = -1;
    int count_ = 0;
    std::int64_t pixels_ = 0;  // the pixels the frames handed out count for
    std::int64_t images_ = 0;  // an animation's images, counted after its first frame
    QString damage_;
    // The graphic control before the pending frame.
    int disposal_ = 0, delay_ = 0, transparent_ = -1;
};

}  // namespace platform::picture_io
