// SPDX-License-Identifier: GPL-2.0-or-later
// The batch run without widgets: the sequence a click on "Convert!" starts,
// driven through hooks that the batch window answers with its controls.
//
//   start checks (source folder; output folder made, or the overwrite warning)
//   --> counting pass, list, listing pass        (batch/FileList.h)
//   --> natural sort, when the job asks          (batch/NaturalSort.h)
//   --> for every picture: ConvertSource          (batch/ConvertSource.h)
//       under MakeOutputFileName, a name this run already wrote numbered;
//       a failure asks Abort, Retry or Ignore
//   --> "Process complete." (or "Process partially completed." after a Stop)
//
// Every box goes through the Dialogs service. Pending events are let through
// (ProcessEvents) at fixed points, and Cancelled is asked at fixed points
// after them. platform::Error from a picture (a field that holds no number, a
// picture too large, a BMP, GIF or PNG file that cannot be written) passes
// through to the caller, which shows it and ends the run.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "batch/BatchJob.h"
#include "conversion/ConversionSettings.h"
#include "output/PictureSave.h"
#include "platform/Dialogs.h"

namespace engine {
class CQOR_ASCIIToText;
}

namespace batch {

struct SourceOutcome;

struct BatchHooks {
    std::function<void(const QString& text)> Status;
    // The status text back in the colour a run starts with, and its pulse
    // for every folder the walk enters (step: how far it moves).
    std::function<void()> ResetStatusColour;
    std::function<void(double step)> FolderEntered;
    // The progress bar at share (0 to 1) of its width; Starts: one pixel wide,
    // before the first picture.
    std::function<void(double share)> Progress;
    std::function<void()> ProgressStarts;
    // Lets pending events run; Cancelled: a Stop was confirmed.
    std::function<void()> ProcessEvents;
    std::function<bool()> Cancelled;
    // The conversion settings of the next picture, read afresh for each
    // (a field that holds no number throws platform::Error); empty: the job's.
    std::function<conversion::ConversionSettings()> ReadSettings;
    // The quality of the next JPEG file; ask: show the quality dialog first
    // (for the run's first JPEG, and again after Retry). Empty: the job's.
    std::function<int(bool ask)> JpegQuality;
    output::JpegEncoder JpegWriter = output::DefaultJpegEncoder();
    // The run has ended (not by an exception): called before its final
    // message, so the window is unlocked when the message shows.
    std::function<void()> Finished;
    // The run completed, or stopped after a picture: the output folder may
    // be opened (before the final message).
    std::function<void()> OpenOutputFolder;
};

class BatchRun {
public:
    BatchRun(platform::Dialogs& dialogs, engine::CQOR_ASCIIToText& engine) : dialogs_(dialogs), engine_(engine) {}

    // One run over the pictures of sourceFolder, with job.
    void Run(const BatchJob& job, const QString& sourceFolder, const BatchHooks& hooks);

    // The pictures of the last run, in the order converted; kept until the
    // next run replaces them.
    QStringList FileList;
    qsizetype MaxImages = 0;        // room in the list: the files counted, plus one
    std::int64_t FoundAtStart = 0;  // the files the counting pass found

private:
    enum class FileOutcome { Next, Retry, Abort, Stopped, StoppedAfterFile };
    bool StartChecks(const QString& sourceFolder);
    bool BuildList(const QString& sourceFolder);
    void SortList();
    FileOutcome ConvertFile(qsizetype index);
    FileOutcome Answer(const SourceOutcome& outcome, const QString& source, const QString& output);
    FileOutcome Prompt(const QString& text);
    void End(const QString& message);
    void ProcessEvents() const;
    bool Cancelled() const;

    platform::Dialogs& dialogs_;
    engine::CQOR_ASCIIToText& engine_;
    // One run's state.
    BatchJob job_;
    const BatchHooks* hooks_ = nullptr;
    bool askJpegQuality_ = true;
    WrittenNames written_;
};

}  // namespace batch
