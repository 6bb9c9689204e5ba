// SPDX-License-Identifier: GPL-2.0-or-later
// The final block of a deflate stream can only be told from the others by
// decoding the stream up to it: zlib's inflate with Z_BLOCK stops at every
// block boundary and says where in the last byte the next block starts.
#include "platform/picture_io/DeflateJoin.h"

#include <zlib.h>

#include <climits>
#include <initializer_list>

namespace platform::picture_io {

std::size_t OpenDeflateEnd(std::uint8_t* piece, std::size_t size) {
    if (size == 0 || size > UINT_MAX) return 0;
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) return 0;
    stream.next_in = piece;
    stream.avail_in = static_cast<uInt>(size);
    unsigned char scratch[1 << 15];
    // Where the header of the block being decoded starts (its first bit is
    // the final-block flag), and where the final block ends.
    std::size_t headerByte = 0, endByte = 0;
    unsigned headerBit = 0, unused = 0;
    bool ended = false;
    int status = Z_OK;
    for (;;) {
        stream.next_out = scratch;
        stream.avail_out = sizeof scratch;
        status = inflate(&stream, Z_BLOCK);
        if (status != Z_OK) break;
        if ((stream.data_type & 128) == 0) continue;
        // At a block boundary, with this many bits of the last byte read unused.
        const unsigned left = static_cast<unsigned>(stream.data_type) & 7;
        const auto used = static_cast<std::size_t>(stream.next_in - piece);
        if ((stream.data_type & 64) != 0) {  // after the final block
            ended = true;
            endByte = used;
            unused = left;
        } else {
            headerByte = left != 0 ? used - 1 : used;
            headerBit = left != 0 ? 8 - left : 0;
        }
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END || !ended || endByte != size || headerByte >= size) return 0;

    piece[headerByte] = static_cast<std::uint8_t>(piece[headerByte] & ~(1u << headerBit));
    if (unused == 0) return size;
    // An empty stored block: three header bits of zero (not final, stored),
    // zeros to the byte boundary, then its length 0 and the length's complement.
    piece[size - 1] = static_cast<std::uint8_t>(piece[size - 1] & ((1u << (8 - unused)) - 1));
    if (unused < 3) piece[size++] = 0;
    for (const std::uint8_t b : {0x00, 0x00, 0xFF, 0xFF}) piece[size++] = b;
    return size;
}

}  // namespace platform::picture_io
