// SPDX-License-Identifier: GPL-2.0-or-later
// LivePreview: conversions of the settings as they change, on a worker thread
// with its own engine, so the window that asks never waits for one.
//
//   owner's thread                         worker thread
//   Request(settings, picture, seed) --->  stop the running conversion,
//     (returns the request's number)       take the newest request:
//                                          RunConversion (own engine, no boxes)
//   receive(result)  <-- posted back ----  text or picture, or the error
//     only for the newest request
//
// A new request sets the engine's stop flag, so a conversion the user has
// already changed ends at its next row; its result, and that of any request
// older than the newest, is dropped before it reaches the receiver. The
// picture is shared with the caller's holder (platform::Bitmap shares its
// pixels), never copied for a request.
//
// Random colours: one seed per preview session. "Randomize", "Random Canvas"
// and "Random Brush" draw from random sources seeded with it afresh for every
// request, in the Convert command's order (the font colour's red, green and
// blue, then the back colour's), so a change of any other setting keeps the
// colours.
//
// Widget-free: the owner is any thread with a Qt event loop (the main window's).
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "conversion/ConversionSettings.h"
#include "engine/TextArt.h"
#include "platform/Bitmap.h"

namespace conversion {

struct PreviewRequest {
    ConversionSettings Settings;
    platform::Bitmap Picture;  // the source picture, shared with its holder
    std::uint32_t Seed = 0;    // the preview session's random colours
};

struct PreviewResult {
    std::uint64_t Number = 0;     // the request it answers
    ConversionSettings Settings;  // as converted, the random colours drawn
    ConversionOutcome Outcome;
    // What went wrong besides the error number: the capture's message, or the
    // platform's (a picture too large to create, in which case Outcome.Error
    // is 0 and FailedAt is Convert).
    QString Message;
    QString Text;              // a text result, read up to its NUL
    platform::Bitmap Picture;  // a picture result, 32 bits per pixel
    engine::TextArt Cells;     // and the cells it was drawn from

    bool Ok() const { return Outcome.Ok() && Message.isEmpty(); }
};

class LivePreview {
public:
    // receive runs on the thread that made this object, for the newest request only.
    using Receiver = std::function<void(PreviewResult& result)>;
    explicit LivePreview(Receiver receive);
    // Stops the running conversion and waits for the worker to end (at its next row).
    ~LivePreview();
    LivePreview(const LivePreview&) = delete;
    LivePreview& operator=(const LivePreview&) = delete;

    // Replaces a request still waiting, stops the running conversion, and
    // returns the new request's number.
    std::uint64_t Request(PreviewRequest request);
    // Stops the running conversion and drops a waiting request: no result
    // comes for either.
    void Cancel();
    // A request has no answer yet.
    bool Busy() const { return answered_ < latest_; }

private:
    void Run();
    void Receive(PreviewResult& result);

    Receiver receive_;
    QObject context_;  // lives on the owner's thread: results are posted to it
    // The owner's thread only.
    std::uint64_t latest_ = 0;
    std::uint64_t answered_ = 0;
    // Shared with the worker.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<PreviewRequest> waiting_;
    std::uint64_t waitingNumber_ = 0;
    bool quit_ = false;
    std::atomic<bool> stop_{false};
    std::thread worker_;  // last: it starts once everything above exists
};

}  // namespace conversion
