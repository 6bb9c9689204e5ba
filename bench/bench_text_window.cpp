// SPDX-License-Identifier: GPL-2.0-or-later
// The text window with the text of a conversion: 1,000 x 415 letters (1,000
// letters per row of a 4:3 photo) and 15,000 x 6,250 (94 million letters).
//
//   Show/<widget>/<cols>     set the text into a shown control and paint it
//   Scroll/<widget>          move to the middle and the far right, and paint
//   SaveRtf, SavePlain       the window's save (OutputFile, temporary + rename)
//   LoadRtf, LoadPlain       the window's load: the file read and decoded into
//                            its text and formats (textdoc::ReadTextFile)
//   Show/Loaded/<cols>       the rest of the window's load: that text put into
//                            a document, the document into the shown control,
//                            and painted (saved as rich text, so with formats)
//   Write, ReadAll           the floor: the same bytes with one QFile::write / readAll
//
// Widgets: QPlainTextEdit (RichEdit, the control the window uses) against
// QTextEdit, which lays out the whole document (the part below the screen in
// the background) to know its height. Read the CPU column on a busy machine.
// Targets: 1,000 x 415 shown within 100 ms, 15,000 x 6,250 within 10 s and 3 GB
// of peak memory (run that one alone to read its peak:
//   bench_text_window --benchmark_filter='Show/RichEdit/15000'),
// saving and loading within twice the floor.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <random>
#include <sys/resource.h>

#include "text_window/RichEdit.h"
#include "output/Formats.h"
#include "textdoc/TextFiles.h"

namespace {

constexpr char kCharSet[] = "#WKDGLftji+;:,. ";

// The text of a conversion: rows of letters, each followed by a line break.
QString Art(int cols) {
    const int rows = cols * 415 / 1000;
    std::mt19937 gen(7);
    QString text;
    text.reserve(static_cast<qsizetype>(rows) * (cols + 1));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Smooth like a picture: mostly the neighbour's letter.
            text.append(QLatin1Char(kCharSet[(c / 7 + r / 3 + static_cast<int>(gen() % 3)) % 16]));
        }
        text.append(u'\n');
    }
    return text;
}

const QString& CachedArt(int cols) {
    static std::map<int, QString> cache;
    auto it = cache.find(cols);
    if (it == cache.end()) it = cache.emplace(cols, Art(cols)).first;
    return it->second;
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

platform::Font ResultFont() {
    platform::Font f;
    f.Name = QStringLiteral("Courier New");
    f.Size = 6;
    f.Bold = true;
    return f;
}

// A fresh control, shown, filled and painted once an iteration.
template <typename Fill>
void ShowAndPaint(benchmark::State& state, Fill fill) {
    for (auto _ : state) {
        textwin::RichEdit edit;
        edit.resize(1600, 1000);
        edit.SetFontValue(ResultFont());
        edit.SetBackColor(0x00FFFFFF);
        edit.show();
        fill(edit);
        benchmark::DoNotOptimize(edit.grab());
        state.PauseTiming();
        edit.hide();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = PeakMegabytes();
}

void BM_ShowRichEdit(benchmark::State& state) {
    const QString& text = CachedArt(static_cast<int>(state.range(0)));
    ShowAndPaint(state, [&](textwin::RichEdit& edit) { edit.SetText(text); });
}
BENCHMARK(BM_ShowRichEdit)->Name("Show/RichEdit")->Arg(1000)->Arg(15000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ShowTextEdit(benchmark::State& state) {
    const QString& text = CachedArt(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QTextEdit edit;
        edit.resize(1600, 1000);
        edit.setLineWrapMode(QTextEdit::NoWrap);
        edit.setFont(QFont(QStringLiteral("Liberation Mono"), 6, QFont::Bold));
        edit.show();
        edit.setPlainText(text);
        benchmark::DoNotOptimize(edit.grab());
        // QTextEdit lays out the rest in the background; its scroll range
        // (and a jump to the end) needs all of it.
        benchmark::DoNotOptimize(edit.document()->size());
    }
    state.counters["peak_MB"] = PeakMegabytes();
}
// 15,000 x 6,250 is out of reach of QTextEdit; 3,000 x 1,245 shows how it grows.
BENCHMARK(BM_ShowTextEdit)->Name("Show/QTextEdit")->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ScrollRichEdit(benchmark::State& state) {
    textwin::RichEdit edit;
    edit.resize(1600, 1000);
    edit.SetFontValue(ResultFont());
    edit.show();
    edit.SetText(CachedArt(static_cast<int>(state.range(0))));
    benchmark::DoNotOptimize(edit.grab());
    int step = 0;
    for (auto _ : state) {
        QScrollBar* v = edit.verticalScrollBar();
        QScrollBar* h = edit.horizontalScrollBar();
        v->setValue(step % 2 ? v->maximum() / 2 : v->maximum() / 3);
        h->setValue(step % 2 ? h->maximum() : h->maximum() / 2);
        benchmark::DoNotOptimize(edit.grab());
        ++step;
    }
}
BENCHMARK(BM_ScrollRichEdit)->Name("Scroll/RichEdit")->Arg(15000)->Unit(benchmark::kMillisecond)->Iterations(10);

// ---- files ----

struct Files {
    QTemporaryDir dir;
    QTextDocument document;
    explicit Files(int cols) {
        document.setUndoRedoEnabled(false);
        document.setPlainText(CachedArt(cols));
    }
    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    textdoc::TextDefaults Defaults() const {
        textdoc::TextDefaults d;
        d.Font = QFont(QStringLiteral("Courier New"), 6, QFont::Bold);
        d.TextColor = Qt::black;
        d.Background = Qt::white;
        return d;
    }
};

// A save as the text window makes it.
void SaveTextFile(const QString& path, bool plain, const QTextDocument& document, const textdoc::TextDefaults& defaults) {
    output::Result text;
    text.Document = &document;
    text.Defaults = defaults;
    output::Write(plain ? output::Format::Txt : output::Format::Rtf, path, text);
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void Save(benchmark::State& state, bool plain) {
    Files files(static_cast<int>(state.range(0)));
    const QString path = files.Path(plain ? "t.txt" : "t.rtf");
    for (auto _ : state) SaveTextFile(path, plain, files.document, files.Defaults());
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
void BM_SaveRtf(benchmark::State& state) { Save(state, false); }
void BM_SavePlain(benchmark::State& state) { Save(state, true); }
BENCHMARK(BM_SaveRtf)->Name("SaveRtf")->Arg(1000)->Arg(15000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_SavePlain)->Name("SavePlain")->Arg(1000)->Arg(15000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The floor for a save: the saved file's bytes written with one QFile::write.
void Write(benchmark::State& state, bool plain) {
    Files files(static_cast<int>(state.range(0)));
    const QString path = files.Path("t");
    SaveTextFile(path, plain, files.document, files.Defaults());
    const QByteArray bytes = ReadAll(path);
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
void BM_WriteRtf(benchmark::State& state) { Write(state, false); }
void BM_WritePlain(benchmark::State& state) { Write(state, true); }
BENCHMARK(BM_WriteRtf)->Name("Write/rtf")->Arg(1000)->Arg(15000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_WritePlain)->Name("Write/plain")->Arg(1000)->Arg(15000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void Load(benchmark::State& state, bool plain, bool floor) {
    Files files(static_cast<int>(state.range(0)));
    const QString path = files.Path("t");
    SaveTextFile(path, plain, files.document, files.Defaults());
    for (auto _ : state) {
        if (floor) benchmark::DoNotOptimize(ReadAll(path));
        else benchmark::DoNotOptimize(textdoc::ReadTextFile(path, plain));
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
void BM_ShowLoaded(benchmark::State& state) {
    Files files(static_cast<int>(state.range(0)));
    const QString path = files.Path("t.rtf");
    SaveTextFile(path, false, files.document, files.Defaults());
    const textdoc::FormattedText text = textdoc::ReadTextFile(path, false);
    ShowAndPaint(state, [&](textwin::RichEdit& edit) { edit.ReplaceDocument(textdoc::MakeDocument(text)); });
}
BENCHMARK(BM_ShowLoaded)->Name("Show/Loaded")->Arg(1000)->Arg(15000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LoadRtf(benchmark::State& state) { Load(state, false, false); }
void BM_LoadPlain(benchmark::State& state) { Load(state, true, false); }
void BM_ReadAllRtf(benchmark::State& state) { Load(state, false, true); }
void BM_ReadAllPlain(benchmark::State& state) { Load(state, true, true); }
BENCHMARK(BM_LoadRtf)->Name("LoadRtf")->Arg(1000)->Arg(15000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_LoadPlain)->Name("LoadPlain")->Arg(1000)->Arg(15000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_ReadAllRtf)->Name("ReadAll/rtf")->Arg(1000)->Arg(15000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_ReadAllPlain)->Name("ReadAll/plain")->Arg(1000)->Arg(15000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
