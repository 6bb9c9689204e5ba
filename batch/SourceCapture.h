// SPDX-License-Identifier: GPL-2.0-or-later
// How a picture file of a batch gets into the engine, for the batch window and
// the command line tool alike: a JPEG file straight from its decoder, only the
// rows the conversion reads (conversion/JpegCapture.h); any other file, or a JPEG
// file that way does not take, through LoadImage and CopyBitmapToBGRA. The
// results are the same either way; the first is several times faster on
// photos.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "conversion/ConversionSettings.h"
#include "platform/Dialogs.h"

namespace conversion {
class JpegCapture;
class PictureFrames;
}
namespace engine {
class CQOR_ASCIIToText;
}

namespace batch {

// How the loading went: LoadImage's result (0 loaded) and, when it failed,
// the decoder's message (shown through the dialogs or not).
struct LoadReport {
    std::uint32_t Error = 0;
    QString Failure;
};

// The letters per row for a picture of width x height pixels, asked once its
// size is known and before it is captured (the command line tool fits a
// terminal). The engine holds the conversion's settings but not yet its font.
using ColumnsForSize = std::function<std::uint32_t(const engine::CQOR_ASCIIToText& engine, int width, int height)>;

// The capture of path for RunConversion with the same settings object. When
// LoadImage fails (after its own boxes, through dialogs) its result goes into
// load and is the capture's result too. early: a JPEG capture of path
// already under way, or null. frames: where the loader's frames stay for
// the frames after the first (null: only the first is read). fit, when
// given, sets the engine's letters per row from the picture's size.
conversion::Capture CaptureFile(const QString& path, const conversion::ConversionSettings& settings,
                                platform::Dialogs& dialogs, LoadReport& load,
                                conversion::JpegCapture* early = nullptr, conversion::PictureFrames* frames = nullptr,
                                ColumnsForSize fit = {});

}  // namespace batch
