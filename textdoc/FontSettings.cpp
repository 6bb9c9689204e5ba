// SPDX-License-Identifier: GPL-2.0-or-later
#include "textdoc/FontSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <optional>

#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/OutputFile.h"
#include "platform/ScreenCursor.h"
#include "textdoc/CodePages.h"

namespace textdoc {

namespace {

constexpr int kMaxNameLength = 999;
const QString kCrLf = QStringLiteral("\r\n");

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the file's numbers as a text stream does: white space skipped before
// each. A field that holds no number is passed over (its word, or for the name
// length the rest of its line) so the fields after it still read.
class Scanner {
public:
    explicit Scanner(QByteArrayView s) : s_(s) {}

    std::optional<double> Real() {
        SkipSpace();
        const qsizetype start = i_;
        qsizetype j = i_;
        if (j < n() && (s_[j] == '+' || s_[j] == '-')) ++j;
        const qsizetype digitsStart = j;
        while (j < n() && IsDigit(s_[j])) ++j;
        qsizetype digits = j - digitsStart;
        if (j < n() && s_[j] == '.') {
            ++j;
            const qsizetype f = j;
            while (j < n() && IsDigit(s_[j])) ++j;
            digits += j - f;
        }
        if (digits == 0) return Fail();
        if (j < n() && (s_[j] == 'e' || s_[j] == 'E')) {
            qsizetype k = j + 1;
            if (k < n() && (s_[k] == '+' || s_[k] == '-')) ++k;
            if (k < n() && IsDigit(s_[k])) {
                while (k < n() && IsDigit(s_[k])) ++k;
                j = k;
            }
        }
        i_ = j;
        SkipWord();
        // Read in the C locale: the file's decimal mark is "." whatever the
        // user's locale says (strtod alone would stop at it where it is a comma).
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
        return strtod_l(s_.sliced(start, j - start).toByteArray().constData(), nullptr, cLocale);
    }

    // An integer; with wholeWord, whatever follows its digits up to the next
    // white space is passed over too.
    std::optional<long long> Integer(bool wholeWord = true) {
        SkipSpace();
        qsizetype j = i_;
        bool negative = false;
        if (j < n() && (s_[j] == '+' || s_[j] == '-')) negative = s_[j++] == '-';
        if (j >= n() || !IsDigit(s_[j])) return Fail();
        long long value = 0;
        for (; j < n() && IsDigit(s_[j]); ++j)
            if (value < (1LL << 40)) value = value * 10 + (s_[j] - '0');
        i_ = j;
        if (wholeWord) SkipWord();
        return negative ? -value : value;
    }

    // One character, whatever it is; none at the end.
    std::optional<char> Get() { return i_ < n() ? std::optional<char>(s_[i_++]) : std::nullopt; }

    void SkipLine() {
        while (i_ < n() && s_[i_] != '\n') ++i_;
    }

private:
    qsizetype n() const { return s_.size(); }
    void SkipSpace() {
        while (i_ < n() && IsSpace(s_[i_])) ++i_;
    }
    void SkipWord() {
        while (i_ < n() && !IsSpace(s_[i_])) ++i_;
    }
    std::nullopt_t Fail() {
        SkipWord();
        return std::nullopt;
    }

    QByteArrayView s_;
    qsizetype i_ = 0;
};

bool IsUtf8Beyond7Bit(QByteArrayView bytes) {
    bool high = false;
    for (const char c : bytes) high = high || static_cast<unsigned char>(c) >= 0x80;
    if (!high) return false;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);  // decoding happens when the result is taken
    return !decoder.hasError();
}

QString DecodeName(QByteArrayView bytes) {
    if (IsUtf8Beyond7Bit(bytes)) return QString::fromUtf8(bytes);
    return DecodeCharset({}, bytes);  // Windows-1252
}

QByteArray EncodeNameWhole(const QString& name) {
    QByteArray bytes;
    for (const QChar c : name) {
        // Byte 0 is U+0000 itself, which the length before the name carries
        // like any other character; elsewhere 0 means Windows-1252 has no byte.
        const char b = Cp1252ByteOf(c.unicode());
        if (b == 0 && !c.isNull()) return name.toUtf8();
        bytes.append(b);
    }
    return IsUtf8Beyond7Bit(bytes) ? name.toUtf8() : bytes;
}

// A name longer than the reader takes loses its end (whole characters), so
// that the fields after it still read: no font has such a name, but a damaged
// file can give one.
QByteArray EncodeName(QString name) {
    name.truncate(kMaxNameLength);
    QByteArray bytes = EncodeNameWhole(name);
    while (bytes.size() > kMaxNameLength) {
        name.chop(name.size() >= 2 && name.back().isLowSurrogate() ? 2 : 1);
        bytes = EncodeNameWhole(name);
    }
    return bytes;
}

int PitchCode(platform::FontPitch pitch) {
    switch (pitch) {
        case platform::FontPitch::Variable: return 1;
        case platform::FontPitch::Fixed: return 2;
        default: return 0;
    }
}

QString WithReason(const QString& message, const QString& reason) {
    return reason.isEmpty() ? message : message + QStringLiteral("\n\n") + reason;
}

}  // namespace

void ParseFontSettings(QByteArrayView bytes, platform::Font& font) {
    Scanner in(bytes);
    if (const auto colour = in.Real()) {
        const double t = std::trunc(*colour);
        if (t >= INT32_MIN && t <= INT32_MAX)
            font.FontColor = static_cast<platform::Color>(static_cast<std::int32_t>(t));
    }
    if (const auto size = in.Integer(); size && *size >= 1 && *size <= 1638) font.Size = static_cast<int>(*size);
    if (const auto length = in.Integer(false)) {
        in.Get();  // the separator, whatever it is
        QByteArray name;
        for (long long taken = 0; taken < *length && taken < kMaxNameLength; ++taken) {
            const auto c = in.Get();
            if (!c) break;
            name.append(*c);
        }
        if (!name.isEmpty()) font.Name = DecodeName(name);
    } else {
        in.SkipLine();
    }
    if (const auto pitch = in.Integer()) {
        switch (*pitch & 0xFF) {
            case 0: font.Pitch = platform::FontPitch::Default; break;
            case 1: font.Pitch = platform::FontPitch::Variable; break;
            case 2: font.Pitch = platform::FontPitch::Fixed; break;
            default: break;
        }
    }
    for (bool* style : {&font.Bold, &font.Italic, &font.Underline, &font.StrikeOut})
        if (const auto v = in.Integer()) *style = *v == 1;
}

QByteArray FormatFontSettings(const platform::Font& font) {
    const QByteArray name = EncodeName(font.Name);
    QByteArray out;
    out += QByteArray::number(static_cast<std::int32_t>(font.FontColor.Bgr)) + "\r\n";
    out += QByteArray::number(font.Size) + "\r\n";
    out += QByteArray::number(name.size()) + ' ' + name + "\r\n";
    out += QByteArray::number(PitchCode(font.Pitch)) + "\r\n";
    out += QByteArray::number(font.Bold ? 1 : 0) + ' ' + QByteArray::number(font.Italic ? 1 : 0) + ' ' +
           QByteArray::number(font.Underline ? 1 : 0) + ' ' + QByteArray::number(font.StrikeOut ? 1 : 0) + "\r\n";
    return out;
}

QString FontSettingsFileToRead(const QString& programDir, const QString& configDir) {
    // The file Save Font writes comes first, so a saved font is the one the next
    // start reads; a file beside a program folder the user cannot write (put
    // there for everyone) counts until the user saves one of their own.
    const QString written = FontSettingsFileToWrite(programDir, configDir);
    if (QFileInfo::exists(written)) return written;
    const QString beside = QDir(programDir).filePath(QLatin1String(kFontSettingsName));
    if (QFileInfo::exists(beside)) return beside;
    if (!configDir.isEmpty()) {
        const QString configured = QDir(configDir).filePath(QLatin1String(kFontSettingsName));
        if (QFileInfo::exists(configured)) return configured;
    }
    return {};
}

QString FontSettingsFileToWrite(const QString& programDir, const QString& configDir) {
    if (configDir.isEmpty() || QFileInfo(programDir).isWritable())
        return QDir(programDir).filePath(QLatin1String(kFontSettingsName));
    return QDir(configDir).filePath(QLatin1String(kFontSettingsName));
}

bool ReadFontSettings(const QString& path, platform::Font& font, platform::Dialogs& dialogs) {
    if (path.isEmpty() || !QFileInfo::exists(path)) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        dialogs.ShowError(WithReason(QStringLiteral("Error loading the font settings file."), file.errorString()));
        return false;
    }
    // A settings file is a few bytes; more is not one of ours.
    ParseFontSettings(file.read(1 << 16), font);
    return true;
}

bool SaveFontSettings(const QString& path, const platform::Font& font, platform::Dialogs& dialogs) {
    using platform::ScreenCursor;
    platform::SetScreenCursor(ScreenCursor::Busy);
    auto fail = [&](const QString& text) {
        platform::SetScreenCursor(ScreenCursor::Normal);
        dialogs.ShowError(text);
        return false;
    };
    const QFileInfo info(path);
    if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner)) {
        platform::SetScreenCursor(ScreenCursor::Normal);
        const auto answer = dialogs.Message(
            platform::MessageKind::Confirmation,
            QStringLiteral("The font settings file is read-only. Do you want to make this file write able?"),
            platform::Buttons::YesNo);
        if (answer != platform::Answer::Yes) {
            dialogs.Message(platform::MessageKind::Information, QStringLiteral("Font settings NOT saved."),
                            platform::Buttons::Ok);
            return false;
        }
        platform::SetScreenCursor(ScreenCursor::Busy);
        if (!QFile::setPermissions(path, info.permissions() | QFileDevice::WriteOwner))
            return fail(QStringLiteral(
                "Unable to make the file write able. Please make sure it is not on a write protected disk."));
    }
    QDir().mkpath(info.absolutePath());
    platform::OutputFile file(path);
    if (!file.Open())
        return fail(WithReason(
            QStringLiteral("Font settings were not saved. Please make sure the disk is not write protected."),
            file.Reason()));
    file.write(FormatFontSettings(font));  // a failure here is Commit's
    if (!file.Commit()) {
        platform::SetScreenCursor(ScreenCursor::Normal);
        dialogs.ShowException(platform::Error(file.Reason()));
        dialogs.ShowError(QStringLiteral("Error saving font settings."));
        return false;
    }
    platform::SetScreenCursor(ScreenCursor::Normal);
    dialogs.Message(platform::MessageKind::Information, QStringLiteral("Font settings saved."), platform::Buttons::Ok);
    return true;
}

}  // namespace textdoc
