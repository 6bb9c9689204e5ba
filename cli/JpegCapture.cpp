/*
 * Decodes one JPEG file in two stages, first the header and the buffer, then the rows, on a thread
 * started by the constructor or else on the caller's. Size waits for the first stage. Finish
 * publishes the rows wanted, sees the second stage to its end and hands over the pixels.
 */
#include "cli/JpegCapture.h"

#include <utility>

#include "platform/Limits.h"

namespace cli {

JpegCapture::JpegCapture(std::string path, bool early) : path_(std::move(path)) {
    if (!early) return;
    thread_ = std::thread([this] {
        if (Open()) Decode();
    });
}

JpegCapture::~JpegCapture() { Cancel(); }

void JpegCapture::Cancel() {
    cancelled_.store(true);
    if (thread_.joinable()) thread_.join();
}

bool JpegCapture::Open() {
    const bool ok = reader_.Open(path_.c_str()) &&
                    pixels_.Allocate(static_cast<std::uint64_t>(reader_.Width()) *
                                         static_cast<std::uint64_t>(reader_.Height()),
                                     static_cast<std::uint64_t>(platform::kMaxPixels));
    std::lock_guard lock(mutex_);
    // Set after a failure too, or Size would wait without end.
    openDone_ = true;
    openOk_ = ok;
    opened_.notify_all();
    return ok;
}

void JpegCapture::Decode() {
    const int width = reader_.Width(), height = reader_.Height();
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        // Returning here leaves decodeOk_ false.
        if (cancelled_.load(std::memory_order_relaxed)) return;
        const std::uint8_t* wanted = wantedRows_.load(std::memory_order_acquire);
        if (wanted != nullptr && wanted[y] == 0) continue;  // skipped when the next wanted row is read
        auto* row = reinterpret_cast<unsigned char*>(pixels_.Data +
                                                     static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
        ok = reader_.ReadRow(y, row);
    }
    decodeOk_ = ok && reader_.Finish();
}

bool JpegCapture::Size(int& width, int& height) {
    // Without a running thread nothing else changes openDone_, so it is read without the lock.
    if (!thread_.joinable() && !openDone_) Open();
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [this] { return openDone_; });
    width = reader_.Width();
    height = reader_.Height();
    return openOk_;
}

bool JpegCapture::Finish(std::vector<std::uint8_t> wanted, engine::BGRA_LIST_TYPE& pixels) {
    int width = 0, height = 0;
    if (finished_ || cancelled_.load() || !Size(width, height) || wanted.size() != static_cast<std::size_t>(height))
        return false;
    finished_ = true;
    // The flags must be in the member before their address is published, because the decoding
    // thread reads them there until it is joined.
    wanted_ = std::move(wanted);
    wantedRows_.store(wanted_.data(), std::memory_order_release);
    if (thread_.joinable())
        thread_.join();
    else
        Decode();
    if (!decodeOk_) return false;
    pixels.Swap(pixels_);
    pixels_.Release();
    return true;
}

}  // namespace cli
