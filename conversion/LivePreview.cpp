// SPDX-License-Identifier: GPL-2.0-or-later
#include "conversion/LivePreview.h"

#include <exception>
#include <memory>
#include <system_error>

#include "engine/ASCIIToText.h"
#include "engine/QorRandom.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"

namespace conversion {

namespace {

// The worker's engine shows no box: it keeps the capture's message for the result.
class KeptMessage : public platform::SilentDialogs {
public:
    // Each call overwrites the text, so the last message of a conversion is the one kept.
    platform::Answer Message(platform::MessageKind, const QString& text, platform::Buttons) override {
        Text = text;
        return platform::Answer::Ok;
    }
    QString Text;
};

PreviewResult Convert(engine::CQOR_ASCIIToText& engine, KeptMessage& dialogs, const PreviewRequest& request) {
    PreviewResult result;
    result.Settings = request.Settings;
    dialogs.Text.clear();
    // The same colours for every request of the session: the fields' colours
    // as the Convert command would draw them, and the cells' brushes.
    engine::QOR_RANDOM_CLASS colours;
    colours.Seed(request.Seed);
    // A separate source for the engine keeps its draws from shifting the field colours: with seed
    // 7, the fields draw from 7 and the engine from 8.
    engine.Random.Seed(request.Seed + 1);
    const auto draw = [&colours](ColourSetting& colour) {
        colour.Red = static_cast<int>(colours.Next(256));
        colour.Green = static_cast<int>(colours.Next(256));
        colour.Blue = static_cast<int>(colours.Next(256));
    };
    const RandomColourHooks random{draw, draw};
    platform::Bitmap picture = request.Picture;  // shares the pixels: the capture only reads them
    try {
        // The hooks write into result.Settings, so the result carries the drawn colours while the
        // request keeps its own.
        result.Outcome = RunConversion(engine, result.Settings, CaptureBitmap(picture), random);
        if (result.Outcome.Ok()) {
            if (result.Settings.Output == OutputKind::Text) result.Text = engine.TextString();
            else {
                // Moved out before ReleaseAll below, which empties the engine for the next
                // request.
                result.Picture = std::move(*engine.Picture);
                result.Cells = std::move(engine.Art);
            }
        }
        if (result.Outcome.FailedAt == ConversionStep::Capture) result.Message = dialogs.Text;
    } catch (const platform::Error& e) {
        // The exception skipped the assignment to Outcome, so Error is still 0; the message is
        // what makes the result's Ok() false.
        result.Outcome.FailedAt = ConversionStep::Convert;
        result.Message = e.Message();
    } catch (const std::exception& e) {
        result.Outcome.FailedAt = ConversionStep::Convert;
        result.Message = QString::fromLocal8Bit(e.what());
    }
    // Nothing is kept between requests: the next one starts from a Reset anyway.
    engine.ReleaseAll();
    return result;
}

}  // namespace

LivePreview::LivePreview(Receiver receive) : receive_(std::move(receive)) {
    try {
        worker_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No thread to be had: every request is converted as it is made.
    }
}

LivePreview::~LivePreview() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
        waiting_.reset();
        stop_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
}

std::uint64_t LivePreview::Request(PreviewRequest request) {
    if (!worker_.joinable()) {
        // The answer still comes through the event loop, as from the worker.
        KeptMessage dialogs;
        engine::CQOR_ASCIIToText engine(dialogs);
        auto result = std::make_shared<PreviewResult>(Convert(engine, dialogs, request));
        result->Number = ++latest_;
        QMetaObject::invokeMethod(&context_, [this, result] { Receive(*result); }, Qt::QueuedConnection);
        return latest_;
    }
    {
        const std::lock_guard lock(mutex_);
        waiting_ = std::move(request);
        waitingNumber_ = ++latest_;
        stop_ = true;
    }
    wake_.notify_one();
    return latest_;
}

void LivePreview::Cancel() {
    {
        const std::lock_guard lock(mutex_);
        waiting_.reset();
        stop_ = true;
    }
    // Marks the newest number as answered, so a result already posted is dropped too: with latest_
    // at 5, a queued result 5 fails the test in Receive.
    answered_ = latest_;
}

void LivePreview::Receive(PreviewResult& result) {
    if (result.Number != latest_ || answered_ == latest_) return;  // changed or cancelled since
    // Updated before the call, so the receiver sees Busy() as false and may make a new request
    // from inside it.
    answered_ = latest_;
    receive_(result);
}

void LivePreview::Run() {
    KeptMessage dialogs;
    engine::CQOR_ASCIIToText engine(dialogs);
    engine.StopFlag = &stop_;
    engine.ReleaseAll();  // buffers come with the first request
    for (;;) {
        PreviewRequest request;
        std::uint64_t number = 0;
        {
            std::unique_lock lock(mutex_);
            // The predicate also catches a request or quit set before the wait began, whose
            // notification would otherwise be lost.
            wake_.wait(lock, [this] { return quit_ || waiting_.has_value(); });
            if (quit_) return;
            request = std::move(*waiting_);
            waiting_.reset();
            number = waitingNumber_;
            // Cleared while the lock that took the request is still held. A later Request sets it
            // again and stops this conversion; clearing it after unlocking could wipe out that
            // newer stop.
            stop_ = false;
        }
        auto result = std::make_shared<PreviewResult>(Convert(engine, dialogs, request));
        result->Number = number;
        // Queued to context_, so Receive runs on the owner's thread, and latest_ and answered_
        // need no lock. The shared pointer keeps the result alive until then.
        QMetaObject::invokeMethod(&context_, [this, result] { Receive(*result); }, Qt::QueuedConnection);
    }
}

}  // namespace conversion
