// SPDX-License-Identifier: GPL-2.0-or-later
#include "conversion/AnimatedConversion.h"

#include "platform/PictureHolder.h"

namespace conversion {

AnimatedConversion::AnimatedConversion(QString path, ConversionSettings settings,
                                       engine::QOR_RANDOM_CLASS::Snapshot random, platform::Dialogs& dialogs)
    : path_(std::move(path)), settings_(std::move(settings)), random_(random), dialogs_(dialogs), engine_(dialogs) {}

AnimatedConversion::~AnimatedConversion() = default;

bool AnimatedConversion::Next(int& delayMs) {
    platform::PictureHolder first;
    platform::Bitmap frame;
    platform::Bitmap* picture = &frame;
    // After the last frame, or one that does not decode (a file cut short),
    // the first again.
    if (!frames_ || !frames_->More() || !frames_->Next(frame)) {
        frames_ = std::make_unique<PictureFrames>();
        if (frames_->Load(first, path_, true, dialogs_) != kLoaded) return false;
        picture = &first.GetBitmap();
    }
    engine_.Random.Restore(random_);
    ConversionSettings settings = settings_;
    if (!RunConversion(engine_, settings, CaptureBitmap(*picture)).Ok()) return false;
    delayMs = frames_->Delay();
    return true;
}

}  // namespace conversion
