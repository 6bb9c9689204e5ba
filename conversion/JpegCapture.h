// SPDX-License-Identifier: GPL-2.0-or-later
// A JPEG picture decoded row by row into the engine's capture, blended across
// as each row arrives (the horizontal step of the resampling needs only the
// picture's width and the number of columns): the capture holds a few hundred
// bytes per row instead of the row, and only the rows the conversion reads
// are decoded once they are known. A large photo costs little more than its
// entropy decoding, and little memory. The caller hands the rows wanted and
// the capture to the engine (SourceRowsRead, AdoptBlendedCapture); the text
// and the pictures come out the same as through LoadImage and CopyBitmapToBGRA.
//
// Whatever this capture does not take (see JpegRowReader) or cannot finish,
// it reports as not done, and the caller goes the way of LoadImage, which has
// the messages.
//
// Started early, it decodes on a thread of its own while Qt starts: every row
// until the rows wanted are known, only those after.
//
// Area sampling and the shape choice read every pixel rather than two rows a
// row of cells, so for them the capture keeps whole rows (JpegLayout): for
// the shape choice with point sampling, exactly as ReadJpeg decodes them;
// for area sampling at the smallest fraction of the picture (1/8, 1/4, 1/2,
// from the library's scaled decoding) that still gives every sub-cell two
// pixels across and every cell four. Those pixels are each about the mean
// of the block they stand for, in the file's own values rather than linear
// light: a cell's colour is then within a level or two of the whole decoding's
// on a photo of 4000 x 3000 at 200 columns, though a cell of a dozen pixels
// across a hard edge may be some levels off, and a 12-megapixel photo
// decodes in a fraction of the time and memory.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Buffers.h"
#include "engine/Resample.h"
#include "conversion/JpegLayout.h"
#include "platform/picture_io/JpegRows.h"

namespace conversion {

class JpegCapture {
public:
    // path in the file system's encoding; early: start decoding now.
    JpegCapture(std::string path, JpegLayout layout, bool early);
    // Rows blended across columns (8 or more): the plain conversion's.
    JpegCapture(std::string path, std::uint32_t columns, bool early)
        : JpegCapture(std::move(path), JpegLayout{columns}, early) {}
    ~JpegCapture();
    JpegCapture(const JpegCapture&) = delete;
    JpegCapture& operator=(const JpegCapture&) = delete;

    const std::string& Path() const { return path_; }
    std::uint32_t Columns() const { return layout_.Columns; }
    const JpegLayout& Layout() const { return layout_; }
    // With whole rows, the size they are decoded at (once Size is known).
    int RowWidth() const { return reader_.OutputWidth(); }
    int RowHeight() const { return reader_.OutputHeight(); }

    // The picture's size once its header is read; false when this capture
    // does not take the file.
    bool Size(int& width, int& height);

    // Decodes the rows flagged in wanted (one flag per row of the picture) and
    // moves the capture (Height rows of Columns pixels, each RowBlender(Width,
    // Columns) of its source row; with whole rows, RowHeight rows of RowWidth
    // pixels, every row decoded) into rows. False when the file could not be
    // decoded without complaint. Once only.
    bool Finish(std::vector<std::uint8_t> wanted, engine::BGRA_LIST_TYPE& rows);

    // Stops the decoding, when the picture turns out not to be wanted.
    void Cancel();

private:
    bool Open();
    void Decode();

    std::string path_;
    JpegLayout layout_;
    platform::picture_io::JpegRowReader reader_;
    std::unique_ptr<engine::RowBlender> blender_;
    std::vector<unsigned char> row_;  // one decoded row
    engine::BGRA_LIST_TYPE blended_;

    std::mutex mutex_;
    std::condition_variable opened_;
    bool openDone_ = false;  // under mutex_
    bool openOk_ = false;    // under mutex_
    bool decodeOk_ = false;  // read once the decoding has ended
    bool finished_ = false;

    std::vector<std::uint8_t> wanted_;
    std::atomic<const std::uint8_t*> wantedRows_{nullptr};  // null: every row
    std::atomic<bool> cancelled_{false};                     // never finished: stop decoding
    std::thread thread_;
};

}  // namespace conversion
