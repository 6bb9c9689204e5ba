// SPDX-License-Identifier: GPL-2.0-or-later
// One source picture of a batch job into its output file: the one function the
// batch window's run and glyphorizer-cli's workers both call.
//
//   source --CaptureFile/placeholder--> RunConversion (the job's settings)
//          --KeepGoing?--> output::Write in the job's format: text (locale's set,
//                          CR LF), rich text, a web page or a drawing from the
//                          engine's cells (Art), or the picture made by
//                          OutputPicture at the job's pixel format
//
// An animated source (conversion::PictureFrames) in the GIF format is written
// as an animated GIF, each frame converted as the first was, from the same
// state of the random source, and encoded as it is made; with the job's
// FramesFolder each frame is a file of its own; with the EachFrame hook each
// is handed over. Every other case uses the first frame.
//
// It shows no message of its own (the loader and the capture still report
// through the dialogs they are given) and returns what happened; each caller
// words the outcome: the window as its prompts, the tool as a line on
// standard error.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "batch/BatchJob.h"
#include "batch/SourceCapture.h"
#include "engine/EngineError.h"
#include "output/Formats.h"
#include "platform/Dialogs.h"

namespace conversion {
class JpegCapture;
}
namespace engine {
class CQOR_ASCIIToText;
struct TextArt;
}

namespace batch {

struct Source {
    QString Path;
    bool Placeholder = false;  // the built-in placeholder picture instead of a file
    // A JPEG decoding of Path already under way (the tool starts a single
    // picture while Qt starts), or null.
    conversion::JpegCapture* EarlyCapture = nullptr;
};

enum class SourceStep { None, Load, Capture, Convert, Write };

struct SourceOutcome {
    SourceStep FailedAt = SourceStep::None;
    std::uint32_t LoadError = 0;                     // Load: the loader's error number
    QString LoadFailure;                             // Load: the decoder's message, if it gave one
    engine::EngineError Error = engine::kSuccess;    // Capture, Convert: the engine's
    bool Stopped = false;  // KeepGoing said no after the conversion: nothing written
    QString Written;       // the file written; empty when nothing was
    // Write: why not (a file the system refused: the system's words alone); a
    // JPEG written after failed attempts: the encoder's last reason.
    QString Reason;
    // Write, when the system refused the file (no space, no permission, a
    // folder gone) or it is the source itself: the whole message, with the
    // system's reason, for a window to show before its own prompt.
    QString Refusal;
    bool OwnSource = false;  // Write: the output is the source file itself
    QString Unwritten;       // Write: the file that was not written (a frame's, with frames)
    output::JpegSaveResult Jpeg;  // a JPEG file: quality and failed attempts
    // An animated source: the frames converted, and why they ended before
    // the end of the file (empty when they did not; the frames that decoded
    // are written).
    int Frames = 1;
    QString Damage;
    int Loops = -1;  // the source's loop count: -1 shown once, 0 for ever, n repeated n times

    bool Ok() const { return FailedAt == SourceStep::None && !Stopped; }
};

struct SourceHooks {
    // Runs after the conversion, before anything is written (the window lets
    // pending events through there); false: stop, and write nothing.
    std::function<bool()> KeepGoing;
    // The quality of a JPEG file, asked for just before it is written (the
    // window's quality dialog); empty: the job's JpegQuality.
    std::function<int()> JpegQuality;
    // Runs after every failed JPEG attempt, with the lowered quality.
    std::function<void(int loweredQuality)> AfterJpegFailure;
    // The letters per row for the picture's size, asked before it is
    // captured (the command line tool fits a terminal); empty: the job's.
    ColumnsForSize Fit;
    output::JpegEncoder JpegWriter = output::DefaultJpegEncoder();
    // Set: every frame of the source is converted and handed over here in
    // turn, its result in the engine, with the time it is shown (in
    // milliseconds); nothing is written. False: stop (Stopped).
    std::function<bool(int delayMs)> EachFrame;
};

// Converts source on engine (reset by the conversion; its Random as the caller
// left it) with the job's settings and writes the result to output in the
// job's format. An empty output writes nothing: the result stays in the engine
// for the caller. An output that is the source file itself (links resolved) is
// a failed write: a batch never replaces its own source.
//
// platform::Error passes through from the loader and the renderer (a picture
// too large to create), and from a BMP, GIF or PNG file that cannot be written
// when job.PictureWriteErrorEndsRun.
SourceOutcome ConvertSource(engine::CQOR_ASCIIToText& engine, const BatchJob& job, const Source& source,
                            const QString& output, platform::Dialogs& dialogs, const SourceHooks& hooks = {});

// The result of a job's conversion as the writers take it: the engine's cells
// (Art after ConvertSource), a page's or a drawing's title (the source's file
// name) and the text's character set.
output::Result CellsResult(const engine::TextArt& cells, const BatchJob& job, const Source& source);

}  // namespace batch
