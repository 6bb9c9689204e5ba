// SPDX-License-Identifier: GPL-2.0-or-later
// TJPEGForm: the JPEG quality dialog. One instance lives for the whole run
// (start-up creates it) and is shared by every JPEG save: the picture window's
// Save Image As and the batch run. Its value is the program's JPEG quality
// setting: 1 to 100, 97 at start, kept only for the run.
//
// How a caller uses it:
//
//     form.ShowModal();                 // the user types a value, Enter or OK closes it
//     int quality = form.Quality();     // however it closed, go on with this value
//     ... output::SaveJpegWithRetry(bitmap, path, quality, encoder,
//             [&](int lowered) { form.SetQuality(lowered); processEvents(); });
//
// The picture window writes each lowered quality back (so the next save and
// the next batch run start from it); the batch run keeps its lowered quality
// to itself and only reads the dialog.
//
// Typing: digits, Backspace and other control keys reach the field; letters,
// blanks, signs and the decimal separator are dropped; Enter clicks OK.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;

namespace picture_window {

// What the quality field does with one typed character.
enum class QualityKey { Pass, Drop, ClickOk };
QualityKey JudgeQualityKey(char16_t character);

class TJPEGForm : public QDialog {
    Q_OBJECT
public:
    explicit TJPEGForm(QWidget* parent = nullptr);

    // Shows the dialog modally, centred on the screen, and returns when it closes.
    void ShowModal();
    int Quality() const;
    void SetQuality(int quality);  // kept within 1..100

    QLabel* Label1;
    QSpinBox* CompressValEdit;
    QPushButton* OkBtn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Drops or passes a key typed into the quality field; false when dropped.
    bool CompressValEditKeyPress(char16_t character);
};

}  // namespace picture_window
