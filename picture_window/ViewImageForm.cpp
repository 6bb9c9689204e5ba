// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture_window/ViewImageForm.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImageWriter>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <new>

#include "batch/ConvertSource.h"
#include "conversion/FailureText.h"
#include "conversion/LoadImage.h"
#include "picture_window/JPEGForm.h"
#include "picture_window/PictureView.h"
#include "platform/DroppedFiles.h"
#include "platform/Error.h"
#include "platform/ScreenCursor.h"
#include "platform/picture_io/Encoders.h"
#include "platform/picture_io/PictureTypes.h"

namespace picture_window {

namespace {

// Gap in pixels left of and above the picture. CreateControls places the picture by it and
// PictureChanged adds it to the canvas size, so both must use the same value or the far edge could
// not be scrolled into view.
constexpr int kPictureInset = 8;
const QString kPngMime = QStringLiteral("image/png");
const QString kQtImageMime = QStringLiteral("application/x-qt-image");

// The picture on the clipboard, as other programs ask for it: PNG bytes or
// Qt's image type. Nothing is encoded until a program asks, and the picture's
// rows are shared, not copied.
class PictureMimeData : public QMimeData {
public:
    explicit PictureMimeData(QImage picture) : picture_(std::move(picture)) {}

    QStringList formats() const override { return {kPngMime, kQtImageMime}; }
    // Answers from the same list as formats(), so a type is never announced that retrieveData does
    // not produce.
    bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }

protected:
    // Runs each time a program asks for the data. The PNG is encoded afresh for each request and
    // not kept, and a type outside formats() gets an invalid QVariant.
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        if (mimeType == kQtImageMime) return Opaque();
        if (mimeType == kPngMime) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter(&buffer, "png").write(Opaque());
            return png;
        }
        return {};
    }

private:
    // The fourth byte of 32-bit pixels is not transparency.
    QImage Opaque() const {
        if (picture_.format() != QImage::Format_ARGB32) return picture_;
        // Works on a deep copy, so the held picture keeps its own format. ARGB32 and RGB32 have
        // the same four-byte layout, so only the label changes and no pixel is converted.
        QImage opaque = picture_.copy();
        opaque.reinterpretAsFormat(QImage::Format_RGB32);
        return opaque;
    }

    QImage picture_;
};

bool ClipboardHasPicture() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && (data->hasImage() || data->hasFormat(kPngMime));
}

// Returns a null image when the clipboard holds no readable picture, otherwise one without an
// alpha channel. It throws std::bad_alloc when the opaque copy cannot be allocated, and
// MnuPasteClick turns that into an error box.
QImage ClipboardPicture() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr) return {};
    QImage picture;
    if (data->hasImage()) picture = qvariant_cast<QImage>(data->imageData());
    // The PNG bytes are the second choice, read only when Qt's own image type is absent or yields
    // nothing.
    if (picture.isNull() && data->hasFormat(kPngMime)) picture.loadFromData(data->data(kPngMime), "PNG");
    if (picture.isNull() || !picture.hasAlphaChannel()) return picture;
    // A bitmap has no transparency: see-through parts become white.
    QImage opaque(picture.size(), QImage::Format_RGB32);
    // QImage reports a failed allocation by being null, not by throwing. Without this test the
    // fill and the painting would do nothing and the paste would look like an empty clipboard.
    if (opaque.isNull()) throw std::bad_alloc();
    opaque.fill(Qt::white);
    // The temporary painter ends with this statement, so drawing is finished before the image is
    // returned. Drawing blends over the white: a black pixel with alpha 128 becomes a grey of
    // about 127.
    QPainter(&opaque).drawImage(0, 0, picture);
    return opaque;
}

}  // namespace

TViewImageForm::TViewImageForm(platform::Dialogs& dialogs, TJPEGForm& jpegForm,
                               platform::FileDialogRequest& openPicDlg)
    : QMainWindow(nullptr, Qt::Window),
      windowDialogs_(dialogs.ForWindow(this)),
      dialogs_(*windowDialogs_),
      jpegForm_(jpegForm),
      openPicDlg_(openPicDlg) {
    playTimer_ = new QTimer(this);
    playTimer_->setSingleShot(true);
    connect(playTimer_, &QTimer::timeout, this, [this] { ShowNextFrame(); });
    setObjectName(QStringLiteral("ViewImageForm"));
    setWindowTitle(QStringLiteral("View Image"));
    setWindowState(Qt::WindowMaximized);
    CreateControls();
    CreateMenus();
    PictureChanged();
    setAcceptDrops(true);

    SavePicDlg.Filter = output::SaveFilter(output::Dialog::PictureSave);
    SavePicDlg.FilterExtensions = output::FilterExtensions(output::Dialog::PictureSave);
    SavePicDlg.FilterIndex = 1;
    SavePicDlg.DefaultExt = SavePicDlg.FilterExtensions.value(0);  // "bmp", the first filter's
    SavePicDlg.FileName = QStringLiteral("Runeprint");
}

TViewImageForm::~TViewImageForm() = default;

void TViewImageForm::CreateControls() {
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // The canvas keeps the size PictureChanged gives it. If the scroll area resized it to fit the
    // viewport, large pictures could not be scrolled.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->viewport()->setBackgroundRole(QPalette::Button);
    ScrollBox1->horizontalScrollBar()->setTracking(true);
    ScrollBox1->verticalScrollBar()->setTracking(true);
    setCentralWidget(ScrollBox1);

    canvas_ = new QWidget;
    canvas_->setObjectName(QStringLiteral("ScrollBox1Contents"));
    FinalImage = new PictureView(canvas_);
    FinalImage->setObjectName(QStringLiteral("FinalImage"));
    FinalImage->move(kPictureInset, kPictureInset);
    // The scroll area takes ownership of the canvas here, and the canvas already owns FinalImage,
    // so none of them is deleted by hand.
    ScrollBox1->setWidget(canvas_);
}

void TViewImageForm::CreateMenus() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    const auto action = [this](QMenu* menu, const char* name, const QString& caption, const QKeySequence& keys,
                               void (TViewImageForm::*handler)()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };

    MnuFile = MainMenu1->addMenu(QStringLiteral("&File"));
    MnuFile->setObjectName(QStringLiteral("MnuFile"));
    OpenImageBtn = action(MnuFile, "OpenImageBtn", QStringLiteral("Open Image..."), QKeySequence(Qt::CTRL | Qt::Key_O),
                          &TViewImageForm::OpenImageBtnClick);
    SaveImageAsBtn = action(MnuFile, "SaveImageAsBtn", QStringLiteral("Save Image As..."),
                            QKeySequence(Qt::CTRL | Qt::Key_S), &TViewImageForm::SaveImageAsBtnClick);
    MnuFile->addSeparator();
    CloseWindow1 = action(MnuFile, "CloseWindow1", QStringLiteral("&Close Window"), QKeySequence(Qt::ALT | Qt::Key_F4),
                          &TViewImageForm::CloseWindow1Click);
    connect(MnuFile, &QMenu::aboutToShow, this, [this] { MnuFileClick(); });

    MnuEdit = MainMenu1->addMenu(QStringLiteral("&Edit"));
    MnuEdit->setObjectName(QStringLiteral("MnuEdit"));
    MnuCopy = action(MnuEdit, "MnuCopy", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C),
                     &TViewImageForm::MnuCopyClick);
    MnuPaste = action(MnuEdit, "MnuPaste", QStringLiteral("&Paste"), QKeySequence(), &TViewImageForm::MnuPasteClick);
    MnuEdit->addSeparator();
    MnuPlayAnimation = action(MnuEdit, "MnuPlayAnimation", QStringLiteral("Play &Animation"), QKeySequence(),
                              &TViewImageForm::MnuPlayAnimationClick);
    MnuPlayAnimation->setCheckable(true);
    MnuPlayAnimation->setEnabled(false);
    connect(MnuEdit, &QMenu::aboutToShow, this, [this] { MnuEditClick(); });

    // The wheel scrolls the window's way wherever it turns over the window:
    // the controls that would take it for themselves hand it to the window.
    for (QWidget* w : {ScrollBox1->viewport(), static_cast<QWidget*>(ScrollBox1->horizontalScrollBar()),
                       static_cast<QWidget*>(ScrollBox1->verticalScrollBar()), static_cast<QWidget*>(MainMenu1)})
        w->installEventFilter(this);
}

// ---------------------------------------------------------------------------
// The picture and the window

void TViewImageForm::ShowConversion(const platform::Bitmap& result, bool takeFocus) {
    SetPicture({});  // the old picture goes before the copy is made: one held at a time
    ShowPicture(output::OutputPicture(result, 24), takeFocus);
}

void TViewImageForm::ShowPicture(platform::Bitmap picture, bool takeFocus) {
    SetPicture(std::move(picture));
    ShowWindow(takeFocus);
}

void TViewImageForm::SetPicture(platform::Bitmap picture) {
    FinalImage->GetBitmap() = std::move(picture);
    PictureChanged();
}

const platform::Bitmap& TViewImageForm::Picture() const {
    return animation_ ? firstFrame_ : FinalImage->GetBitmap();
}

void TViewImageForm::ShowWindow(bool takeFocus) {
    // Shown for the first time, a window would take the focus from the window
    // manager unless told not to.
    setAttribute(Qt::WA_ShowWithoutActivating, !takeFocus);
    show();
    raise();
    if (takeFocus) activateWindow();
}

void TViewImageForm::SetSaveFolder(const QString& folder) { SavePicDlg.InitialDir = folder; }

// Must be called after ShowConversion, not before: showing the picture goes through
// PictureChanged, which clears the cells.
void TViewImageForm::SetConversionCells(engine::TextArt cells, const QString& title) {
    cells_ = std::move(cells);
    cellsTitle_ = title;
}

void TViewImageForm::SetConversionAnimation(const QString& source, const conversion::ConversionSettings& settings,
                                            const engine::QOR_RANDOM_CLASS::Snapshot& random) {
    animation_ = std::make_unique<conversion::AnimatedConversion>(source, settings, random, dialogs_);
    firstFrame_ = FinalImage->GetBitmap();  // the same rows, not a copy
    MnuPlayAnimation->setEnabled(true);
    MnuPlayAnimation->setChecked(true);
    // The first frame is the one shown: its conversion again gives its delay.
    int delay = 0;
    if (animation_->Next(delay)) playTimer_->start(delay);
    else MnuPlayAnimation->setChecked(false);
}

bool TViewImageForm::Playing() const { return animation_ != nullptr && MnuPlayAnimation->isChecked(); }

void TViewImageForm::MnuPlayAnimationClick() {
    if (!animation_) return;
    if (MnuPlayAnimation->isChecked()) playTimer_->start(0);
    else playTimer_->stop();
}

void TViewImageForm::ShowNextFrame() {
    if (!animation_ || !MnuPlayAnimation->isChecked()) return;
    if (!isVisible()) return;  // showing the window again goes on (showEvent)
    int delay = 0;
    try {
        if (!animation_->Next(delay)) {
            MnuPlayAnimation->setChecked(false);
            return;
        }
        FinalImage->GetBitmap() = output::OutputPicture(animation_->Result(), 24);
    } catch (const platform::Error& e) {
        MnuPlayAnimation->setChecked(false);
        BackToFirstFrame();
        dialogs_.ShowException(e);
        return;
    }
    FinalImage->Changed();
    playTimer_->start(delay);
}

void TViewImageForm::BackToFirstFrame() {
    playTimer_->stop();
    MnuPlayAnimation->setChecked(false);
    FinalImage->GetBitmap() = firstFrame_;
    FinalImage->Changed();
}

void TViewImageForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (Playing() && !playTimer_->isActive()) playTimer_->start(0);
}

void TViewImageForm::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    playTimer_->stop();
}

void TViewImageForm::PictureChanged() {
    // Whatever replaced the picture was not drawn from these cells, nor is
    // it a frame of the animation.
    cells_ = engine::TextArt{};
    cellsTitle_.clear();
    playTimer_->stop();
    animation_.reset();
    firstFrame_ = platform::Bitmap();
    MnuPlayAnimation->setChecked(false);
    MnuPlayAnimation->setEnabled(false);
    FinalImage->Changed();
    canvas_->resize(kPictureInset + FinalImage->width(), kPictureInset + FinalImage->height());
    // Save and Copy have shortcuts, and a shortcut must find its item enabled
    // as the menu would show it: their enabling follows the picture at once.
    SaveImageAsBtn->setEnabled(HasPicture());
    MnuCopy->setEnabled(HasPicture());
}

bool TViewImageForm::HasPicture() const { return FinalImage->GetBitmap().Width() > 0; }

void TViewImageForm::MnuFileClick() { SaveImageAsBtn->setEnabled(HasPicture()); }

void TViewImageForm::MnuEditClick() {
    MnuPaste->setEnabled(ClipboardHasPicture());
    MnuCopy->setEnabled(HasPicture());
}

// Hiding keeps the picture and its cells, so the window can be shown again with the same contents.
void TViewImageForm::CloseWindow1Click() { hide(); }

// ---------------------------------------------------------------------------
// Loading: Open Image and dropped files

void TViewImageForm::OpenImageBtnClick() {
    platform::UseFolderOfFileName(openPicDlg_);
    const std::optional<platform::FileDialogResult> chosen = dialogs_.OpenFile(openPicDlg_);
    if (!chosen) return;
    // The choice is written back into the request shared with the main window, so the next open
    // dialog in either window starts from it. A cancelled dialog returns earlier and changes
    // nothing.
    openPicDlg_.FilterIndex = chosen->FilterIndex;
    openPicDlg_.FileName = chosen->FileName;
    platform::UseFolderOfFileName(openPicDlg_);
    LoadImage(chosen->FileName);
}

// Loads only the first local file of a drop and ignores the others. The flag is raised around
// LoadImage alone, which reads it to choose the wording of an error or to stay silent.
void TViewImageForm::WMDropFiles(const QList<QUrl>& files) {
    const QString first = platform::FirstLocalFile(files);
    if (first.isEmpty()) return;
    raise();
    activateWindow();
    DroppingFile = true;
    LoadImage(first);
    DroppingFile = false;
}

void TViewImageForm::LoadImage(const QString& path) {
    // Starting from a failure code covers the case where the loader throws before returning one:
    // after the exception box the loading error below is then shown as well, with this number.
    std::uint32_t result = conversion::kDecoderFailed;
    try {
        result = conversion::LoadImage(FinalImage->Picture(), path, true, dialogs_);
    } catch (const platform::Error& e) {
        // A picture the platform cannot hold fails like a damaged one.
        FinalImage->Picture().Clear();
        dialogs_.ShowException(e);
    }
    // Runs after success and failure alike, because the loader works directly on the control's
    // picture and the catch above empties it.
    PictureChanged();
    if (result == conversion::kLoaded) return;
    // A dropped file that is no picture is passed over without a word.
    if (result == conversion::kFallbackFailed && DroppingFile) return;
    dialogs_.ShowError(QStringLiteral("Error loading picture.\n\n") +
                       (DroppingFile ? QStringLiteral("ViewImageForm::LoadImage() - Drop file ")
                                     : QStringLiteral("ViewImageForm::LoadImage() ")) +
                       QStringLiteral("- Error #: ") + QString::number(result));
}

// Only a drag that carries a local file is accepted. Qt sends the later move and drop events only
// to a widget that accepted the enter event.
void TViewImageForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!platform::FirstLocalFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TViewImageForm::dragMoveEvent(QDragMoveEvent* event) {
    if (!platform::FirstLocalFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TViewImageForm::dropEvent(QDropEvent* event) {
    if (platform::FirstLocalFile(event->mimeData()).isEmpty()) return;
    event->acceptProposedAction();
    WMDropFiles(event->mimeData()->urls());
}

// ---------------------------------------------------------------------------
// Clipboard

void TViewImageForm::MnuCopyClick() {
    if (!HasPicture() || Picture().Image().isNull()) return;
    QGuiApplication::clipboard()->setMimeData(new PictureMimeData(Picture().Image()));
}

void TViewImageForm::MnuPasteClick() {
    if (!ClipboardHasPicture()) return;
    try {
        QImage picture = ClipboardPicture();
        if (picture.isNull()) return;
        // The size is checked before Adopt, so a picture refused by an exception never reaches the
        // bitmap.
        platform::CheckPictureSize(picture.width(), picture.height());
        FinalImage->GetBitmap().Adopt(std::move(picture));
    } catch (const platform::Error& e) {
        dialogs_.ShowException(e);
    } catch (const std::bad_alloc&) {
        dialogs_.ShowException(platform::Error(QStringLiteral("Out of memory: the pasted picture could not be taken.")));
    }
    PictureChanged();
}

// ---------------------------------------------------------------------------
// The wheel

void TViewImageForm::FormMouseWheel(int delta) {
    QScrollBar* bar = ScrollBox1->verticalScrollBar();
    bar->setValue(bar->value() - delta);  // the scroll bar keeps it within its range
}

void TViewImageForm::wheelEvent(QWheelEvent* event) {
    FormMouseWheel(event->angleDelta().y());
    event->accept();
}

// Returning true ends the event here. Otherwise the viewport or a scroll bar would also handle the
// wheel and the picture would scroll twice.
bool TViewImageForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Saving

void TViewImageForm::SaveImageAsBtnClick() {
    if (saving_) return;  // a JPEG retry lets events in; one save at a time
    platform::UseFolderOfFileName(SavePicDlg);
    const std::optional<platform::FileDialogResult> chosen = dialogs_.SaveFile(SavePicDlg);
    if (!chosen) return;
    SavePicDlg.FilterIndex = chosen->FilterIndex;
    SavePicDlg.FileName = chosen->FileName;
    const output::Format format = output::FormatOfFilter(output::Dialog::PictureSave, chosen->FilterIndex);
    SavePicDlg.DefaultExt = output::Extension(format).mid(1);

    if (output::KindOf(format) == output::Kind::Document && !HasConversionCells()) {
        dialogs_.ShowError(QString::fromLatin1(output::kOnlyConvertedPicture));
        return;
    }

    const QScopedValueRollback<bool> oneAtATime(saving_, true);
    const QString& path = chosen->FileName;
    try {
        if (format == output::Format::Jpg) {
            SaveJpeg(path);
        } else if (format == output::Format::Gif) {
            SaveGif(path);
        } else {
            platform::ScopedScreenCursor busy(platform::ScreenCursor::Busy);
            output::Result result;
            result.Cells = &cells_;
            result.Title = cellsTitle_;
            result.Picture = &Picture();
            output::Write(format, path, result);
        }
    } catch (const platform::Error& e) {
        dialogs_.ShowException(e);
    } catch (const std::bad_alloc&) {
        dialogs_.ShowException(platform::Error(QStringLiteral("Out of memory: the picture could not be saved.")));
    }
}

void TViewImageForm::SaveJpeg(const QString& path) {
    jpegForm_.ShowModal();
    // The save's own reference to the rows: events run between attempts, and
    // a picture replaced meanwhile must not change what this save writes.
    const platform::Bitmap saved = Picture();
    output::Result picture;
    picture.Picture = &saved;
    picture.JpegQuality = jpegForm_.Quality();
    picture.Jpeg = jpegEncoder_;
    picture.AfterJpegFailure = [this](int lowered) {
        jpegForm_.SetQuality(lowered);  // kept for the next save and the batch run
        QCoreApplication::processEvents();
    };
    output::JpegSaveResult result;
    {
        platform::ScopedScreenCursor busy(platform::ScreenCursor::Busy);
        result = output::Write(output::Format::Jpg, path, picture).Jpeg;
    }
    output::ReportJpegSave(result, dialogs_);
    if (!result.Saved) return;
    if (dialogs_.Message(platform::MessageKind::Confirmation, QStringLiteral("Update image with saved JPEG file?\n"),
                         platform::Buttons::YesNo) != platform::Answer::Yes)
        return;
    // The picture as the file holds it; a failing reload shows the loader's own messages.
    try {
        conversion::LoadImage(FinalImage->Picture(), path, true, dialogs_);
    } catch (const platform::Error& e) {
        FinalImage->Picture().Clear();
        dialogs_.ShowException(e);
    }
    PictureChanged();
}

void TViewImageForm::SaveGif(const QString& path) {
    if (animation_) {
        SaveAnimation(path);
        return;
    }
    QImage reduced;
    {
        platform::ScopedScreenCursor busy(platform::ScreenCursor::Busy);
        output::Result picture;
        picture.Picture = &FinalImage->GetBitmap();
        reduced = output::Write(output::Format::Gif, path, picture).Palette;
    }
    if (dialogs_.Message(platform::MessageKind::Confirmation, QStringLiteral("Update image with saved GIF file?\n"),
                         platform::Buttons::YesNo) != platform::Answer::Yes)
        return;
    // The palette picture the encoder wrote: the file is not read back.
    FinalImage->GetBitmap().Adopt(std::move(reduced));
    PictureChanged();
}

// Every frame converted again, as the batch converter does it, from the state
// of the random source the shown picture started from, and written as it
// comes: the window's picture stays as it is.
void TViewImageForm::SaveAnimation(const QString& path) {
    batch::BatchJob job;
    job.Conversion = animation_->Settings();
    job.Format = output::Format::Gif;
    job.PixelFormat = 24;
    job.PictureWriteErrorEndsRun = true;  // a file that cannot be written is an error box
    engine::CQOR_ASCIIToText engine(dialogs_);
    engine.Random.Restore(animation_->Random());
    batch::SourceOutcome outcome;
    {
        platform::ScopedScreenCursor busy(platform::ScreenCursor::Busy);
        outcome = batch::ConvertSource(engine, job, batch::Source{animation_->Path()}, path, dialogs_);
    }
    switch (outcome.FailedAt) {
        case batch::SourceStep::None:
        case batch::SourceStep::Load: break;  // the loader has said why
        case batch::SourceStep::Capture:
        case batch::SourceStep::Convert:
            dialogs_.ShowError(conversion::ConversionFailureText(
                conversion::FailureSpeaker::ConvertCommand,
                outcome.FailedAt == batch::SourceStep::Capture ? conversion::ConversionStep::Capture
                                                               : conversion::ConversionStep::Convert,
                conversion::OutputKind::Picture, outcome.Error));
            break;
        case batch::SourceStep::Write:
            dialogs_.ShowError(outcome.Refusal.isEmpty() ? outcome.Reason : outcome.Refusal);
            break;
    }
    if (outcome.Ok() && !outcome.Damage.isEmpty())
        dialogs_.Message(platform::MessageKind::Warning,
                         QStringLiteral("The animation was saved with the %1 frames that could be read.\n\n%2")
                             .arg(outcome.Frames)
                             .arg(outcome.Damage),
                         platform::Buttons::Ok);
}

}  // namespace picture_window
