// SPDX-License-Identifier: GPL-2.0-or-later
// The row reader works on libjpeg's own interface, which TurboJPEG is built on:
// with the settings TurboJPEG uses (islow IDCT, fancy upsampling, full size)
// a row comes out as tjDecompress2 gives it, and jpeg_skip_scanlines can pass
// over the rows nobody needs.
#include "platform/picture_io/JpegRows.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <new>
#include <vector>

#include <jpeglib.h>  // after <cstdio>, which it needs
#include <turbojpeg.h>

#include "platform/Limits.h"

namespace platform::picture_io {

namespace {

constexpr std::int64_t kMaxFileBytes = std::int64_t{2} << 30;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings are counted (any warning makes the reader give up); trace
// messages are not printed.
void EmitMessage(j_common_ptr cinfo, int level) {
    if (level < 0) ++cinfo->err->num_warnings;
}

void OutputMessage(j_common_ptr) {}

// TurboJPEG's own header check: it refuses some pictures (unusual sampling
// factors, for one) that libjpeg would decode, and ReadJpeg goes by it.
bool TurboJpegTakes(const unsigned char* data, std::size_t size, int& width, int& height) {
    tjhandle tj = tjInitDecompress();
    if (tj == nullptr) return false;
    int subsampling = 0, colourspace = 0;
    const bool ok = tjDecompressHeader3(tj, data, static_cast<unsigned long>(size), &width, &height, &subsampling,
                                        &colourspace) == 0 &&
                    colourspace != TJCS_CMYK && colourspace != TJCS_YCCK;
    tjDestroy(tj);
    return ok;
}

}  // namespace

struct JpegRowReader::State {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    bool created = false;
    bool started = false;
    bool failed = false;
    std::unique_ptr<unsigned char[]> data;  // the whole file
    std::size_t size = 0;
    int width = 0, height = 0;
    int outWidth = 0, outHeight = 0;  // the size rows are decoded at
    // A row decoded only to pass it (at a reduced size), made at Open: a
    // library error jumps out of ReadRow past any object made there.
    std::vector<unsigned char> passed;

    ~State() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }

    bool Clean() const { return !failed && err.pub.num_warnings == 0; }
};

JpegRowReader::JpegRowReader() : s_(std::make_unique<State>()) {}
JpegRowReader::~JpegRowReader() = default;

int JpegRowReader::Width() const { return s_->width; }
int JpegRowReader::Height() const { return s_->height; }
int JpegRowReader::OutputWidth() const { return s_->outWidth; }
int JpegRowReader::OutputHeight() const { return s_->outHeight; }

bool JpegRowReader::Open(const char* path, int leastWidth) {
    State& s = *s_;
    if (s.created || s.data) return false;
    // Never blocks: a named pipe is not a picture file.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > kMaxFileBytes) {
        ::close(fd);
        return false;
    }
    // Read, not mapped: a mapped file that another program cuts short while
    // it is decoded kills the process with SIGBUS. A file that changes while
    // it is read either decodes as what was read or fails, and the caller
    // tries the other way, which has the messages.
    s.size = static_cast<std::size_t>(st.st_size);
    s.data.reset(new (std::nothrow) unsigned char[s.size]);
    if (!s.data) {
        ::close(fd);
        return false;
    }
    std::size_t got = 0;
    while (got < s.size) {
        const ssize_t n = ::read(fd, s.data.get() + got, s.size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got != s.size) return false;
    const unsigned char* data = s.data.get();

    int width = 0, height = 0;
    if (!TurboJpegTakes(data, s.size, width, height)) return false;
    if (static_cast<std::int64_t>(width) * height > kMaxPixels) return false;

    s.cinfo.err = jpeg_std_error(&s.err.pub);
    s.err.pub.error_exit = ErrorExit;
    s.err.pub.emit_message = EmitMessage;
    s.err.pub.output_message = OutputMessage;
    if (setjmp(s.err.jump)) {
        s.failed = true;
        return false;
    }
    jpeg_create_decompress(&s.cinfo);
    s.created = true;
    jpeg_mem_src(&s.cinfo, data, static_cast<unsigned long>(s.size));
    jpeg_read_header(&s.cinfo, TRUE);
    // Skipping rows of a single component sampled other than 1 x 1 gives rows
    // that differ from a whole decoding (found by fuzzing): such files go the
    // way of ReadJpeg.
    const bool oddGrey = s.cinfo.num_components == 1 &&
                         (s.cinfo.comp_info[0].h_samp_factor != 1 || s.cinfo.comp_info[0].v_samp_factor != 1);
    // A colour component at most two samples wide is upsampled without the
    // smoothing filter, and skipping rows then gives rows that differ too
    // (4:2:0 pictures up to 4 pixels wide; found by fuzzing).
    bool narrow = false;
    for (int c = 0; c < s.cinfo.num_components; ++c) {
        const jpeg_component_info& component = s.cinfo.comp_info[c];
        const bool upsampled = component.h_samp_factor < s.cinfo.max_h_samp_factor ||
                               component.v_samp_factor < s.cinfo.max_v_samp_factor;
        narrow = narrow || (upsampled && component.downsampled_width <= 2);
    }
    if (oddGrey || narrow || jpeg_has_multiple_scans(&s.cinfo) || s.cinfo.arith_code ||
        s.cinfo.out_color_space == JCS_CMYK || s.cinfo.out_color_space == JCS_YCCK ||
        s.cinfo.image_width != static_cast<JDIMENSION>(width) ||
        s.cinfo.image_height != static_cast<JDIMENSION>(height))
        return false;
    s.cinfo.out_color_space = JCS_EXT_BGRX;
    int reduction = 1;
    if (leastWidth > 0)
        for (const int r : {8, 4, 2})
            if ((width + r - 1) / r >= leastWidth) {
                reduction = r;
                break;
            }
    s.cinfo.scale_num = 1;
    s.cinfo.scale_denom = static_cast<unsigned int>(reduction);
    jpeg_start_decompress(&s.cinfo);
    s.started = true;
    const auto reduced = [reduction](int size) { return static_cast<JDIMENSION>((size + reduction - 1) / reduction); };
    if (s.cinfo.output_width != reduced(width) || s.cinfo.output_height != reduced(height) ||
        s.cinfo.output_components != 4)
        return false;
    s.width = width;
    s.height = height;
    s.outWidth = static_cast<int>(s.cinfo.output_width);
    s.outHeight = static_cast<int>(s.cinfo.output_height);
    if (reduction > 1) s.passed.resize(static_cast<std::size_t>(s.outWidth) * 4);
    return s.Clean();
}

bool JpegRowReader::ReadRow(int y, unsigned char* out) {
    State& s = *s_;
    if (!s.started || !s.Clean() || y < 0 || y >= s.outHeight || static_cast<JDIMENSION>(y) < s.cinfo.output_scanline)
        return false;
    if (setjmp(s.err.jump)) {
        s.failed = true;
        return false;
    }
    const JDIMENSION row = static_cast<JDIMENSION>(y);
    if (s.outWidth != s.width || s.outHeight != s.height) {
        // At a reduced size the library's skipping upsamples the rows after
        // it from other rows than decoding them does, so they would differ
        // from the picture decoded whole at that size: the rows between are
        // decoded (they are few, a reduced picture's rows being small).
        JSAMPROW into[1] = {s.passed.data()};
        while (s.cinfo.output_scanline < row)
            if (jpeg_read_scanlines(&s.cinfo, into, 1) != 1) {
                s.failed = true;
                return false;
            }
    } else if (row > s.cinfo.output_scanline) {
        jpeg_skip_scanlines(&s.cinfo, row - s.cinfo.output_scanline);
    }
    if (s.cinfo.output_scanline != row) {
        s.failed = true;
        return false;
    }
    JSAMPROW rows[1] = {out};
    if (jpeg_read_scanlines(&s.cinfo, rows, 1) != 1) s.failed = true;
    return s.Clean();
}

bool JpegRowReader::Finish() {
    State& s = *s_;
    if (!s.started || !s.Clean()) return false;
    // The last row is decoded too, so the entropy data is read to its end and
    // a damaged tail is noticed as a full decode would notice it.
    const JDIMENSION last = static_cast<JDIMENSION>(s.outHeight - 1);
    if (s.cinfo.output_scanline <= last) {
        std::vector<unsigned char> scratch(static_cast<std::size_t>(s.outWidth) * 4);
        if (!ReadRow(s.outHeight - 1, scratch.data())) return false;
    }
    if (setjmp(s.err.jump)) {
        s.failed = true;
        return false;
    }
    jpeg_finish_decompress(&s.cinfo);
    s.started = false;
    return s.err.pub.num_warnings == 0;
}

}  // namespace platform::picture_io
