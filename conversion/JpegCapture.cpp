// SPDX-License-Identifier: GPL-2.0-or-later
#include "conversion/JpegCapture.h"

#include <algorithm>
#include <system_error>
#include <utility>


namespace conversion {

JpegCapture::JpegCapture(std::string path, JpegLayout layout, bool early)
    : path_(std::move(path)), layout_(layout) {
    if (!early) return;
    try {
        thread_ = std::thread([this] {
            if (Open()) Decode();
        });
    } catch (const std::system_error&) {
        // No thread to be had: the picture is decoded when it is asked for.
    }
}

JpegCapture::~JpegCapture() { Cancel(); }

void JpegCapture::Cancel() {
    // Set before the join, so that the loop in Decode ends at its next row instead of running
    // through the picture.
    cancelled_.store(true);
    if (thread_.joinable()) thread_.join();
}

bool JpegCapture::Open() {
    // Two pixels across every sub-cell, four across every cell.
    const std::uint64_t leastWidth =
        layout_.SubColumns == 0 ? 0 : std::max<std::uint64_t>(std::uint64_t{layout_.SubColumns} * 2,
                                                              std::uint64_t{layout_.Columns} * 4);
    bool ok = layout_.Columns > 0 && leastWidth < 0x7FFFFFFF &&
              reader_.Open(path_.c_str(), static_cast<int>(leastWidth));
    if (ok && layout_.WholeRows) {
        ok = blended_.Allocate(static_cast<std::uint64_t>(reader_.OutputWidth()) *
                               static_cast<std::uint64_t>(reader_.OutputHeight()));
    } else if (ok) {
        const auto width = static_cast<std::uint32_t>(reader_.Width());
        const auto height = static_cast<std::uint64_t>(reader_.Height());
        blender_ = std::make_unique<engine::RowBlender>(width, layout_.Columns);
        row_.resize(static_cast<std::size_t>(width) * 4);
        ok = blended_.Allocate(height * layout_.Columns);
    }
    std::lock_guard lock(mutex_);
    openDone_ = true;
    openOk_ = ok;
    opened_.notify_all();
    return ok;
}

void JpegCapture::Decode() {
    if (layout_.WholeRows) {
        // Every row, straight into its place.
        const int height = reader_.OutputHeight();
        const std::size_t width = static_cast<std::size_t>(reader_.OutputWidth());
        bool ok = true;
        for (int y = 0; y < height && ok; ++y) {
            if (cancelled_.load(std::memory_order_relaxed)) return;
            ok = reader_.ReadRow(y, reinterpret_cast<unsigned char*>(blended_.Data + static_cast<std::size_t>(y) * width));
        }
        decodeOk_ = ok && reader_.Finish();
        return;
    }
    const int height = reader_.Height();
    auto* row = reinterpret_cast<const engine::BGRA_PIXEL*>(row_.data());
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        if (cancelled_.load(std::memory_order_relaxed)) return;
        const std::uint8_t* wanted = wantedRows_.load(std::memory_order_acquire);
        if (wanted != nullptr && wanted[y] == 0) continue;  // skipped when the next wanted row is read
        ok = reader_.ReadRow(y, row_.data());
        if (ok) blender_->Blend(row, blended_.Data + static_cast<std::size_t>(y) * layout_.Columns);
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
