// SPDX-License-Identifier: GPL-2.0-or-later
// Makes the screenshots of the program's windows that the AppStream metadata
// and the README show (data/screenshots/): the program started with a
// landscape picture on its command line, the picture converted to text and to
// a coloured character picture, the main window beside that picture, a folder
// of pictures converted by the batch converter, the About box and the JPEG
// quality dialog. Each window is grabbed as the program shows it. Run it on an
// X server with a 1280 x 800 screen:
//   xvfb-run -s "-screen 0 1280x800x24" build/data/make_screenshots data/screenshots
// Writes main-window.png, text-window.png, picture-window.png,
// main-window-result.png, example-output.png (the character picture itself,
// as Save Image As writes it in PNG), batch-converter.png, about.png and
// jpeg-quality.png into the folder given.
// Any message box means a screenshot would show a failure: it ends the run.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/DisplayForm.h"
#include "app/PictureBox.h"
#include "app/Startup.h"
#include "batch/BatchConvertForm.h"
#include "picture_window/JPEGForm.h"
#include "picture_window/ViewImageForm.h"
#include "platform/Dialogs.h"
#include "platform/picture_io/Encoders.h"
#include "text_window/ViewTextForm.h"

namespace {

// Yes to the batch run's question and OK to its notice; any error box ends
// the run.
class FailOnBox : public platform::SilentDialogs {
public:
    platform::Answer Message(platform::MessageKind kind, const QString& text, platform::Buttons buttons) override {
        if (buttons == platform::Buttons::YesNo) return platform::Answer::Yes;
        if (kind != platform::MessageKind::Error && buttons == platform::Buttons::Ok) return platform::Answer::Ok;
        std::fprintf(stderr, "make_screenshots: a box appeared: %s\n", qPrintable(text));
        std::exit(1);
    }
};

// A landscape at dusk: sky, sun, two mountain ranges, a lake and its shore.
// shift moves the sun and tints the sky, for a folder of different pictures.
QImage Landscape(int shift) {
    const int w = 1600, h = 1200;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h * 0.62);
    sky.setColorAt(0, QColor(20 + shift * 10, 40, 110));
    sky.setColorAt(0.6, QColor(200, 110 + shift * 8, 90));
    sky.setColorAt(1, QColor(250, 200, 120));
    p.fillRect(0, 0, w, h, sky);
    const QPointF sun(w * (0.62 + shift * 0.05), h * 0.40);
    QRadialGradient glow(sun, 220);
    glow.setColorAt(0, QColor(255, 250, 210));
    glow.setColorAt(0.35, QColor(255, 220, 120));
    glow.setColorAt(1, QColor(255, 200, 120, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(sun, 220, 220);

    const auto range = [&](QColor colour, double base, std::initializer_list<QPointF> peaks) {
        QPainterPath path(QPointF(0, h));
        path.lineTo(0, h * base);
        for (const QPointF& peak : peaks) path.lineTo(peak.x() * w, peak.y() * h);
        path.lineTo(w, h * base);
        path.lineTo(w, h);
        p.setBrush(colour);
        p.drawPath(path);
    };
    range(QColor(95, 80, 120), 0.55, {{0.12, 0.33}, {0.25, 0.47}, {0.4, 0.28}, {0.55, 0.5}, {0.75, 0.36}, {0.9, 0.5}});
    range(QColor(45, 50, 70), 0.62, {{0.08, 0.5}, {0.2, 0.58}, {0.33, 0.45}, {0.5, 0.62}, {0.7, 0.52}, {0.85, 0.6}});

    QLinearGradient lake(0, h * 0.62, 0, h);
    lake.setColorAt(0, QColor(230, 170, 110));
    lake.setColorAt(1, QColor(30, 50, 90));
    p.setBrush(lake);
    p.drawRect(QRectF(0, h * 0.62, w, h * 0.38));
    p.setBrush(QColor(255, 235, 180));
    for (int i = 0; i < 6; ++i)  // the sun's path on the water
        p.drawRect(QRectF(sun.x() - 120 + i * 20, h * (0.66 + i * 0.045), 240 - i * 40, 10));
    p.setBrush(QColor(15, 25, 20));
    QPainterPath shore(QPointF(0, h));
    shore.lineTo(0, h * 0.8);
    shore.cubicTo(w * 0.2, h * 0.76, w * 0.3, h * 0.9, w * 0.45, h);
    p.drawPath(shore);
    for (int i = 0; i < 5; ++i) {  // fir trees on the shore
        const double x = w * (0.04 + i * 0.07), foot = h * (0.82 + i * 0.02), height = h * (0.22 - i * 0.02);
        p.drawPolygon(QPolygonF({QPointF(x, foot - height), QPointF(x - height / 5, foot), QPointF(x + height / 5, foot)}));
    }
    return image;
}

// Lets the windows lay themselves out and paint.
void Settle() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 400) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void Save(QWidget& window, const QDir& out, const char* name) {
    Settle();
    // Without a window manager (Xvfb) nobody maximises a window: do it here.
    if (window.isMaximized() && window.screen() != nullptr) {
        window.setGeometry(window.screen()->availableGeometry());
        Settle();
    }
    const QString path = out.filePath(QLatin1String(name));
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "make_screenshots: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    std::printf("%s\n", qPrintable(path));
}

void Choose(QComboBox* list, const QString& text) { list->setCurrentIndex(list->findText(text, Qt::MatchExactly)); }

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_screenshots FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) return 1;

    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("Pictures/holiday"));
    QDir(home.path()).mkpath(QStringLiteral("Text art"));
    const QString picture = home.filePath(QStringLiteral("Pictures/lake at dusk.jpg"));
    Landscape(0).save(picture, "JPEG", 92);
    for (int i = 1; i <= 4; ++i)
        Landscape(i).save(home.filePath(QStringLiteral("Pictures/holiday/IMG_%1.JPG").arg(1040 + i)), "JPEG", 92);

    FailOnBox dialogs;
    app::SystemFolders folders;
    folders.ProgramFile = home.filePath(QStringLiteral("glyphorizer"));
    folders.Documents = home.path();
    folders.Pictures = home.filePath(QStringLiteral("Pictures"));
    folders.MarkerFile.clear();
    const std::unique_ptr<app::Windows> windows = app::StartUp(dialogs, {picture}, folders, home.path());
    app::TDisplayForm& main = *windows->Main;
    main.show();
    while (main.SourceEdit->text() != picture) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    Save(main, out, "main-window.png");

    main.ConvertBtn->click();  // "ASCII text", 200 letters per row
    Save(*windows->Text, out, "text-window.png");
    windows->Text->hide();

    Choose(main.OutputBox, QStringLiteral("Image"));
    main.OutputBoxChange();
    Choose(main.FontColorBox, QStringLiteral("Map To Source"));
    main.FontColorBoxChange();
    main.ConvertBtn->click();
    Save(*windows->Picture, out, "picture-window.png");
    platform::picture_io::SavePng(windows->Picture->Picture(), out.filePath(QStringLiteral("example-output.png")));
    std::printf("%s\n", qPrintable(out.filePath(QStringLiteral("example-output.png"))));

    // The main window and its result side by side, grabbed from the screen.
    QScreen& screen = *main.screen();
    const QRect free = screen.availableGeometry();
    windows->Picture->showNormal();
    main.move(free.topLeft());
    Settle();
    const QRect left = main.frameGeometry();
    QWidget& result = *windows->Picture;
    const QSize frame = result.frameGeometry().size() - result.size();  // a window manager's border
    result.move(left.right() + 8, free.top());
    result.resize(free.right() - left.right() - 8 - frame.width(), left.height() - frame.height());
    Settle();
    const QRect both = left.united(result.frameGeometry()).intersected(free);
    const QString sideBySide = out.filePath(QStringLiteral("main-window-result.png"));
    if (!screen.grabWindow(0, both.x(), both.y(), both.width(), both.height()).save(sideBySide)) {
        std::fprintf(stderr, "make_screenshots: cannot write %s\n", qPrintable(sideBySide));
        return 1;
    }
    std::printf("%s\n", qPrintable(sideBySide));
    windows->Picture->hide();

    Choose(main.OutputBox, QStringLiteral("ASCII text"));
    main.OutputBoxChange();
    batch::TBatchConvertForm& batchForm = *windows->Batch;
    main.BatchConvertBtn->click();
    batchForm.SourceDirEdit->setText(home.filePath(QStringLiteral("Pictures/holiday/")));
    batchForm.OutputEdit->setText(home.filePath(QStringLiteral("Text art/")));
    batchForm.OpenFinChkBox->setChecked(false);
    batchForm.StartBtn->setEnabled(true);
    batchForm.StartBtn->click();
    Save(batchForm, out, "batch-converter.png");
    batchForm.hide();

    // The modal ones are grabbed from inside their own loops.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (about == nullptr) std::exit(1);
        Save(*about, out, "about.png");
        about->accept();
    });
    main.About1->trigger();

    picture_window::TJPEGForm& quality = *windows->JpegQuality;
    QTimer::singleShot(0, [&] {
        Save(quality, out, "jpeg-quality.png");
        quality.accept();
    });
    quality.ShowModal();
    return 0;
}
