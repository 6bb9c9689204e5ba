// glyphorizer-cli: the conversion engine for scripts, servers and terminals.
#include <QGuiApplication>
#include <QThread>
#include <clocale>
#include <cstdio>
#include <ctime>

#include "cli/Run.h"

namespace {

int UsageError(const QString& message) {
    std::fprintf(stderr, "glyphorizer-cli: %s\n", message.toLocal8Bit().constData());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // Fonts need a GUI application; without a display it runs offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const cli::ParseResult parsed = cli::ParseArguments(arguments);
    if (!parsed.Error.isEmpty()) return UsageError(parsed.Error);
    const cli::Settings& settings = parsed.Values;
    if (settings.Help) {
        std::fputs(cli::HelpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (settings.Version) {
        std::printf("glyphorizer-cli %s\n", GLYPH_VERSION);
        return 0;
    }

    cli::InstallQtMessageFilter();
    QGuiApplication app(argc, argv);

    cli::Job job;
    job.Options = settings;
    const cli::Plan plan = cli::MakePlan(settings, job.Format);
    if (!plan.UsageError.isEmpty()) return UsageError(plan.UsageError);
    if (!plan.RunError.isEmpty()) {
        std::fprintf(stderr, "glyphorizer-cli: %s\n", plan.RunError.toLocal8Bit().constData());
        return 1;
    }
    for (const QString& failure : plan.Failures) std::fprintf(stderr, "%s\n", failure.toLocal8Bit().constData());

    job.Seed = settings.Seed ? *settings.Seed : static_cast<std::uint32_t>(std::time(nullptr));
    const int jobs = settings.Jobs > 0 ? settings.Jobs : QThread::idealThreadCount();
    const qsizetype failed = cli::RunItems(job, plan.Items, jobs);
    return failed > 0 || !plan.Failures.isEmpty() ? 1 : 0;
}
