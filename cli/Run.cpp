// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/Run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

#include "batch/FileList.h"
#include "batch/NaturalSort.h"
#include "batch/OutputNames.h"
#include "cli/Messages.h"
#include "cli/Terminal.h"
#include "conversion/NamedColors.h"
#include "platform/Cores.h"

namespace cli {

namespace {

// The format of an output file by its extension; none is text.
std::optional<OutputFormat> FormatOfExtension(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty()) return OutputFormat::Txt;
    return output::FormatNamed(suffix);
}

void WriteError(const QByteArray& line) { std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr); }


// The progress bar: one line on standard error, redrawn in place.
class Progress {
public:
    // total must not be zero when the bar is shown, because Draw divides by it.
    Progress(qsizetype total, bool shown) : total_(total), shown_(shown) {}
    void Draw(qsizetype done) {
        if (!shown_) return;
        constexpr int kWidth = 30;
        // Rounds down, so the bar is full only when done equals total: 5 of 8 gives 150 / 8 = 18
        // marks and 12 spaces.
        const int filled = static_cast<int>(done * kWidth / total_);
        std::fprintf(stderr, "\r[%s%s] %lld/%lld", QByteArray(filled, '#').constData(),
                     QByteArray(kWidth - filled, ' ').constData(), static_cast<long long>(done),
                     static_cast<long long>(total_));
        std::fflush(stderr);
    }
    void Clear() {
        if (!shown_) return;
        // Returns to the start of the line and erases to its end, so that the next message starts
        // on an empty line.
        std::fputs("\r\x1b[K", stderr);
    }

private:
    qsizetype total_;
    bool shown_;
};

}  // namespace

Plan MakePlan(const Settings& s, batch::BatchJob& job, const QHash<QString, QString>& piped) {
    Plan plan;
    OutputFormat format = OutputFormat::Txt;
    struct Source {
        QString Path;   // the file read
        QString Given;  // as the command line or the folder walk gave it
        bool Placeholder;
    };
    std::vector<Source> sources;
    bool folderInput = false;
    if (s.Inputs.isEmpty()) {
        if (!s.Placeholder) {
            plan.UsageError = QStringLiteral("no PICTURE or FOLDER given; see --help");
            return plan;
        }
        sources.push_back({QStringLiteral("placeholder.bmp"), QStringLiteral("placeholder.bmp"), true});
    }
    for (const QString& input : s.Inputs) folderInput = folderInput || (!piped.contains(input) && QFileInfo(input).isDir());

    // "-o -": standard output, for any format.
    const bool toStandardOutput = s.Output && *s.Output == QLatin1String("-");
    // One picture goes to a file, several or a folder into an output folder.
    const bool outputIsFolder =
        s.Output && !toStandardOutput &&
        (folderInput || s.Inputs.size() > 1 || QFileInfo(*s.Output).isDir() || s.Output->endsWith(QLatin1Char('/')));
    if (s.Format) format = *s.Format;
    else if (s.Output && !outputIsFolder && !toStandardOutput) {
        const std::optional<OutputFormat> f = FormatOfExtension(*s.Output);
        if (!f) {
            plan.UsageError = QStringLiteral("-o/--output: the format of '%1' is not known by its extension; "
                                             "give -f %2")
                                  .arg(*s.Output, output::FormatNames());
            return plan;
        }
        format = *f;
    } else
        format = OutputFormat::Txt;

    const bool picture = output::KindOf(format) == output::Kind::Picture;
    if (!s.Output && !s.FramesFolder && picture) {
        plan.UsageError = QStringLiteral("-f/--format %1: pictures need -o/--output, a file, a folder or - for "
                                         "standard output")
                              .arg(output::Extension(format).mid(1));
        return plan;
    }
    if (toStandardOutput && picture) {
        if (StandardOutputIsTerminal()) {
            plan.UsageError = QStringLiteral("-o -: a %1 picture is not shown on a terminal; send standard output "
                                             "to a file or a program (-o - > art%2, -o - | display)")
                                  .arg(output::Extension(format).mid(1).toUpper(), output::Extension(format));
            return plan;
        }
        if (folderInput || s.Inputs.size() > 1) {
            plan.UsageError = QStringLiteral("-o -: standard output takes one picture; several pictures or a folder "
                                             "need an output folder");
            return plan;
        }
        if (s.Info) {
            plan.UsageError = QStringLiteral("--info: its lines would go into the picture on standard output; leave "
                                             "out one of them");
            return plan;
        }
    }
    if (s.Ansi && format == OutputFormat::Rtf) {
        plan.UsageError = QStringLiteral("--ansi: rich text has colours of its own; leave out one of them");
        return plan;
    }
    if (s.Ansi && output::KindOf(format) == output::Kind::Document) {
        plan.UsageError = QStringLiteral("--ansi: a web page or a drawing has colours of its own; leave out one of "
                                         "them");
        return plan;
    }
    if (s.Gave("color-depth") && !s.Ansi) {
        plan.UsageError = QStringLiteral("--color-depth: the depth is that of --ansi's colours; give --ansi too");
        return plan;
    }
    if (s.Output && !toStandardOutput && s.Ansi) {
        plan.UsageError = QStringLiteral("--ansi: the colours go to standard output only; leave out -o/--output");
        return plan;
    }
    const auto usage = [&plan](const QString& message) {
        plan.UsageError = message;
        return plan;
    };
    if (s.FramesFolder && s.Output)
        return usage(QStringLiteral("--frames: the frames go into their folder; leave out -o/--output"));
    if (s.FramesFolder && s.Ansi)
        return usage(QStringLiteral("--ansi: the colours go to standard output only; leave out --frames"));
    if (s.Play && s.FramesFolder)
        return usage(QStringLiteral("--play: it plays on standard output; leave out --frames"));
    if (s.Play && (s.Output || output::KindOf(format) != output::Kind::Text))
        return usage(QStringLiteral("--play: it plays text on standard output; leave out -o/--output and -f/--format"));
    if (s.Play && (s.Inputs.size() + (s.Placeholder && s.Inputs.isEmpty() ? 1 : 0) != 1 || folderInput))
        return usage(QStringLiteral("--play: it plays one picture; give one PICTURE"));
    if (s.Play && s.Info) return usage(QStringLiteral("--play: it plays the text; leave out --info"));
    if (s.Loops && !s.Play) return usage(QStringLiteral("--loops: it counts the plays of --play; give --play too"));
    if (s.FramesFolder) {
        const QFileInfo out(*s.FramesFolder);
        if (out.exists() && !out.isDir())
            return usage(QStringLiteral("--frames: '%1' is a file; the frames need a folder").arg(*s.FramesFolder));
        if (!out.exists() && !QDir().mkpath(*s.FramesFolder)) {
            plan.RunError = QStringLiteral("ERROR: Unable to create destination folder %1. Please make sure that "
                                           "you have access rights.")
                                .arg(*s.FramesFolder);
            return plan;
        }
        job.FramesFolder = *s.FramesFolder;
        if (!job.FramesFolder.endsWith(QLatin1Char('/'))) job.FramesFolder += QLatin1Char('/');
    }
    QString folder;
    if (outputIsFolder) {
        const QFileInfo out(*s.Output);
        if (out.exists() && !out.isDir()) {
            plan.UsageError = QStringLiteral("-o/--output: '%1' is a file; several pictures or a folder need an "
                                             "output folder")
                                  .arg(*s.Output);
            return plan;
        }
        if (!out.exists() && !QDir().mkpath(*s.Output)) {
            plan.RunError = QStringLiteral("ERROR: Unable to create destination folder %1. Please make sure that "
                                           "you have access rights.")
                                .arg(*s.Output);
            return plan;
        }
        folder = *s.Output;
        if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    }

    job.Conversion = s.Conversion;
    // The terminal shows each cell in its source colour, with the cells'
    // own backgrounds where the back colour gives them.
    job.ColourCells = s.Ansi;
    if (s.Ansi && !conversion::TwoColours(s.Conversion)) job.Conversion.FontColour.Choice = colour::kMapToSource;
    job.Masks = s.Masks;
    job.Sort = s.Sort;
    job.SubFolders = s.SubFolders;
    job.OutputFolder = folder;
    job.Format = format;
    job.PixelFormat = s.PixelFormat;
    job.Name = s.Name;
    job.Prefix = s.Prefix;
    job.JpegQuality = s.Quality;
    job.PictureWriteErrorEndsRun = false;  // one picture that cannot be written is reported, the rest go on

    for (const QString& input : s.Inputs) {
        if (const auto p = piped.constFind(input); p != piped.cend()) {
            sources.push_back({*p, input, false});
            continue;
        }
        if (!QFileInfo(input).isDir()) {
            sources.push_back({input, input, false});
            continue;
        }
        // A folder that cannot be read is named with the system's reason;
        // a readable one without pictures gets the batch run's words.
        bool topUnreadable = false;
        QStringList found = batch::CollectPictures(input, job.Masks, job.SubFolders,
                                                   [&](const QString& folder, int error) {
                                                       topUnreadable = topUnreadable || folder == input;
                                                       plan.Failures.push_back({folder, SystemReason(error)});
                                                   });
        if (found.isEmpty() && !topUnreadable) {
            plan.Failures.push_back(
                {input, QStringLiteral("ERROR: No valid image files were found in source folder.")});
            continue;
        }
        if (job.Sort) batch::SortNatural(found);
        for (const QString& path : found) sources.push_back({path, path, false});
    }

    const qsizetype count = static_cast<qsizetype>(sources.size());
    // --force: the one picture's result may take its place.
    job.MayReplaceSource = s.Force && count == 1 && !outputIsFolder;
    batch::WrittenNames names;
    for (qsizetype i = 0; i < count; ++i) {
        const Source& source = sources[static_cast<size_t>(i)];
        Item item;
        item.Placeholder = source.Placeholder;
        item.Source = item.Placeholder ? QString() : source.Path;
        item.Given = item.Placeholder ? QString() : source.Given;
        item.Shown = SourceName(item.Given, item.Placeholder);
        if (s.FramesFolder) {
            // Each picture's frames are named after a name of its own there,
            // so two pictures of one name do not write over each other's.
            const QString named = item.Placeholder ? QStringLiteral("placeholder")
                                  : source.Given == QLatin1String("-") ? QStringLiteral("stdin")
                                                                       : QFileInfo(source.Given).completeBaseName();
            item.OutputPath = names.Unused(job.FramesFolder + named + output::Extension(job.Format));
            names.Record(item.OutputPath);
        } else if (outputIsFolder) {
            // A piped picture is named for standard input, not for its temporary file.
            const QString named = source.Given == QLatin1String("-") ? QStringLiteral("stdin") : source.Given;
            item.OutputPath = names.Unused(job.OutputPath(named, i, count));
            names.Record(item.OutputPath);
        } else if (toStandardOutput && picture) {
            item.OutputPath = QStringLiteral("/dev/stdout");
        } else if (s.Output && !toStandardOutput) {
            item.OutputPath = *s.Output;
        }
        plan.Items.push_back(item);
    }
    return plan;
}

qsizetype RunItems(const Job& job, const std::vector<Item>& items, int jobs) {
    const qsizetype n = static_cast<qsizetype>(items.size());
    if (n == 0) return 0;

    std::mutex mutex;
    std::vector<std::optional<ItemResult>> results(static_cast<size_t>(n));
    std::vector<bool> finished(static_cast<size_t>(n), false);
    qsizetype nextToWrite = 0, done = 0, failed = 0;
    std::atomic<qsizetype> nextItem{0};
    Progress progress(n, n > 1 && isatty(fileno(stderr)));
    progress.Draw(0);

    const auto worker = [&]() {
        PictureConverter converter(job);
        for (;;) {
            const qsizetype i = nextItem.fetch_add(1);
            if (i >= n) break;
            ItemResult r = converter.Convert(items[static_cast<size_t>(i)], i);

            std::lock_guard lock(mutex);
            results[static_cast<size_t>(i)] = std::move(r);
            finished[static_cast<size_t>(i)] = true;
            ++done;
            // Everything finished in an unbroken run from the front is written
            // now, the progress bar out of the way while it is.
            bool cleared = false;
            while (nextToWrite < n && finished[static_cast<size_t>(nextToWrite)]) {
                ItemResult& w = *results[static_cast<size_t>(nextToWrite)];
                if (!cleared && (!w.Stdout.isEmpty() || !w.Errors.isEmpty() || !w.Notes.isEmpty())) {
                    progress.Clear();
                    cleared = true;
                }
                WriteStandardOutput(w.Stdout);
                for (const Said& e : w.Errors) WriteError(MessageLine(e.Subject, e.Text));
                for (const Said& note : w.Notes)
                    WriteError(MessageLine(note.Subject, QStringLiteral("note: ") + note.Text));
                if (!w.Ok) ++failed;
                results[static_cast<size_t>(nextToWrite)].reset();
                ++nextToWrite;
            }
            FlushStandardOutput();
            progress.Draw(done);
        }
    };

    // Where fewer threads start than asked for, the workers there are (this
    // thread among them) take every picture.
    platform::RunOnCores(static_cast<std::size_t>(std::min<qsizetype>(std::max(jobs, 1), n)), worker);
    progress.Clear();
    FlushStandardOutput();
    return failed;
}

namespace {

constexpr char kShowCursor[] = "\x1b[0m\x1b[?25h";

// What SIGINT and SIGTERM did before playing (a piped picture's file is
// removed there), for the end by that signal.
using SignalHandler = void (*)(int);
SignalHandler beforeInterrupt = SIG_DFL, beforeTerminate = SIG_DFL;

// Ctrl-C (or a kill) while playing: the cursor and colours back, then the
// end by that signal as it was before.
extern "C" void RestoreTerminal(int signal) {
    const ssize_t written = write(STDOUT_FILENO, kShowCursor, sizeof kShowCursor - 1);
    (void)written;
    std::signal(signal, signal == SIGINT ? beforeInterrupt : beforeTerminate);
    std::raise(signal);
}

}  // namespace

int PlayItem(const Job& job, const Item& item) {
    using Clock = std::chrono::steady_clock;
    PictureConverter converter(job);
    const auto before = [](SignalHandler h) { return h == SIG_ERR || h == nullptr ? SIG_DFL : h; };
    beforeInterrupt = before(std::signal(SIGINT, RestoreTerminal));
    beforeTerminate = before(std::signal(SIGTERM, RestoreTerminal));
    bool written = WriteStandardOutput("\x1b[?25l\x1b[2J");
    Clock::time_point due = Clock::now();
    ItemResult result;
    Item played = item;
    for (int play = 0;; ++play) {
        result = converter.PlayFrames(played, [&](const QByteArray& text, int delayMs) {
            std::this_thread::sleep_until(due);
            written = WriteStandardOutput("\x1b[H") && WriteStandardOutput(text) && FlushStandardOutput();
            due += std::chrono::milliseconds(delayMs);
            return written;
        });
        if (!result.Ok || !written) break;
        played.EarlyCapture = nullptr;  // a decoding started early serves the first play only
        // The file's loop count repeats the animation after its first play.
        const int plays = job.Options.Loops ? *job.Options.Loops
                          : result.Loops < 0 ? 1
                          : result.Loops == 0 ? 0
                                              : result.Loops + 1;
        if (plays != 0 && play + 1 >= plays) break;
    }
    std::this_thread::sleep_until(due);
    WriteStandardOutput(kShowCursor);
    FlushStandardOutput();
    std::signal(SIGINT, beforeInterrupt);
    std::signal(SIGTERM, beforeTerminate);
    for (const Said& e : result.Errors) WriteError(MessageLine(e.Subject, e.Text));
    for (const Said& note : result.Notes) WriteError(MessageLine(note.Subject, QStringLiteral("note: ") + note.Text));
    return result.Ok ? 0 : 1;
}

}  // namespace cli
