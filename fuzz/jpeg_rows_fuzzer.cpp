// SPDX-License-Identifier: GPL-2.0-or-later
// The JPEG row reader, checked against the whole-picture decoder: whatever it
// reads without complaint must be exactly the rows ReadJpeg gives; read at a
// reduced size (a least width), exactly the rows TurboJPEG decodes the whole
// picture into at that size.
#include <QFile>
#include <algorithm>
#include <cstring>
#include <vector>

#include <turbojpeg.h>

#include "fuzz/Harness.h"
#include "platform/Error.h"
#include "platform/picture_io/Decoders.h"
#include "platform/picture_io/JpegRows.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::StartQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzz::WriteInput(data, size, QStringLiteral("input.jpg"));
    platform::picture_io::JpegRowReader reader;
    if (!reader.Open(QFile::encodeName(path).constData())) return 0;
    const int width = reader.Width(), height = reader.Height();
    const int step = static_cast<int>(size % 4) + 1;  // every row, or every second, third or fourth
    std::vector<std::vector<unsigned char>> rows;
    for (int y = 0; y < height; y += step) {
        rows.emplace_back(static_cast<std::size_t>(width) * 4);
        if (!reader.ReadRow(y, rows.back().data())) return 0;
    }
    if (!reader.Finish()) return 0;
    QImage whole;
    try {
        whole = platform::picture_io::ReadJpeg(path, platform::PixelFormat::Bits32);
    } catch (const platform::Error&) {
        fuzz::Fail("the row reader took a picture ReadJpeg refuses");
    }
    if (whole.width() != width || whole.height() != height) fuzz::Fail("the sizes differ");
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (std::memcmp(rows[i].data(), whole.constScanLine(static_cast<int>(i) * step), rows[i].size()) != 0)
            fuzz::Fail("a row differs from ReadJpeg's");

    // Again at a least width that asks for one of the reduced sizes (or none).
    const int leastWidth = std::max(1, width / (1 + static_cast<int>(size % 9)));
    platform::picture_io::JpegRowReader scaled;
    if (!scaled.Open(QFile::encodeName(path).constData(), leastWidth)) fuzz::Fail("a least width refused a picture");
    const int outWidth = scaled.OutputWidth(), outHeight = scaled.OutputHeight();
    if (outWidth < leastWidth && outWidth != width) fuzz::Fail("reduced below the least width");
    if (scaled.Width() != width || scaled.Height() != height) fuzz::Fail("a least width changed the picture's size");
    std::vector<std::vector<unsigned char>> reducedRows;
    for (int y = 0; y < outHeight; y += step) {
        reducedRows.emplace_back(static_cast<std::size_t>(outWidth) * 4);
        if (!scaled.ReadRow(y, reducedRows.back().data())) fuzz::Fail("a reduced row failed where the whole size read");
    }
    if (!scaled.Finish()) fuzz::Fail("the reduced reading did not finish where the whole size did");
    tjhandle tj = tjInitDecompress();
    if (tj == nullptr) return 0;
    std::vector<unsigned char> reduced(static_cast<std::size_t>(outWidth) * static_cast<std::size_t>(outHeight) * 4);
    const int failed = tjDecompress2(tj, data, static_cast<unsigned long>(size), reduced.data(), outWidth, 0, outHeight,
                                     TJPF_BGRX, 0);
    tjDestroy(tj);
    if (failed != 0) fuzz::Fail("TurboJPEG refuses the reduced size of a picture the reader took");
    for (std::size_t i = 0; i < reducedRows.size(); ++i)
        if (std::memcmp(reducedRows[i].data(), reduced.data() + i * static_cast<std::size_t>(step) * reducedRows[i].size(),
                        reducedRows[i].size()) != 0)
            fuzz::Fail("a reduced row differs from TurboJPEG's");
    return 0;
}
