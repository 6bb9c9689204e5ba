// SPDX-License-Identifier: GPL-2.0-or-later
// TDisplayForm: the main window. It owns every conversion setting (as the texts
// of its controls), the source picture and the engine that converts it. The
// settings leave it as one conversion::ConversionSettings (ReadSettings), which
// conversion::RunConversion turns into engine calls.
//
//   Step 1  Browse / drop / first paint --> LoadImage into SourceImage
//           --> preview fitted, colour previews refreshed, InitializeConverter
//   Step 2  output format, letters per row, font, font and back colour
//           (number fields: ApplyFontSettings; colour rows: colour::ColorRow)
//   Step 3  character set, height ratio, Convert and the other windows
//
// The other windows (text, picture, batch converter, About box) are reached
// through Companions, whose hooks may be empty while a window does not exist.
// Every message box and dialog goes through the Dialogs service.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/Folders.h"
#include "app/NumberField.h"
#include "colour/ColorControls.h"
#include "conversion/ConversionSettings.h"
#include "engine/ASCIIToText.h"
#include "engine/QorRandom.h"
#include "platform/Bitmap.h"
#include "platform/Dialogs.h"
#include "platform/Font.h"
#include "platform/Numbers.h"

class QAction;
class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace conversion {
class LivePreview;
struct PreviewResult;
}  // namespace conversion

namespace app {

class PictureBox;
class TAdjustPictureForm;

// The other windows as this one uses them. An empty hook stands for a window
// that does not exist (yet); the call is then skipped.
struct Companions {
    // Text window.
    std::function<void()> ShowTextWindow{};
    std::function<QString()> TextFileToOpen{};  // its CurrentTextFile, filled from the command line
    std::function<void(const QString&)> LoadText{};
    std::function<void(const QString&)> SetTextDialogFolder{};  // initial folder of its open and save dialogs
    std::function<platform::Font()> TextFont{};                  // the font its text is shown in
    // Replaces its text (every row followed by CR LF), shown in the font on the
    // background colour, and shows the window (not modal), in front; with
    // takeFocus it becomes the active window, without (a live preview) the
    // focus stays where it is.
    std::function<void(const platform::Font& font, platform::Color background, const QString& text, bool takeFocus)>
        ShowTextResult{};
    // Picture window.
    std::function<void()> ShowPictureWindow{};
    // Takes its own 24-bit copy of the picture and shows the window (takeFocus
    // as for the text); throws platform::Error when the copy cannot be made.
    std::function<void(const platform::Bitmap& picture, bool takeFocus)> ShowPictureResult{};
    // The cells the picture just shown was drawn from, and the source's file
    // name, for saving it as a drawing or a web page.
    std::function<void(engine::TextArt cells, const QString& sourceName)> ShowPictureCells{};
    std::function<void(const QString&)> SetPictureSaveFolder{};
    // After ShowPictureResult, when the source is animated: the source, the
    // settings the picture was converted with and the random state that
    // conversion started from, so the window can play and save every frame.
    std::function<void(const QString& source, const conversion::ConversionSettings& settings,
                       const engine::QOR_RANDOM_CLASS::Snapshot& random)>
        ShowPictureAnimation{};
    // Batch converter.
    std::function<QWidget*()> BatchWindow{};
    std::function<QString()> BatchSourceFolder{};               // its source folder as shown
    std::function<void(bool textOutput)> SetBatchOutputKind{};  // its output formats follow ours
    // About box: a fresh one each time, owned by this window while it is shown.
    std::function<std::unique_ptr<QDialog>(QWidget* owner)> MakeAboutBox{};
};

class TDisplayForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TDisplayForm(platform::Dialogs& dialogs, const SystemFolders& folders = SystemFolders::FromSystem(),
                          QWidget* parent = nullptr);
    ~TDisplayForm() override;

    void SetCompanions(Companions companions) { companions_ = std::move(companions); }
    // What File > Exit does after releasing the engine's buffers (the
    // application's quit unless replaced).
    void SetQuitAction(std::function<void()> quit) { quit_ = std::move(quit); }

    // ---- State read by other windows ----
    bool LoadWithoutDialog = false;
    QString ProgramDir;
    QString DocumentsDir;
    QString PicturesDir;
    QString TempDir;
    QString SourceImagePath;
    QString FileExtension;
    QString LastCharsPerRow;
    QString LastFontSize;
    QString LastHeightStretch;
    platform::Rgb CustomFontColor;
    platform::Rgb CustomBackColor;

private:
    std::unique_ptr<platform::Dialogs> windowDialogs_;  // the service, this window's boxes
    platform::Dialogs& dialogs_;

public:
    engine::CQOR_ASCIIToText Converter;
    engine::QOR_RANDOM_CLASS ColorRandom;

    // ---- Controls ----
    QLabel* Label2;  // Step 1.
    QLabel* Label1;
    QLineEdit* SourceEdit;
    QPushButton* BrowseSourceBtn;
    QFrame* ImageBevel;
    PictureBox* SourceImage;
    QLabel* LblDragPictureHere;
    QLabel* Label3;  // Step 2.
    QLabel* Label4;
    QComboBox* OutputBox;
    QLabel* Label6;
    QLineEdit* CharsPerRowEdit;
    QLabel* Label22;
    QComboBox* FontNameBox;
    QLabel* Label21;
    QComboBox* FontStyleBox;
    QLabel* Label23;
    QComboBox* FontStyle2Box;
    QLabel* Label5;
    QLineEdit* FontSizeEdit;
    QLabel* Label7;
    QComboBox* FontColorBox;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label10;
    QLineEdit* RedFontEdit;
    QLineEdit* GreenFontEdit;
    QLineEdit* BlueFontEdit;
    QLabel* Label11;
    QFrame* FontShape;
    PictureBox* FontColorImage;
    QLabel* Label12;
    QComboBox* BackColorBox;
    QLabel* Label13;
    QLabel* Label14;
    QLabel* Label15;
    QLineEdit* RedBackEdit;
    QLineEdit* GreenBackEdit;
    QLineEdit* BlueBackEdit;
    QLabel* Label16;
    QFrame* Shape1;
    PictureBox* BackColorImage;
    QLabel* Label18;  // Step 3.
    QLabel* Label17;
    QLineEdit* CharSetEdit;
    QLabel* Label20;
    QLineEdit* HeightStretchEdit;
    QPushButton* ConvertBtn;
    QPushButton* BatchConvertBtn;
    QPushButton* ViewTextBtn;
    QPushButton* ViewImageBtn;
    PictureBox* RandImage;  // the random brush swatch, never shown
    platform::FileDialogRequest OpenPicDlg;
    platform::CustomColors ColorDlgCustomColors{};

    // ---- Menu ----
    QAction* Exit1;
    QAction* MnuBatchConverter;
    QAction* MnuTextWindow;
    QAction* MnuImageWindow;
    QAction* MnuAdjustPicture;
    // The tone controls and the character set tools; its values are part of
    // every conversion's settings (ReadSettings).
    TAdjustPictureForm* AdjustPicture;
    QAction* About1;
    // After the window items and a separator: the live preview, off at start.
    QAction* MnuLivePreview;
    // Beside the menus while the preview is on: what it is doing or waiting for.
    QLabel* LivePreviewLabel;

    // ---- Handlers ----
    void FormShow();
    void FormPaint();
    void Exit1Click();
    void About1Click();

    void BrowseSourceBtnClick();
    void WMDropFiles(const QList<QUrl>& files);
    void FitSourcePreview();
    bool InitializeConverter();
    // Converts the source picture with the current settings into the text
    // window or the picture window.
    void ConvertBtnClick();

    void ViewTextBtnClick();
    void ViewImageBtnClick();
    void BatchConvertBtnClick();
    // View > Adjust Picture: shows the dialog (not modal).
    void AdjustPictureClick();
    // The dialog's character set tools write the character set field: a
    // preset's set, or the field's set ordered by the ink of the font settings
    // (characters the font has no glyph for are reported).
    void PresetChosen(const QString& charSet);
    void OrderByInkClick();

    void CharsPerRowEditChange();
    void FontSizeEditChange();
    void HeightStretchEditChange();
    void CharsPerRowEditExit();
    void FontSizeEditExit();
    void HeightStretchEditExit();
    // Writes the font settings (name, styles, size unless "Current Font & Style",
    // and always the font colour) into a font. Throws platform::Error when the
    // size or a colour field holds no number.
    void ApplyFontSettings(platform::Font& font);

    // ---- The settings as one value ----
    // Every conversion setting as the controls hold it now: the output list's
    // item, the number fields, the character set, the font lists and both colour
    // rows (list text and components). Throws platform::Error with the
    // platform's conversion message when a number field or a colour field holds
    // no number; the size field is read only when the font name uses it (with
    // "Current Font & Style" a size still being typed gives the last accepted one),
    // and the fields of a row showing a random entry only when they hold numbers
    // (the Convert command draws into them before it reads them; 0 otherwise).
    // The Convert command and the batch run call it for every conversion; nothing
    // changes in the window.
    conversion::ConversionSettings ReadSettings() const;
    // One colour row as its controls hold it (throws as ReadSettings does); what
    // the Convert command reads back after drawing random components into it.
    conversion::ColourSetting ReadFontColour() const;
    conversion::ColourSetting ReadBackColour() const;
    // Shows the settings in the controls: selects the list entries (without
    // their change handling), writes the fields (values in range also become
    // the last accepted texts), shows each colour row's entry and components
    // (ColorRow::Show) and repaints the previews. A change of the output kind
    // runs the output list's change handling.
    void WriteSettings(const conversion::ConversionSettings& settings);

    void OutputBoxChange();
    void FontColorBoxChange();
    void BackColorBoxChange();
    void FontColorImageClick();
    void BackColorImageClick();

    // ---- Live preview ----
    // While MnuLivePreview is checked and a picture has been chosen, every
    // change that Convert would read converts again after a pause of
    // kLivePreviewPauseMs, on the preview's worker with its own engine, and the
    // result goes to the window Convert would use. Fields that do not hold
    // numbers in their ranges make it wait, without a message.
    static constexpr int kLivePreviewPauseMs = 150;
    void MnuLivePreviewClick(bool on);
    // A setting or the picture changed: the pause starts again.
    void LivePreviewChange();
    // The pause has passed: the current settings go to the worker.
    void RunLivePreview();

    colour::ColorRow& FontRow() { return *fontRow_; }
    colour::ColorRow& BackRow() { return *backRow_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateControls();
    void CreateLayout();
    void CreateMenus();
    void ConnectHandlers();
    void SetTabOrder();
    void FindFolders(const SystemFolders& folders);
    // The two ends of a conversion that succeeded.
    void ShowTextResult(const conversion::ConversionSettings& settings, const QString& text, bool takeFocus = true);
    bool ShowPictureResult();  // false: nothing shown
    void ConnectLivePreview();
    // Every field the settings would be read from holds a number in its range.
    bool FieldsReadyForPreview() const;
    void ReceivePreview(conversion::PreviewResult& result);
    void ShowPreviewState(const QString& text);
    // What the output list's selected item asks for.
    conversion::OutputKind OutputShown() const;
    // Height ratio, letters per row and character set, in this order.
    void ReadGridSettings(conversion::ConversionSettings& settings) const;
    // Font name, styles, size and the font colour row.
    void ReadFontSettings(conversion::ConversionSettings& settings) const;
    colour::ColorRow* RowOf(const QObject* field);
    // Runs the exit handling of the number or colour field being edited when
    // another control of this window takes the focus.
    void FocusMoved(QWidget* now);
    bool IsCheckedField(const QWidget* w) const;

    Companions companions_;
    std::function<void()> quit_;
    std::unique_ptr<colour::ColorRow> fontRow_;
    std::unique_ptr<colour::ColorRow> backRow_;
    std::unique_ptr<NumberField> charsPerRow_;
    std::unique_ptr<NumberField> fontSize_;
    std::unique_ptr<NumberField> heightStretch_;
    QDialog* aboutBox_ = nullptr;
    QPointer<QLineEdit> editing_;  // the number or colour field the user is in, if any
    bool firstPaint_ = true;
    bool batchShownBefore_ = false;
    bool exiting_ = false;
    bool pictureChosen_ = false;  // a picture has been loaded since the window opened
    bool converting_ = false;     // Convert runs: its own writes into the fields start no preview
    bool sourceAnimated_ = false;  // the source picture has frames after the one shown
    QTimer* previewPause_ = nullptr;
    std::uint32_t previewSeed_ = 0;  // the random colours of this preview session
    std::unique_ptr<conversion::LivePreview> livePreview_;  // made when the preview is first turned on
};

}  // namespace app
