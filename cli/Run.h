// SPDX-License-Identifier: GPL-2.0-or-later
// A whole run of the tool: the pictures to convert and where their results go
// (planned from the settings), then the conversion by worker threads, each
// with its own engine, with the results written in list order.
#pragma once

#include <QHash>
#include <QStringList>
#include <vector>

#include "cli/Convert.h"

namespace cli {

struct Plan {
    std::vector<Item> Items;
    // Inputs that gave no picture at all (an empty folder) and folders that
    // could not be read, each a line of its own.
    QList<Said> Failures;
    QString UsageError;    // set: the command line cannot be carried out
    QString RunError;      // set: nothing can be converted (the output folder cannot be made)
};

// Expands folders, decides between standard output, one file and an output
// folder (made here when missing), fills job from the settings and names
// every output file. Within the run no two pictures get one name: a name
// taken by an earlier picture gets a number (batch::WrittenNames). piped:
// inputs that came through a pipe ("-"), each with the file that holds it.
Plan MakePlan(const Settings& settings, batch::BatchJob& job, const QHash<QString, QString>& piped = {});

// Converts every item with jobs workers; writes texts and --info lines to
// standard output and failures to standard error, both in list order, with a
// progress bar on standard error when it is a terminal. Returns the number of
// pictures that failed.
qsizetype RunItems(const Job& job, const std::vector<Item>& items, int jobs);

// --play: the picture's frames on standard output, each at its time on one
// timeline from the start (a late frame is shown at once and the next ones
// keep their times, so the animation does not drift), the cursor put home
// before each and hidden until the end or Ctrl-C. Plays it job.Options.Loops
// times (0 for ever), else as the file says: once without a loop count, for
// ever for 0, n + 1 times for n. Returns 1 when it failed, else 0.
int PlayItem(const Job& job, const Item& item);

}  // namespace cli
