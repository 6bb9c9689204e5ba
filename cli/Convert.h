// SPDX-License-Identifier: GPL-2.0-or-later
// One picture of a run of the tool: batch::ConvertSource, the batch job's one
// conversion of a source, with its outcome worded as lines for standard error
// and the text for standard output when there is no output file.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "batch/BatchJob.h"
#include "batch/ConvertSource.h"
#include "cli/ConsoleDialogs.h"
#include "cli/Options.h"
#include "conversion/JpegCapture.h"
#include "engine/ASCIIToText.h"

namespace cli {

// What every picture of a run shares; read-only while workers run.
struct Job {
    Settings Options;   // the command line (--info, --ansi), fitted to the terminal
    batch::BatchJob Batch;  // made from the options by MakePlan
    std::uint32_t Seed = 0;  // picture i draws its random colours from Seed + i
};

struct Item {
    QString Source;            // the path as given or found; a piped picture's file
    QString Given;             // the path as given ("-" for standard input)
    QString Shown;             // what messages call it (SourceName of Given)
    bool Placeholder = false;  // the built-in placeholder picture instead of a file
    QString OutputPath;        // empty: standard output
    // Set: the decoding of Source started at the program's start (a single
    // JPEG picture); it lives as long as the run.
    conversion::JpegCapture* EarlyCapture = nullptr;
};

// One line for standard error: what it concerns (a source, an output file)
// and what happened.
struct Said {
    QString Subject;
    QString Text;
};

struct ItemResult {
    bool Ok = true;
    QByteArray Stdout;     // the text, or the --info line
    QList<Said> Errors;    // one line each
    QList<Said> Notes;
    int Loops = -1;  // PlayFrames: the picture's loop count (-1 shown once, 0 for ever, n repeated n times)
};

// One per worker thread: its own engine, reset for every picture.
class PictureConverter {
public:
    explicit PictureConverter(const Job& job);

    // Converts item number index.
    ItemResult Convert(const Item& item, qsizetype index);

    // Converts every frame of item (number 0 of the run) and hands each one's
    // text for standard output to show, with the time it is shown in
    // milliseconds; show returns false to stop. Loops gives the picture's
    // loop count.
    ItemResult PlayFrames(const Item& item, const std::function<bool(const QByteArray& text, int delayMs)>& show);

private:
    void ConvertItem(const Item& item, ItemResult& result);
    void ToStandardOutput(const Item& item, ItemResult& result);
    // A failure of the item, about its source unless subject names another file.
    void Fail(const Item& item, ItemResult& result, const QString& what, const QString& subject = {});
    void FailAtLoad(const Item& item, ItemResult& result, const batch::SourceOutcome& outcome);
    void FailAtConversion(const Item& item, ItemResult& result, const batch::SourceOutcome& outcome,
                          conversion::OutputKind kind);
    void NoteDamage(const Item& item, ItemResult& result, const batch::SourceOutcome& outcome);
    // Runs body for one picture with the boxes and Qt's warnings collected and
    // every failure said as one line of the result.
    ItemResult Guarded(const Item& item, const std::function<void(ItemResult&)>& body);
    // The boxes the conversion showed, as notes of a success.
    void NotesOfBoxes(const Item& item, ItemResult& result);
    // The hooks of the run: the terminal's fit.
    batch::SourceHooks Hooks() const;

    const Job& job_;
    ConsoleDialogs dialogs_;
    QtMessageCapture* capture_ = nullptr;
    engine::CQOR_ASCIIToText engine_;
};

}  // namespace cli
