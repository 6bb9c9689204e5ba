#include "cli/Convert.h"

#include <QFile>
#include <optional>

#include "conversion/LoadImage.h"
#include "conversion/Placeholder.h"
#include "conversion/NamedColors.h"
#include "engine/QorRandom.h"
#include "platform/Error.h"
#include "platform/PictureHolder.h"

namespace cli {

namespace {

// 24-bit colour escapes for each cell's source colour, set again only where
// the colour changes; every row ends with a reset and a line feed.
QString AnsiText(const engine::CQOR_ASCIIToText& e) {
    QString out;
    const std::uint32_t cols = e.Columns, rows = e.Rows;
    if (e.Text.Data == nullptr || e.ScaledPixels.Data == nullptr) return out;
    out.reserve(static_cast<qsizetype>(rows) * (cols * 4 + 8));
    for (std::uint32_t r = 0; r < rows; ++r) {
        std::int64_t last = -1;
        for (std::uint32_t c = 0; c < cols; ++c) {
            const char16_t ch = e.Text.Data[static_cast<size_t>(r) * (cols + 2) + c];
            if (ch == 0) return out;  // an empty character set: no text
            const engine::BGRA_PIXEL p = e.ScaledPixels.Data[static_cast<size_t>(r) * cols + c];
            const std::int64_t colour = (p.Red << 16) | (p.Green << 8) | p.Blue;
            if (colour != last) {
                out += QStringLiteral("\x1b[38;2;%1;%2;%3m").arg(p.Red).arg(p.Green).arg(p.Blue);
                last = colour;
            }
            out += QChar(ch);
        }
        out += QStringLiteral("\x1b[0m\n");
    }
    return out;
}

// The engine's text (rows ending in CR LF) with LF row ends, for a terminal.
QString WithLineFeeds(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}

}  // namespace

void ApplyFontSettings(const Settings& s, platform::Font& font) {
    if (s.FontName != QLatin1String("Current Font & Style")) {
        font.Name = s.FontName;
        platform::SetStylesFromNames(font, s.Style, s.Style2);
        font.Size = s.FontSize;
    }
    font.FontColor = engine::PackColor(s.FontColor.Red, s.FontColor.Green, s.FontColor.Blue, 0);
}

PictureConverter::PictureConverter(const Job& job) : job_(job), engine_(dialogs_) {}

void PictureConverter::Fail(ItemResult& result, const QString& what) {
    QString line = what;
    QStringList messages = dialogs_.Take();
    if (capture_) messages += capture_->Take();
    if (!messages.isEmpty()) line += QStringLiteral(": ") + messages.join(QStringLiteral(" / "));
    result.Errors << line;
    result.Ok = false;
}

ItemResult PictureConverter::Convert(const Item& item, qsizetype index, const std::function<void()>& beforeWrite) {
    ItemResult result;
    dialogs_.Take();
    QtMessageCapture capture;  // Qt's warnings count only when the picture fails
    capture_ = &capture;
    try {
        engine_.Random.Seed(job_.Seed + static_cast<std::uint32_t>(index));
        ConvertAndWrite(item, result, beforeWrite);
    } catch (const platform::Error& e) {
        Fail(result, OneLine(e.Message()));
    } catch (const std::bad_alloc&) {
        Fail(result, QStringLiteral("out of memory"));
    }
    // A message that came with a success is still worth reading.
    for (const QString& m : dialogs_.Take()) result.Notes << m;
    capture_ = nullptr;
    return result;
}

bool PictureConverter::ConvertAndWrite(const Item& item, ItemResult& result,
                                       const std::function<void()>& beforeWrite) {
    const Settings& s = job_.Options;

    // Set up the engine as the batch run does. The font and the colour modes
    // are set before the capture rather than after it (they are independent
    // of it), so a JPEG capture knows which rows the conversion reads.
    engine::CQOR_ASCIIToText& e = engine_;
    e.Reset();
    e.CharSet = s.CharSet;
    e.LoadCharSet();
    e.CharsPerRow = static_cast<std::uint32_t>(s.LettersPerRow);
    e.HeightRatio = s.HeightRatio;
    ApplyFontSettings(s, *e.Font);
    const QString &fontMode = s.FontColor.Mode, &backMode = s.BackColor.Mode;
    e.FontColorMode = fontMode == colour::kMapToSource ? 1 : fontMode == colour::kRandomize ? 2 : 0;
    e.BackColor = engine::PackColor(s.BackColor.Red, s.BackColor.Green, s.BackColor.Blue, 0);
    e.BackColorMode = backMode == colour::kMapToSource    ? 1
                      : backMode == colour::kRandomBrush  ? 3
                      : backMode == colour::kRandomCanvas ? 2
                                                          : 0;
    if (!Capture(item, result)) return false;

    if (job_.Format == OutputFormat::Txt) {
        if (const std::uint32_t r = e.ConvertToText(); r != 0) {
            Fail(result, QStringLiteral("error converting the picture to text (error number %1)").arg(r));
            return false;
        }
    }
    const bool written = job_.Format == OutputFormat::Txt ? WriteText(item, result, beforeWrite)
                                                          : WritePicture(item, result, beforeWrite);
    if (!written) return false;

    if (s.Info) {
        const QSize cell = e.Measure(*e.Font, u"W");
        const QByteArray path = item.Placeholder ? QByteArray("(placeholder)") : QFile::encodeName(item.Source);
        result.Stdout += path + QStringLiteral("\tcolumns=%1\trows=%2\tcell=%3x%4\n")
                                    .arg(e.Columns)
                                    .arg(e.Rows)
                                    .arg(cell.width())
                                    .arg(cell.height())
                                    .toLatin1();
    }
    return true;
}

bool PictureConverter::Capture(const Item& item, ItemResult& result) {
    engine::CQOR_ASCIIToText& e = engine_;
    if (!item.Placeholder) {
        // A JPEG picture goes straight into the engine, only the rows it reads.
        std::optional<JpegCapture> own;
        JpegCapture* jpeg = item.EarlyCapture;
        if (jpeg == nullptr && conversion::LoadsAsJpeg(item.Source))
            jpeg = &own.emplace(QFile::encodeName(item.Source).toStdString(), e.CharsPerRow, false);
        int width = 0, height = 0;
        engine::BGRA_LIST_TYPE rows;
        if (jpeg != nullptr && jpeg->Columns() == e.CharsPerRow && jpeg->Size(width, height) &&
            jpeg->Finish(e.SourceRowsRead(width, static_cast<std::uint32_t>(height)), rows)) {
            e.AdoptBlendedCapture(rows, jpeg->Columns(), width, static_cast<std::uint32_t>(height));
            return true;
        }
    }

    // Load the picture into a holder of its own, and capture it.
    platform::PictureHolder holder;
    if (item.Placeholder) {
        holder.GetBitmap() = conversion::MakePlaceholderPicture();
    } else {
        const std::uint32_t r = conversion::LoadImage(holder, item.Source, true, dialogs_);
        if (r != 0) {
            Fail(result, QStringLiteral("error loading the picture (error number %1)").arg(r));
            return false;
        }
    }
    if (const std::uint32_t r = e.CopyBitmapToBGRA(holder.GetBitmap(), e.SourcePixels); r != 0) {
        Fail(result, QStringLiteral("error initializing the conversion (error number %1)").arg(r));
        return false;
    }
    return true;
}

bool PictureConverter::WriteText(const Item& item, ItemResult& result, const std::function<void()>& beforeWrite) {
    const engine::CQOR_ASCIIToText& e = engine_;
    if (item.OutputPath.isEmpty()) {
        if (job_.Options.Info) return true;  // the line replaces the text
        const QString text = job_.Options.Ansi ? AnsiText(e) : WithLineFeeds(e.TextString());
        result.Stdout = job_.Encoder.Encode(text);
        return true;
    }
    beforeWrite();
    // Unlike the batch window, a file that could not be written completely is
    // reported: the run must not call a short file converted.
    QString error;
    if (!batch::WriteTextFile(item.OutputPath, e.TextString(), job_.Encoder, &error)) {
        Fail(result, QStringLiteral("failed to write %1 (%2)").arg(item.OutputPath, error));
        return false;
    }
    return true;
}

}  // namespace cli
