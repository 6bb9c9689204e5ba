// SPDX-License-Identifier: GPL-2.0-or-later
#include "textdoc/RtfWriter.h"

#include <QFontMetricsF>
#include <QIODevice>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "textdoc/CodePages.h"
#include "textdoc/RtfPlain.h"

namespace textdoc {

namespace {

// The most bytes one UTF-16 code unit can become ("\u-12345\'hh"), with room
// for the terminating zero that sprintf writes.
constexpr qsizetype kMaxPerUnit = 16;

}  // namespace

RtfWriter::RtfWriter()
    : buffer_([this](const char* bytes, std::size_t n) {
          if (out_ != nullptr) out_->write(bytes, static_cast<qint64>(n));
      }) {}
RtfWriter::~RtfWriter() = default;

void RtfWriter::Declare(const RtfStyle& style) {
    if (!fonts_.contains(style.Family)) {
        fonts_.insert(style.Family, static_cast<int>(fontNames_.size()));
        fontNames_.append(style.Family);
        fontFixed_.append(style.FixedPitch);
    }
    if (style.Color) DeclareColor(*style.Color);
    if (style.Background) DeclareColor(*style.Background);
}

void RtfWriter::DeclareColor(QRgb color) {
    color &= 0xFFFFFF;
    if (colorIndex_.contains(color)) return;
    colors_.append(color);
    colorIndex_.insert(color, static_cast<int>(colors_.size()));  // entry 0 is the automatic colour
}

int RtfWriter::ColorIndex(QRgb color) const { return colorIndex_.value(color & 0xFFFFFF, 0); }

void RtfWriter::Put(const char* bytes) { buffer_.Put(bytes, std::strlen(bytes)); }

void RtfWriter::PutNumber(long long value) { Put(QByteArray::number(value).constData()); }

void RtfWriter::Begin(QIODevice& out) {
    out_ = &out;
    buffer_.Clear();
    styled_ = false;
    if (fontNames_.isEmpty()) Declare(RtfStyle{});
    Put("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl");
    for (int i = 0; i < fontNames_.size(); ++i) {
        Put("{\\f");
        PutNumber(i);
        Put(fontFixed_[i] ? "\\fmodern\\fprq1" : "\\fnil");
        Put("\\fcharset0 ");
        Text(fontNames_[i]);
        Put(";}");
    }
    Put("}\n{\\colortbl;");
    for (const QRgb c : colors_) {
        Put("\\red");
        PutNumber(qRed(c));
        Put("\\green");
        PutNumber(qGreen(c));
        Put("\\blue");
        PutNumber(qBlue(c));
        Put(";");
    }
    Put("}\n");
    if (page_) {
        Put("\\paperw");
        PutNumber(page_->Width);
        Put("\\paperh");
        PutNumber(page_->Height);
        Put("\\margl");
        PutNumber(page_->Margin);
        Put("\\margr");
        PutNumber(page_->Margin);
        if (page_->Width > page_->Height) Put("\\landscape");
        Put("\n");
    }
    Put("\\viewkind4\\pard\\plain ");
}

void RtfWriter::SetStyle(const RtfStyle& style) {
    if (styled_ && style == current_) return;
    const bool all = !styled_;
    bool wrote = false;
    auto word = [&](const char* w) {
        Put(w);
        wrote = true;
    };
    const int font = fonts_.value(style.Family, 0);
    if (all || font != currentFont_) {
        word("\\f");
        PutNumber(font);
    }
    if (all || style.HalfPoints != current_.HalfPoints) {
        word("\\fs");
        PutNumber(style.HalfPoints);
    }
    if (all || style.Bold != current_.Bold) word(style.Bold ? "\\b" : "\\b0");
    if (all || style.Italic != current_.Italic) word(style.Italic ? "\\i" : "\\i0");
    if (all || style.Underline != current_.Underline) word(style.Underline ? "\\ul" : "\\ulnone");
    if (all || style.StrikeOut != current_.StrikeOut) word(style.StrikeOut ? "\\strike" : "\\strike0");
    if (all || style.Color != current_.Color) {
        word("\\cf");
        PutNumber(style.Color ? ColorIndex(*style.Color) : 0);
    }
    if (all || style.Background != current_.Background) {
        // Word shows \chcbpat, older readers \cb; both name the same colour.
        const int index = style.Background ? ColorIndex(*style.Background) : 0;
        word("\\chshdng0\\chcbpat");
        PutNumber(index);
        word("\\cb");
        PutNumber(index);
    }
    if (wrote) Put(" ");
    current_ = style;
    currentFont_ = font;
    styled_ = true;
}

void RtfWriter::SetColor(QRgb color) {
    if (styled_ && current_.Color == color) return;
    RtfStyle style = current_;
    style.Color = color;
    SetStyle(style);
}

void RtfWriter::Text(QStringView text) {
    const qsizetype n = text.size();
    const char16_t* s = text.utf16();
    qsizetype i = 0;
    while (i < n) {
        // In pieces, so that the buffer never needs more than a bounded reserve.
        const qsizetype end = std::min(n, i + 65536);
        char* o = buffer_.Room(static_cast<std::size_t>(end - i) * kMaxPerUnit);
        while (i < end) {
            // The common case: a stretch of plain characters, copied as they are.
            const qsizetype plain = CopyPlainRtf(s + i, s + end, o);
            o += plain;
            i += plain;
            if (i >= end) break;
            const char16_t c = s[i++];
            if (c >= 0x20 && c < 0x80) {
                if (c == '\\' || c == '{' || c == '}') *o++ = '\\';
                *o++ = static_cast<char>(c);
            } else if (c == '\t') {
                std::memcpy(o, "\\tab ", 5);
                o += 5;
            } else if (c == 0x2028) {  // a line break inside a paragraph
                std::memcpy(o, "\\line ", 6);
                o += 6;
            } else if (c == 0x2029) {
                std::memcpy(o, "\\par ", 5);
                o += 5;
            } else if (c >= 0x80 && c != 0xFFFC) {
                o += std::sprintf(o, "\\u%d", static_cast<int>(static_cast<int16_t>(c)));
                const char fallback = Cp1252ByteOf(c);
                if (fallback != 0) o += std::sprintf(o, "\\'%02x", static_cast<unsigned char>(fallback));
                else *o++ = '?';
            } else if (c != 0 && c < 0x20) {
                // Other control characters (a form feed, say) as the byte of
                // the same value: raw, a reader would pass them over.
                o += std::sprintf(o, "\\'%02x", static_cast<unsigned>(c));
            }
            // NUL and object marks have no place in rich text.
        }
        buffer_.SetEnd(o);
        buffer_.MaybeFlush();
    }
}

void RtfWriter::Paragraph() {
    Put("\\par\n");
    buffer_.MaybeFlush();
}

void RtfWriter::Finish() {
    Put("}\n");
    buffer_.Flush();
    out_ = nullptr;
}

RtfStyle StyleOf(const QFont& font, const QColor& text, const std::optional<QColor>& background) {
    RtfStyle style;
    style.Family = font.families().value(0, font.family());
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    style.HalfPoints = std::max(1, static_cast<int>(std::lround(points * 2)));
    style.Bold = font.weight() >= QFont::DemiBold;
    style.Italic = font.italic();
    style.Underline = font.underline();
    style.StrikeOut = font.strikeOut();
    style.FixedPitch = font.fixedPitch();
    if (text.isValid()) style.Color = text.rgb();
    if (background && background->isValid()) style.Background = background->rgb();
    return style;
}

QFont DisplayFont(const platform::Font& f) {
    QFont q;
    QStringList families{f.Name};
    const QString installed = platform::SubstituteFamily(f.Name);
    if (installed != f.Name) families << installed;
    q.setFamilies(families);
    q.setPointSize(f.Size > 0 ? f.Size : 8);
    q.setBold(f.Bold);
    q.setItalic(f.Italic);
    q.setUnderline(f.Underline);
    q.setStrikeOut(f.StrikeOut);
    if (f.Pitch == platform::FontPitch::Fixed) q.setFixedPitch(true);
    return q;
}

void WriteTextArtRtf(QIODevice& out, QStringView text, const platform::Font& font, platform::Color back,
                     const std::function<QRgb(int row, int column)>& cellColour) {
    RtfStyle style = StyleOf(DisplayFont(font), platform::ToQColor(font.FontColor), platform::ToQColor(back));
    QList<QStringView> rows;
    for (QStringView row : text.split(u'\n')) rows << (row.endsWith(u'\r') ? row.chopped(1) : row);

    // Every row on one line in a word processor. The widest row in the face
    // it finds for the font (fontconfig's, as Qt's), with a letter to spare
    // for rounding: narrower than Letter's lines (8.5 inches less two
    // margins of 1.25 inches, what rich text assumes) it keeps the reader's
    // page; wider, a page as wide with half-inch margins, up to 22 inches
    // (the widest page Word takes; LibreOffice takes no more than 45), and
    // beyond that the largest size in half points that fits.
    qsizetype widest = 0;
    for (const QStringView row : rows) widest = std::max(widest, row.size());
    QFont face = DisplayFont(font);
    face.setPixelSize(1000);
    const double twipsPerHalfPoint = (static_cast<double>(widest) + 1) *
                                     QFontMetricsF(face).horizontalAdvance(QLatin1Char('W')) / 1000.0 * 10;
    constexpr int kLetterLine = 12240 - 2 * 1800, kMargin = 720, kWidest = 22 * 1440, kA4Height = 16838;
    const auto line = [&](int halfPoints) { return static_cast<int>(std::ceil(twipsPerHalfPoint * halfPoints)); };
    std::optional<RtfWriter::Page> page;
    if (line(style.HalfPoints) > kLetterLine) {
        while (style.HalfPoints > 1 && line(style.HalfPoints) > kWidest - 2 * kMargin) --style.HalfPoints;
        page = RtfWriter::Page{std::min(line(style.HalfPoints) + 2 * kMargin, kWidest), kA4Height, kMargin};
    }

    RtfWriter writer;
    writer.Declare(style);
    if (cellColour)
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) writer.DeclareColor(cellColour(r, c));
    if (page) writer.SetPage(*page);
    writer.Begin(out);
    writer.SetStyle(style);
    for (int r = 0; r < rows.size(); ++r) {
        if (r > 0) writer.Paragraph();
        if (!cellColour) {
            writer.Text(rows[r]);
            continue;
        }
        for (int c = 0; c < rows[r].size(); ++c) {
            writer.SetColor(cellColour(r, c));
            writer.Text(rows[r].mid(c, 1));
        }
    }
    writer.Finish();
}

namespace {

RtfStyle StyleOfFormat(const QTextCharFormat& f, const TextDefaults& d) {
    QFont font = d.Font;
    if (f.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList families = f.fontFamilies().toStringList();
        if (!families.isEmpty()) font.setFamilies(families);
    }
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0) font.setPointSizeF(f.fontPointSize());
    else if (f.hasProperty(QTextFormat::FontPixelSize) && f.intProperty(QTextFormat::FontPixelSize) > 0)
        font.setPixelSize(f.intProperty(QTextFormat::FontPixelSize));
    if (f.hasProperty(QTextFormat::FontWeight)) font.setWeight(QFont::Weight(f.fontWeight()));
    if (f.hasProperty(QTextFormat::FontItalic)) font.setItalic(f.fontItalic());
    if (f.hasProperty(QTextFormat::TextUnderlineStyle) || f.hasProperty(QTextFormat::FontUnderline))
        font.setUnderline(f.fontUnderline());
    if (f.hasProperty(QTextFormat::FontStrikeOut)) font.setStrikeOut(f.fontStrikeOut());
    if (f.hasProperty(QTextFormat::FontFixedPitch)) font.setFixedPitch(f.fontFixedPitch());
    QColor text = d.TextColor;
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        text = f.foreground().color();
    std::optional<QColor> back = d.Background;
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        back = f.background().color();
    return StyleOf(font, text, back);
}

}  // namespace

void WriteRtf(const QTextDocument& document, QIODevice& out, const TextDefaults& defaults, int from, int to) {
    const int length = document.characterCount() - 1;  // without the document's closing mark
    if (to < 0 || to > length) to = length;
    from = std::clamp(from, 0, to);

    // A style for each character format the document uses, found once.
    std::vector<std::optional<RtfStyle>> styles;
    auto styleOf = [&](const QTextFragment& fragment) -> const RtfStyle& {
        const auto index = static_cast<size_t>(std::max(0, fragment.charFormatIndex()));
        if (index >= styles.size()) styles.resize(index + 1);
        if (!styles[index]) styles[index] = StyleOfFormat(fragment.charFormat(), defaults);
        return *styles[index];
    };

    RtfWriter writer;
    const RtfStyle base = StyleOf(defaults.Font, defaults.TextColor, defaults.Background);
    writer.Declare(base);
    const QTextBlock first = document.findBlock(from);
    const QTextBlock last = document.findBlock(std::max(from, to - 1));
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) writer.Declare(styleOf(it.fragment()));
        if (b == last) break;
    }

    writer.Begin(out);
    writer.SetStyle(base);
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = std::max(from, fragment.position());
            const int end = std::min(to, fragment.position() + fragment.length());
            if (start >= end) continue;
            writer.SetStyle(styleOf(fragment));
            const QString text = fragment.text();
            writer.Text(QStringView(text).mid(start - fragment.position(), end - start));
        }
        if (b.position() + b.length() <= to) writer.Paragraph();  // the selection takes the break
        if (b == last) break;
    }
    writer.Finish();
}

}  // namespace textdoc
