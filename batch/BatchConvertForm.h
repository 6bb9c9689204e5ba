// SPDX-License-Identifier: GPL-2.0-or-later
// TBatchConvertForm: the batch converter's window. It converts every picture
// of a folder tree with the main window's settings and writes text files or
// pictures into an output folder.
//
//   Convert!  --> the controls read into a BatchJob  (batch/BatchJob.h)
//             --> BatchRun: start checks, the list, the sort, every picture
//                 through ConvertSource                (batch/BatchRun.h)
//             --> its hooks answered here: status, progress bar, pending
//                 events and Stop, the main window's settings read afresh
//                 for every picture, the JPEG quality dialog, the output
//                 folder opened at the end
//
// Everything runs inside the click on the user-interface thread; pending
// events are let through at fixed points, where a confirmed Stop sets
// Cancelled. Every box goes through the Dialogs service. A run holds the
// window locked (RunLock) until it ends, whichever way it ends.
//
// What it needs of the rest of the program comes in through MainWindowLink
// and the shared JPEG quality dialog; the main window's output list reaches
// SetOutputKind (its Companions::SetBatchOutputKind hook); a folder from the
// command line goes into SourceDirEdit through SetSourceFolder.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "batch/BatchJob.h"
#include "batch/BatchRun.h"
#include "conversion/ConversionSettings.h"
#include "engine/ASCIIToText.h"
#include "output/PictureSave.h"
#include "platform/Dialogs.h"
#include "platform/picture_io/PictureTypes.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace picture_window {
class TJPEGForm;
}

namespace batch {

// The main window as the batch converter uses it.
struct MainWindowLink {
    QWidget* Window = nullptr;  // this window starts just below it; disabled while a run goes on
    QString DocumentsDir;       // ends with "/" (or is empty)
    // The conversion settings as the main window's controls hold them now;
    // throws platform::Error when a field holds no number.
    std::function<conversion::ConversionSettings()> ReadSettings;
};

class TBatchConvertForm : public QWidget {
    Q_OBJECT
    // First, for the engine's boxes too: the service, with this window's boxes.
    std::unique_ptr<platform::Dialogs> windowDialogs_;

public:
    TBatchConvertForm(platform::Dialogs& dialogs, MainWindowLink mainWindow, picture_window::TJPEGForm& jpegForm,
                      QWidget* parent = nullptr);
    ~TBatchConvertForm() override;

    // The main window's output list: text output offers the text formats
    // (".txt"), picture output the picture window's formats and the pixel
    // formats.
    void SetOutputKind(bool textOutput);
    // A source folder from the command line: shown as the source, and the
    // Convert button enabled (whether the folder exists is the run's check).
    void SetSourceFolder(const QString& folder);
    // The source folder as shown (a folder from the command line starts the window).
    QString SourceFolder() const;

    // ---- Controls ----
    QLabel* Label3;
    QFrame* BevelSource;
    QFrame* BevelOutput;
    QLabel* Label1;
    QLineEdit* SourceDirEdit;
    QPushButton* BrowseSourceBtn;
    QLabel* Label8;
    QComboBox* CbxMasks;
    QCheckBox* SortChkBox;
    QCheckBox* IncludeSubChkBox;
    QLabel* Label2;
    QLineEdit* OutputEdit;
    QPushButton* BrowsOutputBtn;
    QLabel* Label4;
    QComboBox* OutputFormatBox;
    QLabel* Label7;
    QComboBox* PixelFormatBox;
    QLabel* Label5;
    QComboBox* OutputNameBox;
    QLabel* Label6;
    QLineEdit* PrefixEdit;
    QPushButton* StartBtn;
    QPushButton* StopBtn;
    QCheckBox* OpenFinChkBox;
    QFrame* ProgressBevel;
    QFrame* ProgressShape;
    QLabel* StatusLbl;

    // ---- State ----
    engine::CQOR_ASCIIToText Converter;  // this window's own engine, never reseeded
    const QStringList ImageFormats = output::ListedExtensions(output::Dialog::PictureSave);
    const QStringList TextFormats = output::ListedExtensions(output::Dialog::BatchText);
    QColor StatusColor = Qt::black;
    bool OverSourceEdit = false;
    bool OverOutputEdit = false;
    bool Cancelled = false;
    QString MaskList;
    bool IncludeSubFolders = true;
    // What writes a JPEG file at a quality (tests put in one that fails).
    output::JpegEncoder JpegWriter = output::DefaultJpegEncoder();

    // ---- Handlers ----
    void FormMouseMove();
    void SourceDirEditMouseMove();
    void OutputEditMouseMove();
    void BrowseSourceBtnClick();
    void BrowsOutputBtnClick();
    void StartBtnClick();
    void StopBtnClick();
    // A path dropped from the file manager: its folder goes to the folder
    // field the pointer last moved over.
    void WMDropFiles(const QString& path);

    void LockControls();
    void UnlockControls();
    void PulseStatusColor(double step);
    // The job of a run, from the controls as they are now.
    BatchJob MakeJob() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateControls();
    void ConnectHandlers();
    // The folder browser of one folder field; true when the field changed.
    bool BrowseFolder(QLineEdit* field);
    // Notes which folder field is under a dragged item at pos.
    void TrackPointer(const QPoint& pos);
    void ProcessEvents();
    void SetStatus(const QString& text);
    void SetStatusColor(const QColor& colour);
    void SetProgress(double share);

    // The run (BatchWindowRun.cpp).
    class RunLock;
    void OpenOutputFolder(const QString& folder);

    platform::Dialogs& dialogs_;  // *windowDialogs_
    MainWindowLink main_;
    picture_window::TJPEGForm& jpegForm_;
    bool running_ = false;
    BatchRun run_;  // the list of the last run stays in it
    // The status colour's pulse, kept for the life of the window.
    int pulseDirection_ = 1;
    double pulseLevel_ = 255.0;
};

}  // namespace batch
