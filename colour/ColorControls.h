// SPDX-License-Identifier: GPL-2.0-or-later
// The colour controls of the main window: one ColorRow for the font colour and
// one for the back colour. A row is a pick list of modes and named colours,
// three component fields (red, green, blue, each 0 to 255 once the user has left
// it) and a preview that opens the colour dialog when clicked.
//
//   list chosen     -> ListChange: fields from the remembered custom colour, the
//                      random source or the named colour table; preview repainted
//   field typed in  -> FieldChange: the list switches to "Custom"; a text that is
//                      no number is replaced at once by the remembered component
//   field left      -> FieldExit: an empty or out-of-range text is replaced too
//   Up / Down       -> FieldKeyDown: the component steps by one, wrapping in 8 bits
//   preview clicked -> PreviewClick: the colour dialog; "Custom" without ListChange
//
// "Map To Source" (both rows) and "Random Brush" (back row) are refused with a
// message while the output is text; the list then returns to its previous entry.
// The window owns the widgets and calls these handlers from its own.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "engine/QorRandom.h"
#include "platform/Color.h"
#include "platform/Dialogs.h"
#include "platform/PictureHolder.h"

class QComboBox;
class QLineEdit;
class QWidget;

namespace colour {

enum class RowKind { Font, Back };

struct RowControls {
    QComboBox* List = nullptr;
    QLineEdit* Red = nullptr;
    QLineEdit* Green = nullptr;
    QLineEdit* Blue = nullptr;
    platform::PictureHolder* Preview = nullptr;
    QWidget* PreviewWidget = nullptr;  // repainted whenever the preview's bitmap changes
};

// What a row takes from the window around it.
struct RowContext {
    engine::QOR_RANDOM_CLASS* Random = nullptr;
    platform::Dialogs* Dialogs = nullptr;
    platform::CustomColors* DialogCustomColors = nullptr;  // the colour dialog's own custom colours
    std::function<bool()> TextOutput;                    // the output format is "ASCII text"
    std::function<const platform::Bitmap&()> SourcePicture;
    const platform::Bitmap* Swatch = nullptr;  // the random brush swatch (back row)
};

class ColorRow {
public:
    // custom is the window's remembered custom colour for this row.
    ColorRow(RowKind kind, RowControls controls, platform::Rgb& custom, RowContext context);

    void ListChange();
    // Three draws of the colour random source written into the fields, red
    // first: what "Randomize" and "Random Canvas" do when chosen, and what the
    // Convert command does before each conversion.
    void DrawRandomComponents();
    // Shows a colour made elsewhere (settings applied as a whole): the entry
    // selected and the components written without the change handling, a
    // "Custom" colour remembered as the row's custom colour, the preview
    // painted as the entry paints it. The row then stands as after a completed
    // change handling of that entry, so its previous selection is the entry.
    void Show(const QString& choice, int red, int green, int blue);
    void FieldChange(QLineEdit* field);
    void FieldExit(QLineEdit* field);
    // True when the key was handled and must not reach the field.
    bool FieldKeyDown(QLineEdit* field, int key);
    void PreviewClick();
    // The preview as one solid colour from the three fields. A field that holds
    // no number leaves the preview as it is.
    void PaintSolidPreview();

    // The text the list showed at the end of its last completed change handling.
    const QString& PreviousSelection() const { return previous_; }
    bool Owns(const QLineEdit* field) const;

private:
    int ShiftOf(const QLineEdit* field) const;
    QString RememberedComponent(const QLineEdit* field) const;
    bool AnyFieldHasFocus() const;
    void RememberFields();
    void WriteFields(int red, int green, int blue);
    void Refuse(const QString& mode);
    // The solid preview, or the picture the entry shows instead.
    void PaintPreview(const QString& text);

    RowKind kind_;
    RowControls c_;
    platform::Rgb& custom_;
    RowContext context_;
    QString previous_;
};

// Selects the item of list whose text equals text exactly (case included), or
// no item when none does, without running the list's change handling.
void SelectExactText(QComboBox* list, const QString& text);

// Writes the table's components of a named colour into the three fields, red
// first, each only when its text changes (so each write runs that field's change
// handling). A name that is no row of the table changes nothing.
void ApplyNamedColor(const QString& name, QLineEdit* red, QLineEdit* green, QLineEdit* blue);

}  // namespace colour
