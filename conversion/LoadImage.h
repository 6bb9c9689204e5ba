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
#include <memory>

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

// A picture file's frames as the loader reads them. Every picture is a
// sequence of frames: most hold one; an animated GIF holds several, composed
// as browsers show them (platform/picture_io/GifFrames.h) and read from the
// file as they are asked for, so a long animation is never held whole.
class PictureFrames {
public:
    PictureFrames();
    ~PictureFrames();
    PictureFrames(const PictureFrames&) = delete;
    PictureFrames& operator=(const PictureFrames&) = delete;

    // LoadImage: the first frame into target, with its messages and results.
    std::uint32_t Load(platform::PictureHolder& target, const QString& path, bool showMessages,
                       platform::Dialogs& dialogs, QString* failure = nullptr);

    // Whether another frame follows the last one given.
    bool More() const;
    // The next frame into frame, on white at the pixel format of the first;
    // false when it could not be decoded, which ends the frames (Damage()
    // says why). Throws platform::Error when the frames together exceed the
    // size of the largest picture, or memory runs out.
    bool Next(platform::Bitmap& frame);

    // The delay after the frame last given, in milliseconds (100 for a picture of one frame).
    int Delay() const { return delay_; }
    // The loop count: -1 shown once (no loop count in the file), 0 for ever, n repeated n times.
    int Loops() const;
    // The frames given so far.
    int Count() const { return count_; }
    // Why the frames ended before the end of the file; empty when they did not.
    QString Damage() const;

    class Animation;  // the decoder of a file of several frames

private:
    std::unique_ptr<Animation> animation_;
    int delay_ = 100;
    int count_ = 0;
};

// Whether LoadImage reads the file with its JPEG loader (ReadJpeg into 24 bits):
// an existing file with a JPEG signature, or with none and a JPEG extension.
bool LoadsAsJpeg(const QString& path);

}  // namespace conversion
