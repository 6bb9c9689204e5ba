// SPDX-License-Identifier: GPL-2.0-or-later
#include "output/Formats.h"

#include <QTextDocument>
#include <algorithm>
#include <array>
#include <vector>

#include "engine/TextArt.h"
#include "platform/Error.h"
#include "platform/OutputFile.h"
#include "platform/picture_io/Encoders.h"
#include "textdoc/RtfWriter.h"

namespace output {

namespace {

namespace io = platform::picture_io;

// A writer given a result without what it writes from: a fault of the caller.
template <typename T>
const T& Need(const T* part, const char* what) {
    if (part == nullptr) throw platform::Error(QStringLiteral("There is no %1 to write.").arg(QLatin1String(what)));
    return *part;
}

// ---- The writers ----

void WriteTxt(QIODevice& out, const Result& r) {
    if (r.Document != nullptr) {
        textdoc::WritePlainText(*r.Document, out, r.Encoding);
        return;
    }
    out.write(r.Locale.Encode(Need(r.Cells, "text").Text()));
}

void WriteTerminal(QIODevice& out, const Result& r) {
    const engine::TextArt& cells = Need(r.Cells, "text");
    out.write(r.Locale.Encode(r.Colours ? textart::AnsiText(cells, *r.Colours) : textdoc::WithLineFeeds(cells.Text())));
}

void WriteRtf(QIODevice& out, const Result& r) {
    if (r.Document != nullptr) textdoc::WriteRtf(*r.Document, out, r.Defaults);
    else textart::WriteRtf(out, Need(r.Cells, "text"));
}

void WriteHtml(QIODevice& out, const Result& r) {
    if (r.Document != nullptr)
        textart::WriteTextHtml(out, r.Document->toPlainText(), r.Defaults.Font, r.PageText, r.PageBackground, r.Title);
    else textart::WriteHtml(out, Need(r.Cells, "converted picture"), r.Title);
}

void WriteSvg(QIODevice& out, const Result& r) { textart::WriteSvg(out, Need(r.Cells, "converted picture"), r.Title); }

Written WriteBmp(const QString& path, const Result& r) {
    SaveBmpFile(Need(r.Picture, "picture"), path);
    return {};
}

Written WriteJpg(const QString& path, const Result& r) {
    Written written;
    written.Jpeg = SaveJpegWithRetry(Need(r.Picture, "picture"), path, r.JpegQuality, r.Jpeg, r.AfterJpegFailure);
    return written;
}

Written WriteGif(const QString& path, const Result& r) {
    Written written;
    if (!r.Frames.Next) {
        written.Palette = io::SaveGif(Need(r.Picture, "picture"), path);
        return written;
    }
    // An animation: each frame encoded as it comes, so one is held at a time.
    io::GifAnimationWriter animation(path, r.Frames.Loops);
    animation.Add(Need(r.Picture, "picture"), r.Frames.FirstDelay);
    platform::Bitmap frame;
    int delay = 0;
    while (r.Frames.Next(frame, delay)) {
        animation.Add(frame, delay);
        frame = platform::Bitmap();
    }
    animation.Commit();
    return written;
}

Written WritePng(const QString& path, const Result& r) {
    io::SavePng(Need(r.Picture, "picture"), path);
    return {};
}

// ---- The table ----
//
// The order of the rows is the order of the tool's names. The places of the
// picture and the text window are their save dialogs' filter indexes; the
// picture window's list is also the batch window's list for pictures.

constexpr Place kNowhere{Dialog::PictureSave, 0, ""};

constexpr std::array kFormats{
    FormatRow{Format::Txt, Kind::Text, {".txt"}, "",
              {Place{Dialog::TextSave, 2, "Plain Text File (*.txt)|*.txt"},
               Place{Dialog::TextSave, 3, "Plain Text All Files (*.*)|*.*"}, Place{Dialog::BatchText, 1, ""}},
              &WriteTxt, nullptr},
    FormatRow{Format::Rtf, Kind::Text, {".rtf"}, "rich text in the font and colours, for a word processor",
              {Place{Dialog::TextSave, 1, "Rich Text File (*.rtf)|*.rtf"}, kNowhere, kNowhere}, &WriteRtf, nullptr},
    FormatRow{Format::Bmp, Kind::Picture, {".bmp"}, "",
              {Place{Dialog::PictureSave, 1, "Bitmaps (*.bmp)|*.bmp"}, kNowhere, kNowhere}, nullptr, &WriteBmp},
    FormatRow{Format::Jpg, Kind::Picture, {".jpg", ".jpeg"}, "",
              {Place{Dialog::PictureSave, 2, "JPEG Image File (*.jpg)|*.jpg"}, kNowhere, kNowhere}, nullptr, &WriteJpg},
    FormatRow{Format::Gif, Kind::Picture, {".gif"}, "",
              {Place{Dialog::PictureSave, 3, "GIF Image (*.gif)|*.gif"}, kNowhere, kNowhere}, nullptr, &WriteGif},
    FormatRow{Format::Png, Kind::Picture, {".png"}, "",
              {Place{Dialog::PictureSave, 4, "PNG Image (*.png)|*.png"}, kNowhere, kNowhere}, nullptr, &WritePng},
    FormatRow{Format::Html, Kind::Document, {".html", ".htm"}, "a web page",
              {Place{Dialog::PictureSave, 6, "Web page (*.html)|*.html"},
               Place{Dialog::TextSave, 4, "Web page (*.html)|*.html"}, kNowhere},
              &WriteHtml, nullptr},
    FormatRow{Format::Svg, Kind::Document, {".svg"}, "a drawing of the picture's cells",
              {Place{Dialog::PictureSave, 5, "SVG drawing (*.svg)|*.svg"}, kNowhere, kNowhere}, &WriteSvg, nullptr},
    // Standard output's text: no files, no dialogs.
    FormatRow{Format::Terminal, Kind::Text, {}, "", {kNowhere, kNowhere, kNowhere}, &WriteTerminal, nullptr},
};

bool HasFiles(const FormatRow& row) { return row.Extensions[0] != nullptr; }

// A dialog's entries in their order, with their rows.
struct Entry {
    const FormatRow* Row;
    const Place* At;
};
std::vector<Entry> EntriesOf(Dialog dialog) {
    std::vector<Entry> out;
    for (const FormatRow& row : kFormats)
        for (const Place& place : row.Places)
            if (place.Position > 0 && place.In == dialog) out.push_back({&row, &place});
    std::stable_sort(out.begin(), out.end(),
                     [](const Entry& a, const Entry& b) { return a.At->Position < b.At->Position; });
    return out;
}

}  // namespace

std::span<const FormatRow> Formats() { return kFormats; }

const FormatRow& RowOf(Format format) {
    for (const FormatRow& row : kFormats)
        if (row.Id == format) return row;
    return kFormats.front();
}

Kind KindOf(Format format) { return RowOf(format).Is; }

QString Extension(Format format) {
    const FormatRow& row = RowOf(format);
    return HasFiles(row) ? QLatin1String(row.Extensions[0]) : QString();
}

std::optional<Format> FormatNamed(const QString& name) {
    QString n = name.toLower();
    if (!n.startsWith(QLatin1Char('.'))) n.prepend(QLatin1Char('.'));
    for (const FormatRow& row : kFormats)
        for (const char* ext : row.Extensions)
            if (ext != nullptr && n == QLatin1String(ext)) return row.Id;
    return std::nullopt;
}

QStringList NamedFormats() {
    QStringList names;
    for (const FormatRow& row : kFormats)
        if (HasFiles(row)) names << QLatin1String(row.Extensions[0] + 1);
    return names;
}

QString FormatNames() {
    QStringList names = NamedFormats();
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

QString FormatHelp(int width) {
    QString text = FormatNames();
    for (const FormatRow& row : kFormats)
        if (HasFiles(row) && *row.Help != '\0')
            text += QStringLiteral("; %1 %2").arg(QLatin1String(row.Extensions[0] + 1), QLatin1String(row.Help));
    // Broken into lines at blanks.
    QStringList lines{QString()};
    for (const QString& word : text.split(QLatin1Char(' '))) {
        if (!lines.last().isEmpty() && lines.last().size() + 1 + word.size() > width) lines << QString();
        lines.last() += (lines.last().isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    return lines.join(QLatin1Char('\n'));
}

QString SaveFilter(Dialog dialog) {
    QStringList entries;
    for (const Entry& e : EntriesOf(dialog)) entries << QLatin1String(e.At->Entry);
    return entries.join(QLatin1Char('|'));
}

Format FormatOfFilter(Dialog dialog, int filterIndex) {
    const std::vector<Entry> entries = EntriesOf(dialog);
    for (const Entry& e : entries)
        if (e.At->Position == filterIndex) return e.Row->Id;
    return entries.front().Row->Id;
}

QStringList FilterExtensions(Dialog dialog) {
    QStringList out;
    for (const Entry& e : EntriesOf(dialog)) out << QLatin1String(e.Row->Extensions[0] + 1);
    return out;
}

QStringList ListedExtensions(Dialog dialog) {
    QStringList out;
    for (const Entry& e : EntriesOf(dialog)) out << QLatin1String(e.Row->Extensions[0]);
    return out;
}

Written Write(Format format, const QString& path, const Result& result) {
    const FormatRow& row = RowOf(format);
    if (row.File != nullptr) return row.File(path, result);
    platform::OutputFile file(path);
    if (file.Open()) {
        row.Stream(file, result);
        if (file.Commit()) return {};
    }
    throw platform::FileWriteError(path, file.Reason());
}

void Write(Format format, QIODevice& out, const Result& result) {
    const FormatRow& row = RowOf(format);
    if (row.Stream == nullptr)
        throw platform::Error(QStringLiteral("A picture is written to a file, not to a stream."));
    row.Stream(out, result);
}

}  // namespace output
