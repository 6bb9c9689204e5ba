// SPDX-License-Identifier: GPL-2.0-or-later
// glyphorizer-cli: the conversion engine for scripts, servers and terminals.
//
//   command line --ParseArguments--> Settings --AdaptToTerminal--> what the
//   terminal decides (fit, background, colours) --MakePlan--> pictures and
//   output names; a picture through a pipe ("-") is read whole first
//   Qt's threads for large pictures (StartPictureThreads)
//   a single JPEG picture: its decoding starts on a thread of its own
//   QGuiApplication (fonts; the offscreen platform without a display)
//   RunItems: every picture through batch::ConvertSource, results in list order
//
// Setting up Qt's platform and fonts takes about as long as decoding a large
// photo, so the two overlap; nothing else is started before the options are
// parsed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QThread>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>

#include "conversion/JpegCapture.h"
#include "cli/Messages.h"
#include "cli/Run.h"
#include "cli/Terminal.h"
#include "conversion/NamedColors.h"
#include "conversion/PipedPicture.h"
#include "conversion/ConversionSettings.h"
#include "conversion/LoadImage.h"
#include "platform/BuildInfo.h"
#include "platform/PictureThreads.h"

namespace {

using cli::Complain;

int UsageError(const QString& message) {
    Complain(QString(), message);
    return 2;
}

// --version, with the licence's lines as GNU tools give them.
QByteArray VersionText() {
    return QByteArrayLiteral("glyphorizer-cli ") + platform::kVersion +
           "\n"
           "Copyright (C) 2025-2026 The Glyphorizer developers.\n"
           "License GPLv2+: GNU GPL version 2 or later <https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

// What a run that wrote only to standard output ends with.
int Finished(int status) { return cli::FinishStandardOutput() ? status : 1; }

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    cli::GuardStandardStreams();
    // Fonts need a GUI application; without a display it runs offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    cli::ParseResult parsed = cli::ParseArguments(arguments);
    if (!parsed.Error.isEmpty()) return UsageError(parsed.Error);
    if (parsed.Values.Help) {
        cli::WriteStandardOutput(cli::HelpText().toLocal8Bit());
        return Finished(0);
    }
    if (parsed.Values.Version) {
        cli::WriteStandardOutput(VersionText());
        return Finished(0);
    }
    if (parsed.Values.ListColors) {
        for (const colour::NamedColor& c : colour::kNamedColors)
            cli::WriteStandardOutput(QByteArray(c.Name) + '\n');
        return Finished(0);
    }
    cli::AdaptToTerminal(parsed.Values, cli::Surroundings::Read());
    const cli::Settings& settings = parsed.Values;

    // A picture through a pipe is read whole before anything else.
    std::optional<conversion::PipedPicture> piped;
    QHash<QString, QString> pipedInputs;
    for (const QString& input : settings.Inputs) {
        const bool standardInput = input == QLatin1String("-");
        struct stat info {};
        if (!standardInput && (::stat(QFile::encodeName(input).constData(), &info) != 0 || !S_ISFIFO(info.st_mode)))
            continue;
        if (piped) return UsageError(QStringLiteral("%1: only one picture can come through a pipe").arg(input));
        if (standardInput && cli::StandardInputIsTerminal())
            return UsageError(QStringLiteral("-: standard input is a terminal; send a picture into it "
                                             "(glyphorizer-cli - < photo.jpg)"));
        const int fd = standardInput ? STDIN_FILENO : ::open(QFile::encodeName(input).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            Complain(cli::SourceName(input), cli::SystemReason(errno));
            return 1;
        }
        piped.emplace();
        const bool read = piped->Read(fd);
        if (!standardInput) ::close(fd);
        if (!read) {
            Complain(cli::SourceName(input), piped->Reason());
            return 1;
        }
        pipedInputs.insert(input, piped->Path());
    }

    cli::InstallQtMessageFilter();
    cli::Job job;
    job.Options = settings;
    cli::Plan plan = cli::MakePlan(settings, job.Batch, pipedInputs);
    if (!plan.UsageError.isEmpty()) return UsageError(plan.UsageError);
    if (!plan.RunError.isEmpty()) {
        Complain(QString(), plan.RunError);
        return 1;
    }

    // Qt's threads for large pictures, before any picture is converted or
    // drawn, and before a thread of ours takes what the system gives.
    QString reason;
    if (platform::StartPictureThreads(reason) == 0) {
        Complain(QString(), QStringLiteral("cannot start a thread: %1").arg(reason));
        return 1;
    }

    // A single JPEG picture decodes while Qt starts.
    std::unique_ptr<conversion::JpegCapture> early;
    if (plan.Items.size() == 1 && !plan.Items.front().Placeholder &&
        conversion::LoadsAsJpeg(plan.Items.front().Source)) {
        cli::Item& item = plan.Items.front();
        early = std::make_unique<conversion::JpegCapture>(QFile::encodeName(item.Source).toStdString(),
                                                          conversion::LayoutFor(settings.Conversion), true);
        item.EarlyCapture = early.get();
    }
    QGuiApplication app(argc, argv);
    if (settings.OrderByInk) {
        cli::ConsoleDialogs dialogs;
        engine::CQOR_ASCIIToText engine(dialogs);
        const engine::InkOrdering ordered = conversion::OrderByInk(engine, settings.Conversion);
        job.Batch.Conversion.CharSet = ordered.CharSet;
        if (!ordered.NoGlyph.isEmpty())
            Complain(QString(), QStringLiteral("note: the font has no glyph of its own for \"%1\"").arg(ordered.NoGlyph));
    }
    cli::FitHeightRatio(settings, job.Batch.Conversion, settings.FitCellAspect);

    for (const cli::Said& failure : plan.Failures) Complain(failure.Subject, failure.Text);
    job.Seed = settings.Seed ? *settings.Seed : static_cast<std::uint32_t>(std::time(nullptr));
    const int jobs = settings.Jobs > 0 ? settings.Jobs : QThread::idealThreadCount();
    if (settings.Play) return Finished(cli::PlayItem(job, plan.Items.front()));
    const qsizetype failed = cli::RunItems(job, plan.Items, jobs);
    // Every file is written and closed; taking Qt, the fonts and the buffers
    // apart again would only add to the run's time.
    const int status = Finished(failed > 0 || !plan.Failures.isEmpty() ? 1 : 0);
    piped.reset();
    std::fflush(stderr);
    std::_Exit(status);
}
