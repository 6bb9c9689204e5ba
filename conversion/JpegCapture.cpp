// SPDX-License-Identifier: GPL-2.0-or-later
#include "conversion/JpegCapture.h"

#include <utility>

namespace conversion {

// Decodes a JPEG row by row and blends each row down to the requested columns, either on a thread
// started here or on the caller's thread inside Finish. Open publishes its outcome under the
// mutex, and Size waits for that. Finish then hands over the row flags, lets the decoding end and
// swaps the blended rows out.
JpegCapture::JpegCapture(std::string path, std::uint32_t columns, bool early)
    : path_(std::move(path)), columns_(columns) {
    if (!early) return;
    thread_ = std::thread([this] {
        if (Open()) Decode();
    });
}

JpegCapture::~JpegCapture() { Cancel(); }

void JpegCapture::Cancel() {
    // Set before the join, so that the loop in Decode ends at its next row instead of running
    // through the picture.
    cancelled_.store(true);
    if (thread_.joinable()) thread_.join();
}

bool JpegCapture::Open() {
    bool ok = columns_ > 0 && reader_.Open(path_.c_str());
    if (ok) {
        const auto width = static_cast<std::uint32_t>(reader_.Width());
        const auto height = static_cast<std::uint64_t>(reader_.Height());
        blender_ = std::make_unique<engine::RowBlender>(width, columns_);
        row_.resize(static_cast<std::size_t>(width) * 4);
        ok = blended_.Allocate(height * columns_);
    }
    // Published on failure too, or Size would wait forever for a thread that could not open the
    // file.
    std::lock_guard lock(mutex_);
    openDone_ = true;
    openOk_ = ok;
    opened_.notify_all();
    return ok;
}

void JpegCapture::Decode() {
    const int height = reader_.Height();
    auto* row = reinterpret_cast<const engine::BGRA_PIXEL*>(row_.data());
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        if (cancelled_.load(std::memory_order_relaxed)) return;
        // Loaded again for every row, because Finish may store the flags midway; the acquire makes
        // their contents visible along with the pointer.
        const std::uint8_t* wanted = wantedRows_.load(std::memory_order_acquire);
        if (wanted != nullptr && wanted[y] == 0) continue;  // skipped when the next wanted row is read
        ok = reader_.ReadRow(y, row_.data());
        if (ok) blender_->Blend(row, blended_.Data + static_cast<std::size_t>(y) * columns_);
    }
    decodeOk_ = ok && reader_.Finish();
}

bool JpegCapture::Size(int& width, int& height) {
    // With no thread running, openDone_ can be read without the lock, and it keeps a second call
    // from opening again.
    if (!thread_.joinable() && !openDone_) Open();
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [this] { return openDone_; });
    width = reader_.Width();
    height = reader_.Height();
    return openOk_;
}

bool JpegCapture::Finish(std::vector<std::uint8_t> wanted, engine::BGRA_LIST_TYPE& rows) {
    int width = 0, height = 0;
    // Decode indexes the flags by row, so there must be exactly one per row.
    if (finished_ || cancelled_.load() || !Size(width, height) || wanted.size() != static_cast<std::size_t>(height))
        return false;
    finished_ = true;
    // The flags move into the member before their address is published, since the decoder reads
    // them until it ends.
    wanted_ = std::move(wanted);
    wantedRows_.store(wanted_.data(), std::memory_order_release);
    if (thread_.joinable())
        thread_.join();
    else
        Decode();
    if (!decodeOk_) return false;
    rows.Swap(blended_);
    blended_.Release();
    return true;
}

}  // namespace conversion
