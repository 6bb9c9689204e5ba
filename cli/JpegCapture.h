// A JPEG picture decoded straight into a buffer for the engine's capture:
// only the rows the conversion reads are decoded (the rest of the buffer is
// left as it is, since nothing reads it), so a large photo costs little more
// than its entropy decoding, and neither a 24-bit bitmap nor a second copy of
// the pixels is made. The caller hands the rows wanted and the buffer to the
// engine (SourceRowsRead, AdoptCapture); the text and the pictures come out
// the same as through LoadImage and CopyBitmapToBGRA.
//
// Whatever this capture does not take (see JpegRowReader) or cannot finish,
// it reports as not done, and the caller goes the way of LoadImage, which has
// the messages.
//
// Started early, it decodes on a thread of its own from the start of the
// program, before Qt is loaded: every row until the rows wanted are known,
// only those after. Free of Qt for that reason.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Buffers.h"
#include "platform/picture_io/JpegRows.h"

namespace cli {

class JpegCapture {
public:
    // path in the file system's encoding; early: start decoding now.
    JpegCapture(std::string path, bool early);
    ~JpegCapture();
    JpegCapture(const JpegCapture&) = delete;
    JpegCapture& operator=(const JpegCapture&) = delete;

    const std::string& Path() const { return path_; }

    // The picture's size once its header is read; false when this capture
    // does not take the file.
    bool Size(int& width, int& height);

    // Decodes the rows flagged in wanted (one flag per row) and moves the
    // pixels (Width x Height, 32-bit BGRA rows) into pixels. False when the
    // file could not be decoded without complaint. Once only, after Size.
    bool Finish(std::vector<std::uint8_t> wanted, engine::BGRA_LIST_TYPE& pixels);

    // Stops the decoding, when the picture turns out not to be wanted.
    void Cancel();

private:
    bool Open();
    void Decode();

    std::string path_;
    platform::picture_io::JpegRowReader reader_;
    engine::BGRA_LIST_TYPE pixels_;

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

}  // namespace cli
