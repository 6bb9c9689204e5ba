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
#include "cli/ConsoleDialogs.h"
#include "cli/Options.h"
#include "conversion/JpegCapture.h"
#include "engine/ASCIIToText.h"

namespace cli {

// What every picture of a run shares; read-only while workers run.
struct Job {
    Settings Options;   // the command line (--info, --ansi)
    batch::BatchJob Batch;  // made from the options by MakePlan
    std::uint32_t Seed = 0;  // picture i draws its random colours from Seed + i
};

struct Item {
    QString Source;            // the path as given or found
    bool Placeholder = false;  // the built-in placeholder picture instead of a file
    QString OutputPath;        // empty: standard output
    // Set: the decoding of Source started at the program's start (a single
    // JPEG picture); it lives as long as the run.
    conversion::JpegCapture* EarlyCapture = nullptr;
};

struct ItemResult {
    bool Ok = true;
    QByteArray Stdout;   // the text, or the --info line
    QStringList Errors;  // one line each, without the program's name
    QStringList Notes;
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
    void Fail(ItemResult& result, const QString& what);

    const Job& job_;
    ConsoleDialogs dialogs_;
    QtMessageCapture* capture_ = nullptr;
    engine::CQOR_ASCIIToText engine_;
};

}  // namespace cli
