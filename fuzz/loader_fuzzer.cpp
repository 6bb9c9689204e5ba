// SPDX-License-Identifier: GPL-2.0-or-later
// The picture loader as a whole: signature sniffing, the choice by extension,
// the BMP header mending, the icon entry choice, the metafile glue and every
// decoder, an animation's later frames, then the conversion to 32 bits that
// the capture does.
//
// The input is the file; its last byte picks the file name's extension, so the
// fallback by extension is fuzzed too. A JPEG's last byte (0xD9) gives ".jpeg".
#include <iterator>

#include "conversion/LoadImage.h"
#include "fuzz/Harness.h"
#include "platform/Error.h"

namespace {

const char* const kExtensions[] = {".jpg", ".bmp", ".gif", ".png", ".tif", ".tiff", ".ico", ".emf",
                                   ".wmf", ".jpeg", ".txt", "",    ".BMP", ".Tif", ".xyz", ".png"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::StartQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* extension = size == 0 ? "" : kExtensions[data[size - 1] % std::size(kExtensions)];
    const QString path = fuzz::WriteInput(data, size, QStringLiteral("input") + QLatin1String(extension));
    platform::SilentDialogs dialogs;
    platform::PictureHolder holder;
    conversion::PictureFrames frames;
    const std::uint32_t result = frames.Load(holder, path, true, dialogs);
    if (result == conversion::kLoaded) {
        if (holder.IsEmpty()) fuzz::Fail("a picture loaded empty");
        platform::Bitmap& bitmap = holder.GetBitmap();
        if (bitmap.Image().width() != bitmap.Width() || bitmap.Image().height() != bitmap.Height())
            fuzz::Fail("the bitmap's size is not its picture's");
        // An animation's later frames, each of the first one's size.
        platform::Bitmap frame;
        try {
            while (frames.More() && frames.Next(frame))
                if (frame.Width() != bitmap.Width() || frame.Height() != bitmap.Height())
                    fuzz::Fail("a frame's size is not the first frame's");
        } catch (const platform::Error&) {
            // Frames beyond the largest picture: refused with a message.
        }
        bitmap.SetPixelFormat(platform::PixelFormat::Bits32);
    } else if (result != conversion::kDecoderFailed && result != conversion::kFallbackFailed) {
        fuzz::Fail("an unexpected result for an existing file");
    } else if (!holder.IsEmpty()) {
        fuzz::Fail("a failed load left a picture");
    }
    return 0;
}
