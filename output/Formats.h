// SPDX-License-Identifier: GPL-2.0-or-later
// The output formats of the program, one row each, and the one way a result is
// written in one of them. Everything that names, lists, recognises or writes
// an output format is made from this table:
//
//   row                                 made from it
//   kind, extensions ---------------->  FormatNamed, Extension, KindOf (the batch
//                                       job, the tool's -f and -o, FormatNames)
//   places in the save dialogs ------>  SaveFilter, FormatOfFilter, FilterExtensions
//                                       (the picture and the text window), ListedExtensions
//                                       (the batch window's format lists)
//   names, help --------------------->  NamedFormats, FormatHelp (the tool's -f in its table
//                                       of options: --help, the man page, the completion)
//   writer -------------------------->  Write: the picture window, the text window,
//                                       the batch run and the tool
//
// Adding a format: a value of Format, a row in Formats.cpp (its extensions,
// its places, its help, its writer) and the writer itself, which reads what it
// needs of Result (the cells, the picture, the text window's document, ...),
// beside the others in Formats.cpp or as a function of textart/ or
// platform/picture_io/ that it calls. A writer that can write to any device
// (a stream: text, rich text, a page, a drawing) is a StreamWriter, and its
// files go through platform::OutputFile here; one whose encoder writes files
// itself (the pictures) is a FileWriter. New places in a dialog go after the
// dialog's own entries, so their positions and texts stay as they are.
//
// Every failed write is thrown: a platform::FileWriteError when the system
// refused the file ("The file "PATH" could not be written: REASON.", nothing
// is left behind then), a platform::Error when the writer itself failed (an
// encoder; a character the text's encoding cannot hold).
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <span>

#include "output/PictureSave.h"
#include "textart/Writers.h"
#include "textdoc/LocaleEncoder.h"
#include "textdoc/TextFiles.h"

class QIODevice;
class QTextDocument;

namespace engine {
struct TextArt;
}

namespace output {

// Txt: the engine's text (or the text window's), rows in CR LF; Terminal: the
// same for a terminal or a pipe, rows in LF, with colour escapes when asked.
enum class Format { Txt, Rtf, Bmp, Jpg, Gif, Png, Html, Svg, Terminal };

enum class Kind {
    Text,      // characters: plain text, rich text, terminal text
    Document,  // a web page or a drawing, made of a conversion's cells
    Picture,   // the rendered picture's pixels
};

// What a writer writes from; each reads what its format needs.
struct Result {
    // A conversion's cells: text, rich text, terminal text, a page, a drawing.
    const engine::TextArt* Cells = nullptr;
    // The picture (BMP at its own depth, JPEG, GIF, PNG).
    const platform::Bitmap* Picture = nullptr;
    // The page's or the drawing's title (the source's file name); empty:
    // textart::kUntitled.
    QString Title;

    // The text window's text, which the user may have edited: plain text,
    // rich text and a page are written from it instead of Cells.
    const QTextDocument* Document = nullptr;
    textdoc::TextDefaults Defaults;   // its font and colours, for rich text
    textdoc::PlainEncoding Encoding;  // plain text's encoding
    QColor PageText, PageBackground;  // the page's colours: the text as the window shows it

    // Text of the cells: its character set ("?" for what it cannot hold).
    textdoc::LocaleEncoder Locale;
    // Terminal text: colour escapes at this depth; none: the characters alone.
    std::optional<textart::ColorDepth> Colours;

    // GIF of an animated source: Picture is its first frame, shown for
    // FirstDelay milliseconds; Next gives each later frame in turn (false
    // after the last) and may throw to abandon the file; Loops is the loop
    // count to write (-1 none, 0 for ever, n repeated n times). The file is
    // then an animated GIF, written frame by frame. No Next: a still picture.
    struct Animation {
        int FirstDelay = 100;
        int Loops = -1;
        std::function<bool(platform::Bitmap& picture, int& delayMs)> Next;
    };
    Animation Frames;

    // JPEG: the quality, the encoder and what runs after each failed attempt
    // (SaveJpegWithRetry).
    int JpegQuality = 97;
    JpegEncoder Jpeg = DefaultJpegEncoder();
    std::function<void(int loweredQuality)> AfterJpegFailure;
};

// What a write tells beyond success.
struct Written {
    JpegSaveResult Jpeg{.Saved = true};  // JPEG: the quality written, the failed attempts
    QImage Palette;                      // GIF: the palette picture the file holds
};

using StreamWriter = void (*)(QIODevice& out, const Result& result);
using FileWriter = Written (*)(const QString& path, const Result& result);

// The save dialogs and lists that offer formats.
enum class Dialog {
    PictureSave,  // the picture window's Save Image As; the batch window's list for pictures
    TextSave,     // the text window's Save Text As
    BatchText,    // the batch window's list for a text conversion
};

// A format's entry in a dialog: its filter index there (from 1) and its entry
// of the filter ("Name (*.x)|*.x"; empty in a list without filters).
struct Place {
    Dialog In;
    int Position;
    const char* Entry;
};

struct FormatRow {
    Format Id;
    Kind Is;
    // Lower case with the dot. The first is the one a written file gets and,
    // without the dot, the format's name (the tool's -f); the others are
    // taken for it too. None: the format has no files of its own.
    const char* Extensions[3];
    // The tool's --help for it, after its name; empty: the name says it.
    const char* Help;
    Place Places[3];  // Position 0: unused
    StreamWriter Stream;  // exactly one of the two
    FileWriter File;
};

std::span<const FormatRow> Formats();
const FormatRow& RowOf(Format format);

Kind KindOf(Format format);
// ".txt", ".rtf", ".bmp", ".jpg", ".gif", ".png", ".html", ".svg"; empty for
// a format without files.
QString Extension(Format format);
// The format of a name or extension ("png", ".PNG", "jpeg", "htm"), letter
// case aside; none for a name no format has.
std::optional<Format> FormatNamed(const QString& name);
// "txt", "rtf", "bmp", "jpg", "gif", "png", "html", "svg": the formats' names
// (the tool's -f, the completion), in the table's order.
QStringList NamedFormats();
// "txt, rtf, bmp, jpg, gif, png, html or svg".
QString FormatNames();
// The names with their help for the tool's --help, in lines of at most width
// characters.
QString FormatHelp(int width);

// A dialog's filter: the entries in their order.
QString SaveFilter(Dialog dialog);
// The format of a dialog's filter index; the first entry's for an index it
// does not have.
Format FormatOfFilter(Dialog dialog, int filterIndex);
// The extension (without the dot) a name typed without one gets under each
// of the dialog's filters, in their order.
QStringList FilterExtensions(Dialog dialog);
// The extensions (with the dot) of a dialog's formats, in its order: the
// batch window's format lists.
QStringList ListedExtensions(Dialog dialog);

// Writes result in format to path, all of it or nothing (platform::OutputFile).
// Throws as said above; a JPEG whose every attempt failed comes back with
// Jpeg.Saved false.
Written Write(Format format, const QString& path, const Result& result);
// A stream format's bytes to out (the tool's standard output); the caller
// checks out. A picture format throws platform::Error.
void Write(Format format, QIODevice& out, const Result& result);

}  // namespace output
