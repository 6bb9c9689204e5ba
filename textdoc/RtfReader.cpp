// SPDX-License-Identifier: GPL-2.0-or-later
#include "textdoc/RtfReader.h"

#include <QHash>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "textdoc/CodePages.h"
#include "textdoc/RtfPlain.h"

namespace textdoc {

namespace {

// UprAnsi is the ANSI half of a \upr group: skipped, but its \ud half is text.
enum class Dest : std::uint8_t { Text, Skip, UprAnsi, FontTable, ColorTable };

// What a character looks like; compared to know when a run of text ends.
struct Look {
    int Font = -1;  // -1: the document's default font
    int HalfPoints = 24;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    bool Hidden = false;
    int Color = 0;  // index into the colour table
    int Background = 0;
    bool operator==(const Look&) const = default;
};

struct GroupState {
    Look look;
    Dest dest = Dest::Text;
    int uc = 1;  // fallback characters after \uN
};

struct FontEntry {
    QString Name;
    int CodePage = 0;  // 0: the document's
    bool Fixed = false;
};

// Destinations whose content is not text the window shows.
bool IsSkippedDestination(QByteArrayView w) {
    static const QByteArrayView kSkipped[] = {
        "annotation", "atnid", "atnauthor", "author", "bkmkend", "bkmkstart", "category", "colorschememapping",
        "comment", "company", "datafield", "datastore", "do", "doccomm", "docvar", "falt", "filetbl", "fldinst",
        "footer", "footerf", "footerl", "footerr", "footnote", "formfield", "generator", "header", "headerf",
        "headerl", "headerr", "hlinkbase", "info", "keywords", "latentstyles", "listoverridetable", "listtable",
        "manager", "nonshppict", "object", "operator", "panose", "pgdsctbl", "pict", "pn", "private", "revtbl",
        "rsidtbl", "rxe", "shp", "shpinst", "stylesheet", "subject", "tc", "template", "themedata", "title",
        "txe", "userprops", "xe", "xmlnstbl", "wgrffmtfilter", "mmathPr", "listpicture", "pntxta",
        "pntxtb", "objdata", "result", "ffname"};
    return std::find(std::begin(kSkipped), std::end(kSkipped), w) != std::end(kSkipped);
}

bool IsDbcs(int codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361 ||
           codePage == 10001;
}

bool IsLeadByte(int codePage, unsigned char b) {
    switch (codePage) {
        case 932:
        case 10001: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        case 1361: return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xF9);
        default: return b >= 0x81 && b <= 0xFE;
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Whether a character that came as an escape (\uN, \'hh) or a byte of the code
// page is text: all but NUL and the object mark. Control bytes written as
// they are never get here (Literal).
bool IsText(QChar c) {
    const char16_t u = c.unicode();
    return u != 0 && u != 0xFFFC;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class Reader {
public:
    explicit Reader(QByteArrayView data) : p_(data.data()), end_(data.data() + data.size()) {
        ReserveText(out_.Text, data.size());  // the text is hardly ever longer than its bytes
    }

    FormattedText Run() {
        while (p_ < end_ && !finished_) Step();
        FlushPending();
        return std::move(out_);
    }

private:
    void Step() {
        const char c = *p_;
        switch (c) {
            case '{':
                ++p_;
                OpenGroup();
                return;
            case '}':
                ++p_;
                CloseGroup();
                return;
            case '\\':
                ++p_;
                Control();
                return;
            case '\r':
            case '\n':
                ++p_;
                return;
            default: break;
        }
        if (st_.dest == Dest::Text && skip_ == 0 && pending_.isEmpty() && IsPlainRtf(c)) {
            // The common case: a stretch of ordinary characters, taken at once.
            const char* start = p_;
            p_ = PlainRtfEnd(p_, end_);
            if (QString* run = CurrentRun()) run->append(QLatin1StringView(start, p_ - start));
            return;
        }
        ++p_;
        Literal(static_cast<unsigned char>(c));
    }

    // ---- groups ----

    void OpenGroup() {
        FlushPending();
        skip_ = 0;
        if (!started_) {
            started_ = true;
            return;  // the document's own group holds the starting state
        }
        if (stack_.size() >= static_cast<size_t>(kMaxGroupDepth)) ++overflow_;
        else stack_.push_back(st_);
        ignorable_ = false;
    }

    void CloseGroup() {
        FlushPending();
        skip_ = 0;
        if (st_.dest == Dest::FontTable) CommitFont();
        if (overflow_ > 0) {
            --overflow_;
        } else if (!stack_.empty()) {
            st_ = stack_.back();
            stack_.pop_back();
        } else {
            finished_ = true;  // the document's group closed: what follows is not part of it
        }
    }

    // ---- control words and symbols ----

    void Control() {
        if (p_ >= end_) return;
        const char c = *p_;
        if (!IsLetter(c)) {
            ++p_;
            Symbol(c);
            return;
        }
        const char* start = p_;
        while (p_ < end_ && IsLetter(*p_)) ++p_;
        const QByteArrayView word(start, std::min<qsizetype>(p_ - start, 32));
        bool hasParam = false;
        long long param = 0;
        bool negative = false;
        if (p_ < end_ && *p_ == '-' && p_ + 1 < end_ && IsDigit(p_[1])) {
            negative = true;
            ++p_;
        }
        while (p_ < end_ && IsDigit(*p_)) {
            hasParam = true;
            if (param < 100000000000LL) param = param * 10 + (*p_ - '0');
            ++p_;
        }
        if (p_ < end_ && *p_ == ' ') ++p_;
        if (negative) param = -param;
        const int value = static_cast<int>(std::clamp<long long>(param, INT32_MIN, INT32_MAX));
        if (word == "bin") {
            Binary(hasParam ? param : 0);
            return;
        }
        FlushPending();
        if (skip_ > 0) {  // a control word stands for one fallback character
            --skip_;
            return;
        }
        Word(word, hasParam, value);
    }

    void Symbol(char c) {
        if (c == '\'') {
            const int hi = p_ < end_ ? HexValue(*p_) : -1;
            if (hi < 0) return;
            ++p_;
            const int lo = p_ < end_ ? HexValue(*p_) : -1;
            if (lo < 0) return;  // a broken escape stands for nothing
            ++p_;
            if (skip_ > 0) {
                --skip_;
                return;
            }
            Byte(static_cast<unsigned char>(hi * 16 + lo));
            return;
        }
        FlushPending();
        if (c == '*') {
            ignorable_ = true;
            return;
        }
        if (skip_ > 0) {
            --skip_;
            return;
        }
        switch (c) {
            case '\\':
            case '{':
            case '}': Char(QChar::fromLatin1(c)); break;
            case '~': Char(QChar(0x00A0)); break;
            case '_': Char(QChar(0x2011)); break;
            case '\r':
            case '\n': Paragraph(); break;
            case '\t': Char(QChar(u'\t')); break;
            default: break;  // \- (optional hyphen), \| and \: show nothing
        }
    }

    void Binary(long long length) {
        // Raw bytes of a picture or object: never text. A length beyond the
        // file ends the reading.
        FlushPending();
        const long long left = end_ - p_;
        p_ += std::clamp<long long>(length, 0, left);
        if (skip_ > 0) --skip_;
    }

    void Word(QByteArrayView w, bool hasParam, int value) {
        const bool ignorable = ignorable_;
        ignorable_ = false;
        Look& look = st_.look;
        const bool on = !hasParam || value != 0;
        // Character formatting.
        if (w == "plain") {
            look = Look{};
            return;
        }
        if (w == "b") { look.Bold = on; return; }
        if (w == "i") { look.Italic = on; return; }
        if (w == "strike" || w == "striked") { look.StrikeOut = on; return; }
        if (w == "v") { look.Hidden = on; return; }
        if (w == "ulnone") { look.Underline = false; return; }
        if (w.startsWith("ul") && w != "ulc") {  // every underline style; \ulc is its colour
            look.Underline = on;
            return;
        }
        if (w == "f") {
            if (st_.dest == Dest::FontTable) {
                CommitFont();
                fontNumber_ = value;
                fontCharset_ = -1;
                fontFixed_ = false;
            } else {
                look.Font = value;
            }
            return;
        }
        if (w == "fs") { look.HalfPoints = hasParam && value > 0 ? std::min(value, 3276) : 24; return; }
        if (w == "cf") { look.Color = std::max(0, value); return; }
        if (w == "cb" || w == "chcbpat" || w == "highlight") { look.Background = std::max(0, value); return; }
        // Tables of the header.
        if (w == "fcharset") { fontCharset_ = value; return; }
        if (w == "fprq") { fontFixed_ = value == 1; return; }
        if (w == "red") { red_ = std::clamp(value, 0, 255); colorSet_ = true; return; }
        if (w == "green") { green_ = std::clamp(value, 0, 255); colorSet_ = true; return; }
        if (w == "blue") { blue_ = std::clamp(value, 0, 255); colorSet_ = true; return; }
        if (w == "deff") { defaultFont_ = value; return; }
        if (w == "ansicpg") { if (value > 0) documentCodePage_ = value; return; }
        if (w == "ansi") { documentCodePage_ = 1252; return; }
        if (w == "mac") { documentCodePage_ = 10000; return; }
        if (w == "pc") { documentCodePage_ = 437; return; }
        if (w == "pca") { documentCodePage_ = 850; return; }
        if (w == "uc") { st_.uc = std::clamp(value, 0, 16); return; }
        if (w == "u" && hasParam) {
            const bool valid = value >= -32768 && value <= 65535;
            Char(QChar(valid ? static_cast<char16_t>(value < 0 ? value + 65536 : value) : char16_t(0xFFFD)));
            skip_ = st_.uc;
            return;
        }
        // Destinations.
        if (w == "fonttbl") { st_.dest = Dest::FontTable; return; }
        if (w == "colortbl") { st_.dest = Dest::ColorTable; return; }
        if (w == "upr") {
            st_.dest = Dest::UprAnsi;
            return;
        }
        if (w == "ud") {
            if (st_.dest == Dest::UprAnsi) st_.dest = Dest::Text;
            return;
        }
        if (IsSkippedDestination(w) || ignorable) {
            st_.dest = Dest::Skip;
            return;
        }
        // Characters.
        if (w == "par" || w == "sect" || w == "page") { Paragraph(); return; }
        if (w == "row" || w == "nestrow") {
            if (cellEnded_ && out_.Text.endsWith(u'\t')) {
                out_.Text.chop(1);
                if (!out_.Runs.empty()) out_.Runs.back().Start = std::min(out_.Runs.back().Start, out_.Text.size());
            }
            Paragraph();
            return;
        }
        if (w == "cell" || w == "nestcell") {
            Char(QChar(u'\t'));
            cellEnded_ = true;
            return;
        }
        static const QHash<QByteArrayView, char16_t> kSpecial = {
            {"tab", u'\t'},      {"line", 0x2028},     {"emdash", 0x2014}, {"endash", 0x2013},
            {"emspace", 0x2003}, {"enspace", 0x2002},  {"qmspace", 0x2005}, {"bullet", 0x2022},
            {"lquote", 0x2018},  {"rquote", 0x2019},   {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
            {"zwj", 0x200D},     {"zwnj", 0x200C},     {"zwbo", 0x200B},    {"ltrmark", 0x200E},
            {"rtlmark", 0x200F}};
        const auto special = kSpecial.constFind(w);
        if (special != kSpecial.constEnd()) Char(QChar(*special));
    }

    // ---- characters ----

    int CodePageNow() const {
        if (st_.dest == Dest::FontTable) {
            const int cp = CodePageOfCharset(fontCharset_);
            return cp != 0 ? cp : documentCodePage_;
        }
        const auto font = fonts_.find(st_.look.Font >= 0 ? st_.look.Font : defaultFont_);
        if (font != fonts_.end() && font->second.CodePage != 0) return font->second.CodePage;
        return documentCodePage_;
    }

    // A byte of the code page, written as \'hh or raw.
    void Byte(unsigned char b) {
        const int cp = CodePageNow();
        if (!pending_.isEmpty() && cp != pendingCodePage_) FlushPending();
        if (pending_.isEmpty()) {
            pendingCodePage_ = cp;
            expectTrail_ = false;
        }
        pending_.append(static_cast<char>(b));
        expectTrail_ = !expectTrail_ && IsDbcs(cp) && IsLeadByte(cp, b);
    }

    void Literal(unsigned char c) {
        if (skip_ > 0) {
            --skip_;
            return;
        }
        if (c >= 0x80 || (expectTrail_ && !pending_.isEmpty())) {
            Byte(c);  // a raw 8-bit character, or the second byte of a double-byte one
            return;
        }
        if (c == '\t') Char(QChar(u'\t'));
        else if (c >= 0x20) Char(QChar::fromLatin1(static_cast<char>(c)));
        // Other control bytes are not text.
    }

    void FlushPending() {
        if (pending_.isEmpty()) return;
        QString text;
        auto& decoder = decoders_[pendingCodePage_];
        if (!decoder) decoder = std::make_unique<CodePageDecoder>(pendingCodePage_);
        decoder->Decode(pending_, text);
        pending_.clear();
        expectTrail_ = false;
        AppendText(text);
    }

    void Char(QChar c) {
        FlushPending();
        AppendText(QStringView(&c, 1));
    }

    // Where text of the current look goes, its run begun; none for hidden text.
    QString* CurrentRun() {
        cellEnded_ = false;
        if (st_.look.Hidden) return nullptr;
        auto& runs = out_.Runs;
        if (runs.empty() || !(st_.look == runLook_)) {
            if (runs.empty() || runs.back().Start < out_.Text.size()) runs.emplace_back();
            runs.back() = {out_.Text.size(), FormatOf(st_.look)};
            runLook_ = st_.look;
        }
        return &out_.Text;
    }

    void AppendText(QStringView text) {
        if (text.isEmpty()) return;
        switch (st_.dest) {
            case Dest::Text:
                if (QString* run = CurrentRun()) {
                    for (const QChar c : text)
                        if (IsText(c)) run->append(c);
                }
                return;
            case Dest::FontTable:
                for (const QChar c : text) {
                    if (c == u';') CommitFont();
                    else fontName_.append(c);
                }
                return;
            case Dest::ColorTable:
                for (const QChar c : text)
                    if (c == u';') CommitColor();
                return;
            case Dest::Skip:
            case Dest::UprAnsi: return;
        }
    }

    void Paragraph() {
        if (st_.dest != Dest::Text) return;
        FlushPending();
        out_.Text.append(u'\n');
        cellEnded_ = false;
    }

    void CommitFont() {
        if (fontNumber_ >= 0 && !fontName_.trimmed().isEmpty()) {
            FontEntry& e = fonts_[fontNumber_];
            e.Name = fontName_.trimmed();
            e.CodePage = CodePageOfCharset(fontCharset_);
            e.Fixed = fontFixed_;
        }
        fontName_.clear();
    }

    void CommitColor() {
        colors_.push_back(colorSet_ ? std::optional<QRgb>(qRgb(red_, green_, blue_)) : std::nullopt);
        red_ = green_ = blue_ = 0;
        colorSet_ = false;
    }

    // ---- the document ----

    QTextCharFormat FormatOf(const Look& look) {
        QTextCharFormat f;
        const auto font = fonts_.find(look.Font >= 0 ? look.Font : defaultFont_);
        if (font != fonts_.end()) {
            f.setFontFamilies(QStringList{font->second.Name});
            if (font->second.Fixed) f.setFontFixedPitch(true);
        }
        f.setFontPointSize(look.HalfPoints / 2.0);
        f.setFontWeight(look.Bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(look.Italic);
        f.setFontUnderline(look.Underline);
        f.setFontStrikeOut(look.StrikeOut);
        auto color = [&](int index) -> std::optional<QRgb> {
            if (index < 0 || index >= static_cast<int>(colors_.size())) return std::nullopt;
            return colors_[static_cast<size_t>(index)];
        };
        if (const auto c = color(look.Color)) f.setForeground(QColor(*c));
        if (const auto c = color(look.Background)) f.setBackground(QColor(*c));
        return f;
    }

    const char* p_;
    const char* end_;
    bool started_ = false;
    bool finished_ = false;
    bool ignorable_ = false;
    int skip_ = 0;
    GroupState st_;
    std::vector<GroupState> stack_;
    int overflow_ = 0;

    int documentCodePage_ = 1252;
    int defaultFont_ = 0;
    std::map<int, FontEntry> fonts_;
    std::vector<std::optional<QRgb>> colors_;  // none: the automatic colour (mostly entry 0)

    int fontNumber_ = -1;
    int fontCharset_ = -1;
    bool fontFixed_ = false;
    QString fontName_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorSet_ = false;

    QByteArray pending_;
    int pendingCodePage_ = 1252;
    bool expectTrail_ = false;
    std::map<int, std::unique_ptr<CodePageDecoder>> decoders_;

    FormattedText out_;
    Look runLook_;
    bool cellEnded_ = false;
};

}  // namespace

bool IsRtf(QByteArrayView data) {
    if (data.startsWith("\xEF\xBB\xBF")) data = data.sliced(3);
    qsizetype i = 0;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n')) ++i;
    return data.sliced(i).startsWith("{\\rtf");
}

FormattedText ReadRtf(QByteArrayView data) { return Reader(data).Run(); }

void ReadRtf(QByteArrayView data, QTextDocument& into) {
    QTextCursor cursor(&into);
    cursor.movePosition(QTextCursor::End);
    InsertFormattedText(cursor, ReadRtf(data));
}

}  // namespace textdoc
