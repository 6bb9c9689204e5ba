// SPDX-License-Identifier: GPL-2.0-or-later
// TViewImageForm: the picture window. It shows the character picture a
// conversion produced and lets the user scroll it, copy it, replace it (Open
// Image, a dropped file, Paste) and save it as BMP, JPEG, GIF or PNG, and a
// converted one also as an SVG drawing or a web page.
//
//   Convert ---ShowConversion: 24-bit copy---> FinalImage (the one bitmap held)
//   Open Image / drop ---conversion::LoadImage---> FinalImage
//   Paste <---clipboard--- / Copy ---> clipboard (image/png, Qt's image type)
//   Save Image As ---SavePicDlg, filter index---> output::Write (output/Formats.h)
//                 JPEG: TJPEGForm's quality, retried lower on failure
//                 SVG, HTML: the conversion's cells (SetConversionCells)
//                 GIF of an animated source: every frame (SetConversionAnimation)
//   an animated source ---AnimatedConversion, a timer---> each frame in turn
//
// The window is built once, hidden, and lives for the run; closing it only
// hides it. It stays above the main window (start-up sees to that). It takes what
// it shares with the main window (the picture open dialog, with its filter and
// last folder) as a reference; every box and dialog goes through Dialogs.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QUrl>

#include "conversion/AnimatedConversion.h"
#include "conversion/ConversionSettings.h"
#include "engine/QorRandom.h"
#include "engine/TextArt.h"
#include "output/Formats.h"
#include "platform/Bitmap.h"
#include "platform/Dialogs.h"

class QAction;
class QMenu;
class QMenuBar;
class QScrollArea;
class QTimer;

namespace picture_window {

class PictureView;
class TJPEGForm;

class TViewImageForm : public QMainWindow {
    Q_OBJECT
public:
    // openPicDlg is the main window's picture open dialog, shared so both
    // windows open pictures from the same filter and folder; it must outlive
    // this window. The window is nobody's child: start-up keeps it above the
    // main window (a child would be disabled with the main window during a
    // batch run).
    TViewImageForm(platform::Dialogs& dialogs, TJPEGForm& jpegForm, platform::FileDialogRequest& openPicDlg);
    ~TViewImageForm() override;

    // ---- For the Convert command and the main window ----
    // Shows a conversion's picture: the window empties its bitmap (the old
    // picture is released before the new one is made, so one copy is held at
    // a time), takes a 24-bit copy of the picture and shows itself. Throws
    // platform::Error when the copy cannot be made (too large for the memory
    // left); the window then holds no picture and is not shown. takeFocus
    // as for ShowWindow.
    void ShowConversion(const platform::Bitmap& result, bool takeFocus = true);
    // Takes a picture that is ready to be held (moved in, not copied again)
    // and shows the window.
    void ShowPicture(platform::Bitmap picture, bool takeFocus = true);
    // Replaces the shown picture without showing the window.
    void SetPicture(platform::Bitmap picture);
    // The cells of the conversion just shown (ShowConversion), which Save
    // Image As writes as a drawing or a web page titled with title (the
    // source's file name). Any other picture the window takes drops them.
    void SetConversionCells(engine::TextArt cells, const QString& title);
    bool HasConversionCells() const { return !cells_.Empty(); }
    // After ShowConversion, when the source is an animated picture: the
    // source, the settings the shown picture was converted with and the state
    // of the random source before that conversion. The window then plays the
    // animation, each frame converted as it comes (MnuPlayAnimation pauses
    // it), and Save Image As in GIF writes it as an animated GIF; other
    // formats and Copy take the first frame. Any other picture the window
    // takes ends it.
    void SetConversionAnimation(const QString& source, const conversion::ConversionSettings& settings,
                                const engine::QOR_RANDOM_CLASS::Snapshot& random);
    bool HasAnimation() const { return animation_ != nullptr; }
    bool Playing() const;
    const platform::Bitmap& Picture() const;
    // Shows the window maximised and in front; without takeFocus (a live
    // preview) the keyboard focus stays in the window that has it.
    void ShowWindow(bool takeFocus = true);
    // The folder Save Image As starts in (the source picture's folder).
    void SetSaveFolder(const QString& folder);

    // The JPEG encoder Save Image As uses; tests put in a failing one.
    void SetJpegEncoder(output::JpegEncoder encoder) { jpegEncoder_ = std::move(encoder); }

    // ---- Controls ----
    QScrollArea* ScrollBox1;
    PictureView* FinalImage;
    QMenuBar* MainMenu1;
    QMenu* MnuFile;
    QAction* OpenImageBtn;
    QAction* SaveImageAsBtn;
    QAction* CloseWindow1;
    QMenu* MnuEdit;
    QAction* MnuCopy;
    QAction* MnuPaste;
    QAction* MnuPlayAnimation;  // checked while an animation plays
    platform::FileDialogRequest SavePicDlg;

    // True only while a dropped file loads: it changes the load error's wording
    // and silences the error for a file that is no picture.
    bool DroppingFile = false;

    // ---- Handlers ----
    void MnuFileClick();
    void MnuEditClick();
    void OpenImageBtnClick();
    void SaveImageAsBtnClick();
    void CloseWindow1Click();
    void MnuCopyClick();
    void MnuPasteClick();
    void MnuPlayAnimationClick();
    void FormMouseWheel(int delta);
    void WMDropFiles(const QList<QUrl>& files);
    void LoadImage(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void CreateControls();
    void CreateMenus();
    void PictureChanged();
    bool HasPicture() const;
    void SaveJpeg(const QString& path);
    void SaveGif(const QString& path);
    void SaveAnimation(const QString& path);
    void ShowNextFrame();
    // Stops the animation and shows its first frame again.
    void BackToFirstFrame();

    std::unique_ptr<platform::Dialogs> windowDialogs_;  // the service, this window's boxes
    platform::Dialogs& dialogs_;
    TJPEGForm& jpegForm_;
    QWidget* canvas_;  // the scroll area's contents: FinalImage, 8 pixels in
    bool saving_ = false;
    platform::FileDialogRequest& openPicDlg_;
    engine::TextArt cells_;
    QString cellsTitle_;
    output::JpegEncoder jpegEncoder_ = output::DefaultJpegEncoder();
    std::unique_ptr<conversion::AnimatedConversion> animation_;
    platform::Bitmap firstFrame_;  // the conversion's own picture, for saves and Copy
    QTimer* playTimer_;
};

}  // namespace picture_window
