// SPDX-License-Identifier: GPL-2.0-or-later
// JPEG through libjpeg-turbo's TurboJPEG interface: decoding straight into the
// rows of the bitmap, encoding straight from them.
#include <turbojpeg.h>

#include <QRegularExpression>
#include <memory>
#include <new>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Error.h"
#include "platform/OutputFile.h"
#include "platform/picture_io/Decoders.h"
#include "platform/picture_io/Encoders.h"
#include "platform/picture_io/Internal.h"

namespace platform::picture_io {

using detail::Quoted;

namespace {

// Owns one TurboJPEG handle, so a throw anywhere in ReadJpeg or SaveJpeg still releases it. A null
// handle is accepted here, and both callers test for it right after construction, before any other
// library call.
struct TjHandle {
    explicit TjHandle(tjhandle h) : handle(h) {}
    ~TjHandle() {
        if (handle != nullptr) tjDestroy(handle);
    }
    // A copy would destroy the same handle a second time.
    TjHandle(const TjHandle&) = delete;
    TjHandle& operator=(const TjHandle&) = delete;
    tjhandle handle;
};

// TurboJPEG puts the name of its function before some of its messages
// ("tjDecompress2(): Invalid argument"); a reader needs only the words.
QString Reason(tjhandle handle) {
    QString reason = QString::fromLocal8Bit(tjGetErrorStr2(handle));
    static const QRegularExpression function(QStringLiteral("^\\w+\\(\\): "));
    return reason.remove(function);
}

// CMYK and YCCK pictures come as Adobe writes them, with inverted components.
void CmykToRows(const std::vector<unsigned char>& cmyk, QImage& out, bool bgrx) {
    const int w = out.width();
    for (int y = 0; y < out.height(); ++y) {
        // The source rows are packed at w * 4 bytes, while scanLine allows for the padding of the
        // bitmap's rows. The casts keep the offset of a large picture from overflowing int.
        const unsigned char* src = cmyk.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4;
        unsigned char* dst = out.scanLine(y);
        for (int x = 0; x < w; ++x, src += 4) {
            const unsigned k = src[3];
            // Inverted, 255 means no ink, so colour and black simply multiply: src[0] = 200 with k
            // = 128 gives 25600 / 255 = 100. With k = 255 the colour stays as it is; with k = 0
            // the pixel is black.
            const auto r = static_cast<unsigned char>(src[0] * k / 255);
            const auto g = static_cast<unsigned char>(src[1] * k / 255);
            const auto b = static_cast<unsigned char>(src[2] * k / 255);
            if (bgrx) {
                *dst++ = b, *dst++ = g, *dst++ = r, *dst++ = 0xFF;
            } else {
                *dst++ = r, *dst++ = g, *dst++ = b;
            }
        }
    }
}

}  // namespace

// Bits24 gives an RGB888 bitmap; any other format gives RGB32 with blue first in memory.
QImage ReadJpeg(const QString& path, PixelFormat format) {
    const bool bgrx = format != PixelFormat::Bits24;
    const QByteArray data = detail::ReadWholeFile(path);
    TjHandle tj(tjInitDecompress());
    if (tj.handle == nullptr) throw Error(QStringLiteral("The JPEG decoder could not be started."));
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const auto size = static_cast<unsigned long>(data.size());
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(tj.handle, bytes, size, &width, &height, &subsampling, &colourspace) != 0)
        throw Error(QStringLiteral("The JPEG picture %1 could not be read: %2.").arg(Quoted(path), Reason(tj.handle)));
    QImage out = platform::NewImage(width, height, bgrx ? QImage::Format_RGB32 : QImage::Format_RGB888);
    // A damaged or truncated picture decodes as far as it goes (a warning, not
    // an error); a progressive picture with an absurd number of scans is refused.
    const int flags = TJFLAG_LIMITSCANS;
    int status = 0;
    // TurboJPEG does not turn CMYK into RGB itself, so these pictures are decoded into a buffer of
    // four bytes a pixel and converted by CmykToRows.
    if (colourspace == TJCS_CMYK || colourspace == TJCS_YCCK) {
        std::vector<unsigned char> cmyk;
        try {
            cmyk.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        } catch (const std::bad_alloc&) {
            throw Error(QStringLiteral("Out of memory: the JPEG picture %1 of %2 x %3 pixels could not be decoded.")
                            .arg(Quoted(path))
                            .arg(width)
                            .arg(height));
        }
        status = tjDecompress2(tj.handle, bytes, size, cmyk.data(), width, width * 4, height, TJPF_CMYK, flags);
        // A warning still leaves decoded rows in the buffer, so they are converted as well.
        if (status == 0 || tjGetErrorCode(tj.handle) == TJERR_WARNING) CmykToRows(cmyk, out, bgrx);
    } else {
        // The real row length is passed because QImage pads rows to four bytes: 5 pixels of RGB888
        // take 15 bytes in a row of 16.
        status = tjDecompress2(tj.handle, bytes, size, out.bits(), width, static_cast<int>(out.bytesPerLine()),
                               height, bgrx ? TJPF_BGRX : TJPF_RGB, flags);
    }
    // The call returns nonzero for warnings too; only the error code tells them from a failure.
    if (status != 0 && tjGetErrorCode(tj.handle) != TJERR_WARNING)
        throw Error(QStringLiteral("The JPEG picture %1 could not be read: %2.").arg(Quoted(path), Reason(tj.handle)));
    return out;
}

void SaveJpeg(const Bitmap& picture, const QString& path, int quality) {
    if (quality < 1 || quality > 100)
        throw Error(QStringLiteral("The JPEG quality %1 is outside 1 to 100.").arg(quality));
    if (picture.Empty()) throw Error(QStringLiteral("There is no picture to save as JPEG."));
    QImage source = picture.Image();
    int pixelFormat = TJPF_RGB;
    // 32-bit rows are encoded in place, and their fourth byte is ignored, so alpha has no effect
    // on the file.
    if (source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32) {
        pixelFormat = TJPF_BGRX;
    } else if (source.format() != QImage::Format_RGB888) {
        source = source.convertToFormat(QImage::Format_RGB888);
        if (source.isNull()) throw Error(QStringLiteral("Out of memory: the picture could not be saved as JPEG."));
    }
    TjHandle tj(tjInitCompress());
    if (tj.handle == nullptr) throw Error(QStringLiteral("The JPEG encoder could not be started."));
    // A null pointer with size 0 makes tjCompress2 allocate the output buffer itself.
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    const int status = tjCompress2(tj.handle, source.constBits(), source.width(),
                                   static_cast<int>(source.bytesPerLine()), source.height(), pixelFormat, &jpeg,
                                   &jpegSize, TJSAMP_420, quality, 0);
    // Ownership is taken before the status is checked, so the buffer is freed on the error path
    // too. It came from the library and has to go back through tjFree.
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(jpeg, [](unsigned char* p) { tjFree(p); });
    if (status != 0)
        throw Error(QStringLiteral("The picture could not be saved as JPEG: %1.").arg(Reason(tj.handle)));
    // Reached only after a successful encoding, so a failed one never touches the file at path.
    WriteWholeFile(path, QByteArrayView(jpeg, static_cast<qsizetype>(jpegSize)));
}

}  // namespace platform::picture_io
