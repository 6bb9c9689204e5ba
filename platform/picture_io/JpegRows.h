// SPDX-License-Identifier: GPL-2.0-or-later
// Chosen rows of a JPEG picture, for callers that need only some rows of a
// large photo (the conversion reads two source rows per row of cells).
//
// The rows asked for come out exactly as ReadJpeg decodes them into Bits32
// rows (blue, green, red, 0xFF). The rows between are skipped: their colour
// conversion and most of their inverse DCT are saved, while their entropy
// decoding cannot be. The file is read into memory whole.
//
// The reader takes only what it decodes exactly as ReadJpeg does and without
// any complaint: a single-scan (baseline or sequential) Huffman-coded JPEG in
// YCbCr, RGB or grey that TurboJPEG accepts, within kMaxPixels and 2 GB. Any
// other file (progressive, arithmetic-coded, CMYK, damaged so that the library
// warns, unreadable) makes Open, ReadRow or Finish return false, and the
// caller goes the way of ReadJpeg, which has the messages for those cases.
//
// Free of Qt: the command line tool runs it on a decoding thread of its own.
#pragma once

#include <cstdint>
#include <memory>

namespace platform::picture_io {

class JpegRowReader {
public:
    JpegRowReader();
    ~JpegRowReader();
    JpegRowReader(const JpegRowReader&) = delete;
    JpegRowReader& operator=(const JpegRowReader&) = delete;

    // Reads the file (a path in the file system's encoding) and its
    // header; false when the reader does not take it. With leastWidth, the
    // picture is decoded at the smallest of 1/8, 1/4 and 1/2 of its size (the
    // library's scaled inverse DCT: each pixel about the mean of the 8 x 8,
    // 4 x 4 or 2 x 2 pixels it stands for) that is still leastWidth pixels
    // wide, else whole; rows then come at that size.
    bool Open(const char* path, int leastWidth = 0);
    int Width() const;
    int Height() const;
    // The size rows are decoded at: Width() x Height(), or less (leastWidth).
    int OutputWidth() const;
    int OutputHeight() const;

    // Decodes row y into out (OutputWidth() x 4 bytes), skipping the rows between
    // the last row read and y (at a reduced size they are decoded, so that
    // every row is the one the whole picture at that size has). Rows go top
    // to bottom: y may not be a row already passed. False on any error or
    // warning; the reader is then done.
    bool ReadRow(int y, unsigned char* out);

    // Decodes the rest of the picture's data; true when the whole file went
    // through without an error or a warning.
    bool Finish();

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace platform::picture_io
