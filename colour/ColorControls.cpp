// SPDX-License-Identifier: GPL-2.0-or-later
#include "colour/ColorControls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <optional>

#include "conversion/NamedColors.h"
#include "engine/QorRandom.h"
#include "platform/Error.h"
#include "platform/Numbers.h"

namespace colour {

namespace {

void SetTextIfChanged(QLineEdit* field, const QString& text) {
    if (field->text() != text) field->setText(text);
}

std::uint8_t Low8(int v) { return static_cast<std::uint8_t>(v & 0xFF); }

}  // namespace

void ApplyNamedColor(const QString& name, QLineEdit* red, QLineEdit* green, QLineEdit* blue) {
    const NamedColor* c = FindNamedColor(name);
    if (c == nullptr) return;
    SetTextIfChanged(red, QString::number(c->Red));
    SetTextIfChanged(green, QString::number(c->Green));
    SetTextIfChanged(blue, QString::number(c->Blue));
}

ColorRow::ColorRow(RowKind kind, RowControls controls, platform::Rgb& custom, RowContext context)
    : kind_(kind), c_(controls), custom_(custom), context_(std::move(context)) {}

bool ColorRow::Owns(const QLineEdit* field) const {
    return field == c_.Red || field == c_.Green || field == c_.Blue;
}

// The component's place in the remembered 0x00RRGGBB value.
int ColorRow::ShiftOf(const QLineEdit* field) const {
    if (field == c_.Red) return 16;
    if (field == c_.Green) return 8;
    return 0;
}

QString ColorRow::RememberedComponent(const QLineEdit* field) const {
    return QString::number((custom_.Value >> ShiftOf(field)) & 0xFF);
}

bool ColorRow::AnyFieldHasFocus() const {
    // The window's own focus widget: while the window is inactive (a file is being
    // dropped from the file manager) the field the user typed in still counts.
    const QWidget* focus = c_.Red->window()->focusWidget();
    return focus == c_.Red || focus == c_.Green || focus == c_.Blue;
}

void ColorRow::RememberFields() {
    // A field that holds no number (possible only while the user is still in
    // it) keeps its remembered component.
    for (QLineEdit* field : {c_.Red, c_.Green, c_.Blue}) {
        if (const std::optional<int> v = platform::TryStrToInt(field->text())) {
            const int shift = ShiftOf(field);
            custom_.Value = (custom_.Value & ~(0xFFu << shift)) | (std::uint32_t{Low8(*v)} << shift);
        }
    }
}

void ColorRow::WriteFields(int red, int green, int blue) {
    SetTextIfChanged(c_.Red, QString::number(red));
    SetTextIfChanged(c_.Green, QString::number(green));
    SetTextIfChanged(c_.Blue, QString::number(blue));
}

void SelectExactText(QComboBox* list, const QString& text) {
    list->setCurrentIndex(list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void ColorRow::PaintSolidPreview() {
    const std::optional<int> blue = platform::TryStrToInt(c_.Blue->text());
    const std::optional<int> green = platform::TryStrToInt(c_.Green->text());
    const std::optional<int> red = platform::TryStrToInt(c_.Red->text());
    if (!blue || !green || !red) return;
    platform::Bitmap& b = c_.Preview->GetBitmap();
    b.SetBrushColor(engine::PackColor(Low8(*red), Low8(*green), Low8(*blue), 0));
    b.SetSize(0, 0);
    b.SetSize(1, 1);
    c_.PreviewWidget->update();
}

void ColorRow::Refuse(const QString& mode) {
    context_.Dialogs->Message(platform::MessageKind::Plain,
                              QStringLiteral("'%1' is not available for Output Format: ASCII Text").arg(mode),
                              platform::Buttons::Ok);
    // Back to the entry shown before; should that be the refused mode itself,
    // to no entry, so the second run cannot refuse again.
    if (previous_ == mode) c_.List->setCurrentIndex(-1);
    else SelectExactText(c_.List, previous_);
    ListChange();
}

void ColorRow::ListChange() {
    if (previous_ == kCustom) RememberFields();

    const QString text = c_.List->currentText();
    const QString& randomMode = kind_ == RowKind::Font ? kRandomize : kRandomCanvas;
    if (text == kCustom) {
        if (!AnyFieldHasFocus())
            WriteFields(custom_.Red(), custom_.Green(), custom_.Blue());
    } else if (text == kMapToSource || text == kTwoColors || (kind_ == RowKind::Back && text == kRandomBrush)) {
        if (context_.TextOutput()) {
            Refuse(text);
            return;
        }
    } else if (text == randomMode) {
        DrawRandomComponents();
    } else {
        ApplyNamedColor(text, c_.Red, c_.Green, c_.Blue);
    }

    // A write into the field the user is in switches the list to "Custom" on
    // the way (that field's change handling): what counts is the entry shown now.
    const QString shown = c_.List->currentText();
    PaintPreview(shown);
    previous_ = shown;
}

void ColorRow::DrawRandomComponents() {
    const auto red = Low8(static_cast<int>(context_.Random->Next(256)));
    const auto green = Low8(static_cast<int>(context_.Random->Next(256)));
    const auto blue = Low8(static_cast<int>(context_.Random->Next(256)));
    WriteFields(red, green, blue);
}

void ColorRow::PaintPreview(const QString& text) {
    PaintSolidPreview();
    if (text == kMapToSource || text == kTwoColors) {
        // The preview shows the whole source picture, scaled to its size.
        c_.Preview->GetBitmap().Adopt(context_.SourcePicture().Image());
        c_.PreviewWidget->update();
    }
    if (kind_ == RowKind::Back && text == kRandomBrush && context_.Swatch != nullptr) {
        c_.Preview->GetBitmap().Adopt(context_.Swatch->Image());
        c_.PreviewWidget->update();
    }
}

void ColorRow::Show(const QString& choice, int red, int green, int blue) {
    SelectExactText(c_.List, choice);
    WriteFields(red, green, blue);
    if (choice == kCustom) RememberFields();
    PaintPreview(choice);
    previous_ = c_.List->currentText();
}

void ColorRow::FieldChange(QLineEdit* field) {
    if (!field->hasFocus()) return;  // texts written by code into a field the user is not in
    if (c_.List->currentText() != kCustom) {
        SelectExactText(c_.List, kCustom);
        ListChange();
    }
    switch (platform::JudgeIntText(field->text(), 0, 255)) {
        case platform::FieldText::InRange: PaintSolidPreview(); break;
        case platform::FieldText::EmptyOrOutOfRange: break;  // settled when the field is left
        case platform::FieldText::NotANumber:
            field->setText(RememberedComponent(field));
            PaintSolidPreview();
            break;
    }
}

void ColorRow::FieldExit(QLineEdit* field) {
    if (platform::JudgeIntText(field->text(), 0, 255) == platform::FieldText::InRange) return;
    field->setText(RememberedComponent(field));
    PaintSolidPreview();
}

bool ColorRow::FieldKeyDown(QLineEdit* field, int key) {
    if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
    const std::optional<int> v = platform::TryStrToInt(field->text());
    if (!v) return false;
    // Unsigned arithmetic: the step wraps in 8 bits even at the ends of int.
    const std::uint32_t stepped = static_cast<std::uint32_t>(*v) + (key == Qt::Key_Up ? 1u : 0xFFFFFFFFu);
    field->setText(QString::number(stepped & 0xFFu));
    return true;
}

void ColorRow::PreviewClick() {
    std::uint8_t red, green, blue;
    try {
        red = Low8(platform::StrToInt(c_.Red->text()));
        green = Low8(platform::StrToInt(c_.Green->text()));
        blue = Low8(platform::StrToInt(c_.Blue->text()));
    } catch (const platform::Error& e) {
        context_.Dialogs->ShowException(e);
        return;
    }
    const std::optional<platform::Color> chosen =
        context_.Dialogs->ChooseColor(engine::PackColor(red, green, blue, 0), *context_.DialogCustomColors);
    if (!chosen) return;
    SelectExactText(c_.List, kCustom);  // without the change handling: nothing is remembered here
    WriteFields(platform::RedOf(*chosen), platform::GreenOf(*chosen), platform::BlueOf(*chosen));
    PaintSolidPreview();
}

}  // namespace colour
