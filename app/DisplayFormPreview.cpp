// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's live preview: the settings as they change go to the
// preview's worker after a pause, and its newest result goes to the text or
// picture window the way a Convert result does.
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRandomGenerator>
#include <QTimer>

#include "app/AdjustPictureForm.h"
#include "app/DisplayForm.h"
#include "app/PictureBox.h"
#include "conversion/LivePreview.h"
#include "conversion/NamedColors.h"
#include "platform/Error.h"

namespace app {

void TDisplayForm::ConnectLivePreview() {
    previewPause_ = new QTimer(this);
    previewPause_->setSingleShot(true);
    previewPause_->setInterval(kLivePreviewPauseMs);
    connect(previewPause_, &QTimer::timeout, this, [this] { RunLivePreview(); });
    // Every control Convert reads; these run after the controls' own handling.
    for (QLineEdit* field : {CharsPerRowEdit, FontSizeEdit, HeightStretchEdit, CharSetEdit, RedFontEdit,
                             GreenFontEdit, BlueFontEdit, RedBackEdit, GreenBackEdit, BlueBackEdit})
        connect(field, &QLineEdit::textChanged, this, [this] { LivePreviewChange(); });
    for (QComboBox* list : {OutputBox, FontNameBox, FontStyleBox, FontStyle2Box, FontColorBox, BackColorBox})
        connect(list, &QComboBox::currentIndexChanged, this, [this] { LivePreviewChange(); });
    // The Adjust Picture dialog's tone values are read by Convert as well.
    connect(AdjustPicture, &TAdjustPictureForm::Changed, this, [this] { LivePreviewChange(); });
}

void TDisplayForm::MnuLivePreviewClick(bool on) {
    if (!on) {
        previewPause_->stop();
        if (livePreview_) livePreview_->Cancel();
        LivePreviewLabel->hide();
        return;
    }
    if (!livePreview_)
        livePreview_ = std::make_unique<conversion::LivePreview>(
            [this](conversion::PreviewResult& result) { ReceivePreview(result); });
    previewSeed_ = QRandomGenerator::global()->generate();
    LivePreviewLabel->show();
    RunLivePreview();
}

void TDisplayForm::LivePreviewChange() {
    if (!MnuLivePreview->isChecked() || converting_) return;
    previewPause_->start();
}

bool TDisplayForm::FieldsReadyForPreview() const {
    if (!charsPerRow_->InRange() || !heightStretch_->InRange()) return false;
    if (FontNameBox->currentText() != conversion::kCurrentFontAndStyle && !fontSize_->InRange()) return false;
    // A row showing a random entry gets its colour drawn; its fields are not read.
    const conversion::Range<int> component = conversion::kColourComponentRange;
    const auto rowReady = [&component](const QComboBox* list, std::initializer_list<const QLineEdit*> fields) {
        if (colour::IsRandomEntry(list->currentText())) return true;
        for (const QLineEdit* field : fields)
            if (platform::JudgeIntText(field->text(), component.Low, component.High) != platform::FieldText::InRange)
                return false;
        return true;
    };
    return rowReady(FontColorBox, {RedFontEdit, GreenFontEdit, BlueFontEdit}) &&
           rowReady(BackColorBox, {RedBackEdit, GreenBackEdit, BlueBackEdit});
}

void TDisplayForm::RunLivePreview() {
    if (!MnuLivePreview->isChecked() || !livePreview_) return;
    previewPause_->stop();
    if (!pictureChosen_) {
        ShowPreviewState(QStringLiteral("Preview: choose a picture"));
        return;
    }
    std::optional<conversion::ConversionSettings> settings;
    if (FieldsReadyForPreview()) {
        try {
            settings = ReadSettings();
        } catch (const platform::Error&) {
            // Judged ready, yet not read: wait as for any field being typed in.
        }
    }
    if (!settings) {
        livePreview_->Cancel();
        ShowPreviewState(QStringLiteral("Preview: waiting for valid numbers"));
        return;
    }
    livePreview_->Request({*settings, SourceImage->GetBitmap(), previewSeed_});
    ShowPreviewState(QStringLiteral("Preview: converting..."));
}

void TDisplayForm::ReceivePreview(conversion::PreviewResult& result) {
    if (!result.Ok()) {
        ShowPreviewState(result.Message.isEmpty()
                             ? QStringLiteral("Preview: error number %1").arg(result.Outcome.Error)
                             : QStringLiteral("Preview: ") + result.Message.simplified());
        return;
    }
    // The result window comes to the front without the focus: the user goes
    // on typing where they were (this window or Adjust Picture), and that
    // window stays in front of the result.
    QWidget* const active = QApplication::activeWindow();
    if (result.Settings.Output == conversion::OutputKind::Text) {
        ShowTextResult(result.Settings, result.Text, false);
    } else if (companions_.ShowPictureResult) {
        try {
            companions_.ShowPictureResult(result.Picture, false);
            if (companions_.ShowPictureCells)
                companions_.ShowPictureCells(std::move(result.Cells), QFileInfo(SourceImagePath).fileName());
        } catch (const platform::Error& e) {
            ShowPreviewState(QStringLiteral("Preview: ") + e.Message().simplified());
            return;
        }
    }
    if (active != nullptr) {
        active->raise();
        // A platform that activates every window it shows, whatever the
        // window asks (the offscreen one does), moved the focus: it goes back.
        active->activateWindow();
    }
    ShowPreviewState(QStringLiteral("Preview"));
}

void TDisplayForm::ShowPreviewState(const QString& text) {
    LivePreviewLabel->setText(text);
    LivePreviewLabel->setToolTip(text);
    // The menu bar sizes its corner widget only when the widget is set, shown
    // or hidden: set again, the label is as wide as its new text.
    menuBar()->setCornerWidget(LivePreviewLabel, Qt::TopRightCorner);
}

}  // namespace app
