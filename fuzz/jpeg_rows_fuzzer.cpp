// SPDX-License-Identifier: GPL-2.0-or-later
// The JPEG row reader, checked against the whole-picture decoder: whatever it
// reads without complaint must be exactly the rows ReadJpeg gives.
#include <QFile>
#include <cstring>
#include <vector>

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
    return 0;
}
