// SPDX-License-Identifier: GPL-2.0-or-later
// LoadImage: the program's one picture-file loader, shared by the main window,
// the picture window, the batch run and the command line tool.
//
// Recognises the file by its first 11 bytes (else by its extension), decodes it
// and leaves it in the holder as a bitmap of the type's pixel format. Results:
// 0 loaded; 1 the decoder raised an error (its message, then ours, are shown);
// 2 no such file (message shown); 3 the fallback loader failed (no message).
#pragma once

#include <QString>
#include <cstdint>

#include "platform/Dialogs.h"
#include "platform/PictureHolder.h"

namespace conversion {

enum LoadResult : std::uint32_t { kLoaded = 0, kDecoderFailed = 1, kNoSuchFile = 2, kFallbackFailed = 3 };

std::uint32_t LoadImage(platform::PictureHolder& target, const QString& path, bool showMessages,
                        platform::Dialogs& dialogs);

// Whether LoadImage reads the file with its JPEG loader (ReadJpeg into 24 bits):
// an existing file with a JPEG signature, or with none and a JPEG extension.
bool LoadsAsJpeg(const QString& path);

}  // namespace conversion
