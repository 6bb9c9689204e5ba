// SPDX-License-Identifier: GPL-2.0-or-later
// The text window's font settings file: any bytes read into a font, and the
// font written and read back must stay the same font.
#include "fuzz/Harness.h"
#include "textdoc/FontSettings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Font font;
    textdoc::ParseFontSettings(QByteArrayView(data, static_cast<qsizetype>(size)), font);
    platform::Font again;
    textdoc::ParseFontSettings(textdoc::FormatFontSettings(font), again);
    if (!(again == font)) fuzz::Fail("the font changed on its way out and back in");
    return 0;
}
