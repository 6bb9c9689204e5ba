// SPDX-License-Identifier: GPL-2.0-or-later
// AnimatedConversion: an animated picture's conversion, frame after frame,
// for a window that plays it. Each frame is read from the file as it is
// asked for (conversion::PictureFrames) and converted on the object's own
// engine with the settings of the first frame's conversion, from the random
// state that conversion started from, as batch::ConvertSource converts the
// frames it writes; after the last frame comes the first again. One frame is
// held at a time.
#pragma once

#include <QString>
#include <memory>

#include "conversion/ConversionSettings.h"
#include "conversion/LoadImage.h"
#include "engine/ASCIIToText.h"
#include "engine/QorRandom.h"
#include "platform/Dialogs.h"

namespace conversion {

class AnimatedConversion {
public:
    // path: the animated picture; settings: those the first frame was
    // converted with (its random colours fixed); random: the state of the
    // engine's random source before that conversion.
    AnimatedConversion(QString path, ConversionSettings settings, engine::QOR_RANDOM_CLASS::Snapshot random,
                       platform::Dialogs& dialogs);
    ~AnimatedConversion();

    // Converts the next frame (after the last, or one that no longer
    // decodes, the first); its picture is then the engine's (Result), shown
    // for delayMs. False when the file no longer gives its first frame or the
    // conversion fails: the animation cannot go on (the loader's messages
    // went to the dialogs). Throws platform::Error as the loader does
    // (frames beyond the limit, memory).
    bool Next(int& delayMs);
    const platform::Bitmap& Result() const { return *engine_.Picture; }

    const QString& Path() const { return path_; }
    const ConversionSettings& Settings() const { return settings_; }
    const engine::QOR_RANDOM_CLASS::Snapshot& Random() const { return random_; }

private:
    QString path_;
    ConversionSettings settings_;
    engine::QOR_RANDOM_CLASS::Snapshot random_;
    platform::Dialogs& dialogs_;
    engine::CQOR_ASCIIToText engine_;
    std::unique_ptr<PictureFrames> frames_;
};

}  // namespace conversion
