// SPDX-License-Identifier: GPL-2.0-or-later
// Saving a picture in the four picture formats, without widgets: the writers
// of the table of formats (output/Formats.h) call these.
//
//   BMP   SaveBmpFile: at the bitmap's own depth (4, 8 or 24 bits); a 32-bit
//         bitmap (pasted, opened) is written as 24 bits.
//   JPEG  SaveJpegWithRetry: the quality asked for, and on failure one lower
//         each time, at most 10 attempts (below). ReportJpegSave adds the
//         picture window's two error boxes.
//   GIF   platform::picture_io::SaveGif: returns the palette picture it wrote.
//   PNG   platform::picture_io::SavePng: deflate level 9 (libdeflate).
//
// Every write goes through platform::OutputFile (platform/OutputFile.h), which
// writes to a temporary file and renames it, so a failed save never leaves a
// half-written file.
// Failures are platform::Error; a platform::FileWriteError means the system
// refused the file (its message names the reason: no space, no permission,
// no such folder).
#pragma once

#include <QString>
#include <functional>

#include "platform/Bitmap.h"
#include "platform/Dialogs.h"

namespace output {

// What the picture window says when a picture that was not converted (opened,
// pasted, or replaced by the file a save wrote) is to be saved as a document.
inline constexpr const char* kOnlyConvertedPicture =
    "Only a converted picture can be saved as a drawing or a web page.";

// BMP at the bitmap's own depth; 32 bits become 24. Throws platform::Error.
void SaveBmpFile(const platform::Bitmap& picture, const QString& path);

// ---- JPEG with retries ----

// Writes the picture at a quality of 1 to 100 or throws. The default is
// platform::picture_io::SaveJpeg; tests put in one that fails where they like.
using JpegEncoder = std::function<void(const platform::Bitmap& picture, const QString& path, int quality)>;
JpegEncoder DefaultJpegEncoder();

struct JpegSaveResult {
    bool Saved = false;
    // Saved: the quality the file holds. Not saved: the quality lowered once
    // per failed attempt, never below 1 (what the quality dialog shows afterwards).
    int Quality = 0;
    int FailedAttempts = 0;
};

// Tries quality q, then q-1, q-2, ...: after each failed attempt the count of
// failures goes up by one and the quality down by one (not below 1),
// afterFailure(lowered quality) runs (let the interface process its events
// there; the picture window also shows the lowered value in its quality
// dialog), and another attempt follows while the count is below 10 and below
// the lowered quality. So q = 97 tries 97..88, q = 5 tries 5, 4, 3, q = 3
// tries 3, 2, and q = 1 or 2 one attempt only.
//
// An encoder failure (platform::Error or std::exception) counts as a failed
// attempt. A platform::FileWriteError is not retried: no quality helps when
// the system refuses the file, so it is thrown on to the caller.
JpegSaveResult SaveJpegWithRetry(const platform::Bitmap& picture, const QString& path, int quality,
                                 const JpegEncoder& encode = DefaultJpegEncoder(),
                                 const std::function<void(int loweredQuality)>& afterFailure = {});

// A 24-bit copy of rendered, then reduced to bitsPerPixel: 4 or 8 give a
// palette picture, anything else stays 24 bits. The batch run and the tool
// write this copy, at its depth.
platform::Bitmap OutputPicture(const platform::Bitmap& rendered, int bitsPerPixel);

// The picture window's account of a JPEG save, as an error box:
//   saved after a failure: "Error saving JPEG at desired compression\nquality.
//                           File was succesfully saved at <Q>%\n..."
//   not saved:             "Error saving JPEG. File NOT saved.\n..."
//   saved at once:         nothing.
void ReportJpegSave(const JpegSaveResult& result, platform::Dialogs& dialogs);

}  // namespace output
