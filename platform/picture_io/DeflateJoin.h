// SPDX-License-Identifier: GPL-2.0-or-later
// Joining raw deflate streams into one, so that a big PNG can be compressed in
// pieces on every core (libdeflate compresses a whole buffer at a time and
// cannot continue a stream).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::picture_io {

// The bytes OpenDeflateEnd may add after a piece.
inline constexpr std::size_t kDeflateJoinRoom = 5;

// Makes a complete raw deflate stream of size bytes (as libdeflate writes it)
// continuable: its final block is marked as not final, and where the stream
// ends inside a byte an empty stored block is added to reach the next byte
// boundary, where the next stream's first block can start. piece must have
// kDeflateJoinRoom bytes of room after size. Returns the new size, or 0 when
// the bytes are not one complete deflate stream.
std::size_t OpenDeflateEnd(std::uint8_t* piece, std::size_t size);

}  // namespace platform::picture_io
