// SPDX-License-Identifier: GPL-2.0-or-later
// The picture window with a large character picture: 1000 letters per row in
// the default font over a 4:3 photo, coloured from the photo (5000 x 3735
// pixels, 19 megapixels), held as the 24-bit copy the Convert command hands over.
//
//   ShowFirstFrame   from ShowPicture() to the end of the first paint
//   Repaint1080      one repaint of the picture in a 1920 x 1080 view at a random
//                    scroll position, flushed to the (offscreen) screen
//   Encoder/<format> our encoders (platform/picture_io) called directly
//   QualityDialog    the JPEG quality dialog shown and closed at once
//   Save/<format>    Save Image As, dialogs answered at once, against
//   Plain/<format>   the same encoder writing the same pixels without the window:
//                    libjpeg-turbo (quality 97, 4:2:0), Qt's PNG writer at level 9,
//                    libimagequant + giflib, and a BMP written row by row with fwrite
//
// Run on the offscreen platform with a 1920 x 1080 screen:
//   build/bench/bench_picture_window
// Targets: first frame 150 ms, repaint 8 ms, each save within 1.5 x its plain writer.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <libimagequant.h>
#include <turbojpeg.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/OffscreenScreen.h"
#include "conversion/ConversionSettings.h"
#include "engine/ASCIIToText.h"
#include "picture_window/JPEGForm.h"
#include "picture_window/PictureView.h"
#include "picture_window/ViewImageForm.h"
#include "platform/Dialogs.h"
#include "platform/picture_io/Encoders.h"
#include "tests/support/PictureFixtures.h"

namespace {

// The character picture, made once: the engine's rendering copied to 24 bits.
const QImage& CharacterPicture() {
    // The static local runs its lambda on the first call only. A failed conversion is kept as a
    // null image, which main turns into exit code 1.
    static const QImage picture = [] {
        platform::SilentDialogs dialogs;
        engine::CQOR_ASCIIToText engine(dialogs);
        platform::Bitmap source(fixtures::Photo(4000, 3000));
        conversion::ConversionSettings settings;
        settings.Output = conversion::OutputKind::Picture;
        settings.LettersPerRow = 1000;
        settings.FontColour.Choice = QStringLiteral("Map To Source");
        if (!conversion::RunConversion(engine, settings, conversion::CaptureBitmap(source)).Ok()) return QImage();
        // The engine and its picture end with this lambda, so the change to 24 bits is made on a
        // copy that outlives them.
        platform::Bitmap copy = *engine.Picture;
        copy.SetPixelFormat(platform::PixelFormat::Bits24);
        return copy.Image();
    }();
    return picture;
}

// QImage::copy() duplicates the pixels instead of sharing them, so what a window does to its
// picture cannot reach the static one.
platform::Bitmap FreshCopy() { return platform::Bitmap(CharacterPicture().copy()); }

// Save dialogs answered at once: the file and filter given, No to every question.
class AnsweringDialogs : public platform::SilentDialogs {
public:
    // Must be set before a save starts; the same answer is given again on each call.
    platform::FileDialogResult next;
    std::optional<platform::FileDialogResult> SaveFile(const platform::FileDialogRequest&) override { return next; }
    // An error box does not stop the run: its text goes to stderr and it is answered Ok. The text
    // of other boxes is dropped.
    platform::Answer Message(platform::MessageKind kind, const QString& text, platform::Buttons buttons) override {
        if (kind == platform::MessageKind::Error) fprintf(stderr, "error box: %s\n", qPrintable(text));
        return buttons == platform::Buttons::YesNo ? platform::Answer::No : platform::Answer::Ok;
    }
};

// The form is built from dialogs, jpeg and openDialog, so they must stay declared above it:
// members are constructed in this order and destroyed in reverse.
struct Window {
    AnsweringDialogs dialogs;
    picture_window::TJPEGForm jpeg;
    platform::FileDialogRequest openDialog;
    picture_window::TViewImageForm form{dialogs, jpeg, openDialog};
    bool painted = false;
    Window() {
        // Painted only raises the flag. A benchmark lowers it itself just before the paint it
        // wants to see.
        QObject::connect(form.FinalImage, &picture_window::PictureView::Painted, [this] { painted = true; });
    }
    // Polls without sleeping, so no wake-up delay enters the measured time. There is no time
    // limit: call it only when a paint is sure to come.
    void WaitForPaint() {
        while (!painted) QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
};

// One window serves all iterations. Only the span from ShowPicture to the paint is reported;
// copying the picture and hiding the form stay outside it.
void BM_ShowFirstFrame(benchmark::State& state) {
    Window w;
    for (auto _ : state) {
        platform::Bitmap copy = FreshCopy();
        w.form.hide();
        // Handles what hiding left in the queue before the flag is lowered; a late paint of the
        // old picture would otherwise end the wait too early.
        QCoreApplication::processEvents();
        w.painted = false;
        const auto start = std::chrono::steady_clock::now();
        w.form.ShowPicture(std::move(copy));
        w.WaitForPaint();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["Mpixels"] = double(CharacterPicture().width()) * CharacterPicture().height() / 1e6;
}
BENCHMARK(BM_ShowFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_Repaint1080(benchmark::State& state) {
    Window w;
    w.form.ShowPicture(FreshCopy());
    // A maximized or full-screen window would not keep the sizes the loop below asks for.
    w.form.showNormal();
    QWidget* view = w.form.ScrollBox1->viewport();
    for (int i = 0; i < 3 && view->size() != QSize(1920, 1080); ++i) {  // scroll bars come and go
        // Grows the form by what the view lacks: a view of 1900 x 1060 makes it 20 wider and 20
        // higher. A scroll bar that appears or goes changes the view again, hence up to three
        // tries.
        w.form.resize(w.form.size() + QSize(1920, 1080) - view->size());
        QCoreApplication::processEvents();
    }
    if (view->size() != QSize(1920, 1080)) {
        state.SkipWithError(qPrintable(QStringLiteral("the view is %1 x %2, not 1920 x 1080")
                                           .arg(view->width())
                                           .arg(view->height())));
        return;
    }
    // The fixed seed gives the same sequence of random numbers in every run, so runs can be
    // compared.
    std::mt19937 gen(3);
    QScrollBar* h = w.form.ScrollBox1->horizontalScrollBar();
    QScrollBar* v = w.form.ScrollBox1->verticalScrollBar();
    for (auto _ : state) {
        // The remainder runs from 0 to the maximum inclusive. The + 1 also covers a maximum of 0,
        // where the division would otherwise be by zero.
        h->setValue(static_cast<int>(gen() % static_cast<unsigned>(h->maximum() + 1)));
        v->setValue(static_cast<int>(gen() % static_cast<unsigned>(v->maximum() + 1)));
        // Lets the paints caused by scrolling happen now, so that the flag below can only come
        // from the timed repaint.
        QCoreApplication::processEvents();
        w.painted = false;
        const auto start = std::chrono::steady_clock::now();
        // Unlike update(), repaint() paints before it returns, so the flag can be checked straight
        // after without waiting. The visible region keeps the work to the part inside the view.
        w.form.FinalImage->repaint(w.form.FinalImage->visibleRegion());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!w.painted) {
            state.SkipWithError("the picture was not painted");
            return;
        }
    }
}
BENCHMARK(BM_Repaint1080)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

// ---- Saving ----

QTemporaryDir& OutputDir() {
    // Made on first use and removed with its files when static objects are destroyed, after main
    // has returned.
    static QTemporaryDir dir;
    return dir;
}

// The argument is the save dialog's filter number, and the same number selects the same format in
// BM_Encoder and BM_Plain: 1 BMP, 2 JPEG, 3 GIF, 4 PNG.
void BM_Save(benchmark::State& state) {
    const int filterIndex = static_cast<int>(state.range(0));
    Window w;
    w.form.SetPicture(FreshCopy());
    w.dialogs.next = {OutputDir().filePath(QStringLiteral("window%1").arg(filterIndex)), filterIndex};
    for (auto _ : state) {
        // The save blocks inside the quality dialog, so its acceptance has to be queued
        // beforehand; the dialog's own event loop then runs it. The other formats queue nothing.
        if (filterIndex == 2) QTimer::singleShot(0, &w.jpeg, [&w] { w.jpeg.accept(); });
        w.form.SaveImageAsBtnClick();
    }
}
BENCHMARK(BM_Save)->ArgName("filter")->DenseRange(1, 4)->Iterations(3)->Unit(benchmark::kMillisecond);

// Our encoders (platform/picture_io) called directly with the window's
// picture: what Save adds beyond them is the window's own overhead.
void BM_Encoder(benchmark::State& state) {
    const int format = static_cast<int>(state.range(0));
    const platform::Bitmap picture = FreshCopy();
    const QString path = OutputDir().filePath(QStringLiteral("encoder%1").arg(format));
    for (auto _ : state) {
        switch (format) {
            case 1: output::SaveBmpFile(picture, path); break;
            case 2: platform::picture_io::SaveJpeg(picture, path, 97); break;
            case 3: platform::picture_io::SaveGif(picture, path); break;
            case 4: platform::picture_io::SavePng(picture, path); break;
        }
    }
}
BENCHMARK(BM_Encoder)->ArgName("filter")->DenseRange(1, 4)->Iterations(3)->Unit(benchmark::kMillisecond);

// The quality dialog alone, shown and closed at once: part of every JPEG save.
void BM_QualityDialog(benchmark::State& state) {
    picture_window::TJPEGForm jpeg;
    for (auto _ : state) {
        QTimer::singleShot(0, &jpeg, [&jpeg] { jpeg.accept(); });
        jpeg.ShowModal();
    }
}
BENCHMARK(BM_QualityDialog)->Iterations(10)->Unit(benchmark::kMillisecond);

// Expects three bytes per pixel in the order red, green, blue, as CharacterPicture() gives them.
void PlainBmp(const QImage& rgb, const char* path) {
    const int w = rgb.width(), h = rgb.height();
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3
    // gives 16; 5000 pixels take exactly 15000.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(w) * 3 + 3) & ~3u;
    unsigned char head[54] = {'B', 'M'};
    // Writes the low byte first whatever the machine's byte order, as BMP requires. Header bytes
    // not set below stay zero, which among others means no compression.
    const auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) head[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    // File size: for 5000 x 3735 pixels, 54 + 15000 x 3735 = 56,025,054 bytes.
    put32(2, 54 + rowBytes * static_cast<std::uint32_t>(h));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    // A positive height means the bottom row is stored first, which is why the loop below counts y
    // down.
    put32(22, static_cast<std::uint32_t>(h));
    head[26] = 1;
    head[28] = 24;
    FILE* f = std::fopen(path, "wb");
    std::fwrite(head, 1, sizeof head, f);
    // The padding at the end of the row is never written by the pixel loop and so stays zero.
    std::vector<unsigned char> row(rowBytes, 0);
    for (int y = h - 1; y >= 0; --y) {
        const unsigned char* src = rgb.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            // BMP stores blue, green, red, so the outer two bytes change places.
            row[x * 3] = src[x * 3 + 2];
            row[x * 3 + 1] = src[x * 3 + 1];
            row[x * 3 + 2] = src[x * 3];
        }
        std::fwrite(row.data(), 1, rowBytes, f);
    }
    std::fclose(f);
}

void PlainJpeg(const QImage& rgb, const char* path) {
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // With a null buffer the library allocates the output itself, hence tjFree below. The pitch is
    // bytesPerLine() because QImage pads its rows; width x 3 would skew a picture whose rows have
    // padding.
    tjCompress2(tj, rgb.constBits(), rgb.width(), static_cast<int>(rgb.bytesPerLine()), rgb.height(), TJPF_RGB, &jpeg,
                &size, TJSAMP_420, 97, 0);
    FILE* f = std::fopen(path, "wb");
    std::fwrite(jpeg, 1, size, f);
    std::fclose(f);
    tjFree(jpeg);
    tjDestroy(tj);
}

void PlainGif(const std::vector<unsigned char>& rgba, int w, int h, const char* path) {
    liq_attr* attr = liq_attr_create();
    // The image refers to the caller's pixels without copying them, so rgba must live until
    // liq_image_destroy.
    liq_image* image = liq_image_create_rgba(attr, rgba.data(), w, h, 0);
    liq_result* result = nullptr;
    if (liq_image_quantize(image, attr, &result) != LIQ_OK) std::abort();
    // Has to come before the remapping, which is where the dithering is applied.
    liq_set_dithering_level(result, 1.0f);
    std::vector<unsigned char> indexed(static_cast<std::size_t>(w) * h);
    liq_write_remapped_image(result, image, indexed.data(), indexed.size());
    // Read after the remapping, since that step may still adjust the palette's colours. The
    // palette belongs to the result and goes with it.
    const liq_palette* palette = liq_get_palette(result);
    // giflib accepts only powers of two as map sizes, so the map is always 256 entries: a palette
    // of 200 colours leaves 56 black ones unused.
    GifColorType colours[256] = {};
    for (unsigned i = 0; i < palette->count; ++i)
        colours[i] = {palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path, false, &error);
    EGifPutScreenDesc(gif, w, h, 8, 0, map);
    // The null map makes the image use the global one given with the screen description. The rows
    // must follow from top to bottom.
    EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
    for (int y = 0; y < h; ++y) EGifPutLine(gif, indexed.data() + static_cast<std::size_t>(y) * w, w);
    EGifCloseFile(gif, &error);
    // giflib keeps its own copy of the map, so closing the file does not free this one.
    GifFreeMapObject(map);
    liq_result_destroy(result);
    liq_image_destroy(image);
    liq_attr_destroy(attr);
}

void BM_Plain(benchmark::State& state) {
    const int format = static_cast<int>(state.range(0));
    const QImage& rgb = CharacterPicture();
    const QByteArray path = OutputDir().filePath(QStringLiteral("plain%1").arg(format)).toLocal8Bit();
    std::vector<unsigned char> rgba;
    // Done before the loop, so the GIF figure does not include rearranging the pixels.
    if (format == 3) {  // libimagequant takes red, green, blue, alpha bytes
        rgba.reserve(static_cast<std::size_t>(rgb.width()) * rgb.height() * 4);
        for (int y = 0; y < rgb.height(); ++y) {
            const unsigned char* src = rgb.constScanLine(y);
            for (int x = 0; x < rgb.width(); ++x) rgba.insert(rgba.end(), {src[3 * x], src[3 * x + 1], src[3 * x + 2], 255});
        }
    }
    for (auto _ : state) {
        switch (format) {
            case 1: PlainBmp(rgb, path.constData()); break;
            case 2: PlainJpeg(rgb, path.constData()); break;
            case 3: PlainGif(rgba, rgb.width(), rgb.height(), path.constData()); break;
            case 4: {
                QFile file(QString::fromLocal8Bit(path));
                file.open(QIODevice::WriteOnly);
                QImageWriter writer(&file, "png");
                // Qt turns PNG quality 0 into compression level 9, the slowest and smallest; the
                // pixels are lossless at any setting.
                writer.setQuality(0);
                writer.write(rgb);
                break;
            }
        }
    }
}
BENCHMARK(BM_Plain)->ArgName("filter")->DenseRange(1, 4)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir config;
    // Has to precede QApplication, which picks its platform and screen while it is constructed.
    UseOffscreenScreen(config);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Renders the picture now, so that no benchmark has the conversion in its first iteration.
    if (CharacterPicture().isNull()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
