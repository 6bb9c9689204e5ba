// glyphorizer-cli's main part, with Qt: loaded by the small front program
// (Launcher.cpp), which may have started decoding the picture already.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <malloc.h>
#include <unistd.h>

#include "conversion/LoadImage.h"
#include "cli/JpegCapture.h"
#include "cli/Run.h"

namespace {

// A large picture needs hundreds of megabytes of fresh memory, which the
// kernel hands out several times faster in huge pages. glibc's allocator asks
// for them only when told so at start-up (its glibc.malloc.hugetlb setting),
// so for a large picture file the tool starts itself once more with that
// setting. (The pictures of a folder reuse the memory of the one before.)
// Nothing changes when that is not possible.
void RestartWithHugePages(const cli::Settings& settings, char** argv) {
    constexpr qint64 kLargeFile = 1 << 20;
    bool large = false;
    for (const QString& input : settings.Inputs) {
        const QFileInfo info(input);
        large = large || (info.isFile() && info.size() >= kLargeFile);
    }
    if (!large) return;
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables != nullptr && std::strstr(tunables, "glibc.malloc.hugetlb") != nullptr) return;
    std::string value = tunables != nullptr && *tunables != 0 ? std::string(tunables) + ":" : std::string();
    value += "glibc.malloc.hugetlb=1";
    if (setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0) return;
    execv("/proc/self/exe", argv);
    // Still here: go on with the memory as it is.
    if (tunables != nullptr) setenv("GLIBC_TUNABLES", tunables, 1);
    else unsetenv("GLIBC_TUNABLES");
}

int UsageError(const QString& message) {
    std::fprintf(stderr, "glyphorizer-cli: %s\n", message.toLocal8Bit().constData());
    return 2;
}

}  // namespace

// argc as QGuiApplication wants it; early: the decoding the front started, or null.
extern "C" __attribute__((visibility("default"))) int GlyphorizerCliMain(int* argcPointer, char** argv,
                                                                         cli::JpegCapture* early) {
    int& argc = *argcPointer;
    // Every picture of a folder needs buffers of about the same sizes: keep
    // freed memory in the process for the next one instead of handing it back
    // and having the kernel clear fresh pages again.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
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
    // The front's guess holds when the options name that one picture and the
    // same letters per row, the loader reads it as JPEG and the early decoding
    // takes it. Such a picture needs little fresh memory, so no restart for
    // huge pages.
    int width = 0, height = 0;
    if (early != nullptr && !(settings.Inputs.size() == 1 &&
                              QFile::encodeName(settings.Inputs.front()).toStdString() == early->Path() &&
                              early->Columns() == static_cast<std::uint32_t>(settings.Conversion.LettersPerRow) &&
                              conversion::LoadsAsJpeg(settings.Inputs.front()) && early->Size(width, height))) {
        early->Cancel();
        early = nullptr;
    }
    if (early == nullptr) RestartWithHugePages(settings, argv);
    QGuiApplication app(argc, argv);

    cli::Job job;
    job.Options = settings;
    cli::Plan plan = cli::MakePlan(settings, job.Format);
    if (early != nullptr && plan.Items.size() == 1 && !plan.Items.front().Placeholder)
        plan.Items.front().EarlyCapture = early;
    if (!plan.UsageError.isEmpty()) return UsageError(plan.UsageError);
    if (!plan.RunError.isEmpty()) {
        std::fprintf(stderr, "glyphorizer-cli: %s\n", plan.RunError.toLocal8Bit().constData());
        return 1;
    }
    for (const QString& failure : plan.Failures) std::fprintf(stderr, "%s\n", failure.toLocal8Bit().constData());

    job.Seed = settings.Seed ? *settings.Seed : static_cast<std::uint32_t>(std::time(nullptr));
    const int jobs = settings.Jobs > 0 ? settings.Jobs : QThread::idealThreadCount();
    const qsizetype failed = cli::RunItems(job, plan.Items, jobs);
    // Every file is written and closed; taking Qt, the fonts and the buffers
    // apart again would only add to the run's time.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(failed > 0 || !plan.Failures.isEmpty() ? 1 : 0);
}
