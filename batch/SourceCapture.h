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

#include "conversion/ConversionSettings.h"
#include "platform/Dialogs.h"

namespace conversion {
class JpegCapture;
class PictureFrames;
}

namespace batch {

// The capture of path for RunConversion with the same settings object. When
// LoadImage fails (after its own boxes, through dialogs) its result goes into
// loadError and is the capture's result too. early: a JPEG capture of path
// already under way, or null.
// frames: where the loader's frames stay for the frames after the first
// (null: only the first is read).
conversion::Capture CaptureFile(const QString& path, const conversion::ConversionSettings& settings,
                                platform::Dialogs& dialogs, std::uint32_t& loadError,
                                conversion::JpegCapture* early = nullptr, conversion::PictureFrames* frames = nullptr);

}  // namespace batch
