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

// failure, when given, receives the decoder's message for results 1 and 3
// (shown or not): what the command line tool words its line from.
std::uint32_t LoadImage(platform::PictureHolder& target, const QString& path, bool showMessages,
                        platform::Dialogs& dialogs, QString* failure = nullptr);

// Why LoadImage refused path with result, in a few words after the file's
// name, as a command line tool says it: the system's reason where the file
// cannot be opened ("No such file or directory", "Permission denied"), "not a
// picture Glyphorizer reads (WebP)" for a file of a type the program has no
// decoder for, else the decoder's own message (failure).
QString LoadFailureReason(const QString& path, std::uint32_t result, const QString& failure);

// The type of the picture whose file starts with head, by a fuller list of
// signatures than the loader's (a JPEG without JFIF, every TIFF byte order):
// the extension the program reads it by (".jpg"), or empty. For a picture
// that comes without a name (standard input).
QString PictureTypeOfContent(const QByteArray& head);
// The name of a kind of file the program does not read, known by its first
// bytes ("WebP", "PDF", "text"), or empty.
QString ForeignTypeOfContent(const QByteArray& head);

// Whether LoadImage reads the file with its JPEG loader (ReadJpeg into 24 bits):
// an existing file with a JPEG signature, or with none and a JPEG extension.
bool LoadsAsJpeg(const QString& path);

}  // namespace conversion
