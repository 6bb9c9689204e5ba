// SPDX-License-Identifier: GPL-2.0-or-later
// ByteBuffer: bytes gathered in memory and handed on in pieces of about a
// mebibyte. The writers of web pages and drawings, the rich text writer and
// OutputFile each write through one, so a file written a few bytes at a time
// reaches the device, and the disk, in a few large writes.
//
// Writers that make bytes in place ask for Room(n), write at most n bytes
// there and give the end back (SetEnd); Put copies bytes in. What is gathered
// goes to the drain when it would not fit, at MaybeFlush once a piece is full,
// and at Flush. Bytes of a sixteenth of a piece or more given to Put (what a
// buffered writer hands on) go to the drain as they are, after what is
// gathered, without a copy.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

namespace platform {

class ByteBuffer {
public:
    static constexpr std::size_t kPiece = std::size_t{1} << 20;
    // Room beyond a piece for what a writer adds before its next MaybeFlush.
    static constexpr std::size_t kSlack = 4096;
    static constexpr std::size_t kDirect = kPiece / 16;
    using Drain = std::function<void(const char* bytes, std::size_t n)>;

    explicit ByteBuffer(Drain drain) : drain_(std::move(drain)) {}
    ~ByteBuffer() = default;  // what is gathered and not flushed is dropped
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // Where the next n bytes go.
    char* Room(std::size_t n) {
        if (capacity_ - used_ < n) MakeRoom(n);
        return data_.get() + used_;
    }
    // The end of the bytes written at Room.
    void SetEnd(const char* end) { used_ = static_cast<std::size_t>(end - data_.get()); }

    void Put(const char* bytes, std::size_t n) {
        if (n == 0) return;  // bytes may be null then
        if (n >= kDirect) {
            Flush();
            drain_(bytes, n);
            return;
        }
        std::memcpy(Room(n), bytes, n);
        used_ += n;
    }
    void Put(char c) {
        *Room(1) = c;
        ++used_;
    }

    void MaybeFlush() {
        if (used_ >= kPiece) Flush();
    }
    void Flush() {
        if (used_ > 0) drain_(data_.get(), std::exchange(used_, 0));
    }
    // Drops what is gathered.
    void Clear() { used_ = 0; }
    std::size_t Size() const { return used_; }

private:
    // Hands on what is gathered, and makes the buffer larger when n bytes
    // would not fit in it empty.
    void MakeRoom(std::size_t n) {
        Flush();
        if (capacity_ >= n) return;
        capacity_ = std::max(n, kPiece + kSlack);
        data_.reset(new char[capacity_]);
    }

    Drain drain_;
    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

}  // namespace platform
