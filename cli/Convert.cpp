#include "cli/Convert.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <optional>

#include "batch/SourceCapture.h"
#include "conversion/ConversionSettings.h"
#include "conversion/Placeholder.h"
#include "conversion/NamedColors.h"
#include "engine/QorRandom.h"
#include "platform/Error.h"
#include "platform/PictureHolder.h"
#include "text_window/RtfWriter.h"
#include "text_window/TextFiles.h"

namespace cli {

namespace {

// 24-bit colour escapes for each cell's source colour, set again only where
// the colour changes; every row ends with a reset and a line feed.
QString AnsiText(const engine::CQOR_ASCIIToText& e) {
    QString out;
    const std::uint32_t cols = e.Columns, rows = e.Rows;
    const QString text = e.TextString();
    if (text.size() < static_cast<qsizetype>(rows) * (cols + 2)) return out;  // an empty character set: no text
    out.reserve(static_cast<qsizetype>(rows) * (cols * 4 + 8));
    for (std::uint32_t r = 0; r < rows; ++r) {
        std::int64_t last = -1;
        for (std::uint32_t c = 0; c < cols; ++c) {
            const QChar ch = text[static_cast<qsizetype>(r) * (cols + 2) + c];
            const engine::BGRA_PIXEL p = e.CellColour(r, c);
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

}  // namespace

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
    conversion::ConversionSettings settings = job_.Options.Conversion;
    settings.Output = IsText(job_.Format) ? conversion::OutputKind::Text : conversion::OutputKind::Picture;
    std::uint32_t loadError = 0;
    const conversion::ConversionOutcome outcome = conversion::RunConversion(
        engine_, settings, [&](engine::CQOR_ASCIIToText& e) { return Capture(item, settings, e, loadError); });
    if (!outcome.Ok()) {
        if (loadError != 0)
            Fail(result, QStringLiteral("error loading the picture (error number %1)").arg(loadError));
        else if (outcome.FailedAt == conversion::ConversionStep::Capture)
            Fail(result, QStringLiteral("error initializing the conversion (error number %1)").arg(outcome.Error));
        else if (settings.Output == conversion::OutputKind::Text)
            Fail(result, QStringLiteral("error converting the picture to text (error number %1)").arg(outcome.Error));
        else
            Fail(result,
                 QStringLiteral("error converting the picture to a picture (error number %1)").arg(outcome.Error));
        return false;
    }
    const bool written = IsText(job_.Format) ? WriteText(item, result, beforeWrite)
                                             : WritePicture(item, result, beforeWrite);
    if (!written) return false;

    if (job_.Options.Info) {
        const engine::CQOR_ASCIIToText& e = engine_;
        const QSize cell = e.Measure(*e.Font, u"W");
        const QByteArray path = item.Placeholder ? QByteArray("(placeholder)") : QFile::encodeName(item.Source);
        result.Stdout += path + QStringLiteral("\tcolumns=%1\trows=%2\tcell=%3x%4\tramp=")
                                    .arg(e.Columns)
                                    .arg(e.Rows)
                                    .arg(cell.width())
                                    .arg(cell.height())
                                    .toLatin1() +
                         job_.Encoder.Encode(e.CharSet) + '\n';
    }
    return true;
}

std::uint32_t PictureConverter::Capture(const Item& item, const conversion::ConversionSettings& settings,
                                        engine::CQOR_ASCIIToText& e, std::uint32_t& loadError) {
    if (item.Placeholder) {
        platform::PictureHolder holder;
        holder.GetBitmap() = conversion::MakePlaceholderPicture();
        return conversion::CaptureBitmap(holder.GetBitmap())(e);
    }
    return batch::CaptureFile(item.Source, settings, dialogs_, loadError, item.EarlyCapture)(e);
}

bool PictureConverter::WriteText(const Item& item, ItemResult& result, const std::function<void()>& beforeWrite) {
    const engine::CQOR_ASCIIToText& e = engine_;
    if (job_.Format == OutputFormat::Rtf) return WriteRichText(item, result, beforeWrite);
    if (item.OutputPath.isEmpty()) {
        if (job_.Options.Info) return true;  // the line replaces the text
        const QString text = job_.Options.Ansi ? AnsiText(e) : textdoc::WithLineFeeds(e.TextString());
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

// Rich text as the text window saves it after a Convert: the text in the
// conversion's font and font colour on the back colour; with "Map To Source"
// as font colour, each character in its cell's colour.
bool PictureConverter::WriteRichText(const Item& item, ItemResult& result, const std::function<void()>& beforeWrite) {
    const engine::CQOR_ASCIIToText& e = engine_;
    const conversion::ConversionSettings& settings = job_.Options.Conversion;
    std::function<QRgb(int, int)> cellColour;
    if (settings.FontColour.Choice == QLatin1String("Map To Source"))
        cellColour = [&e](int row, int column) {
            const engine::BGRA_PIXEL p = e.CellColour(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column));
            return qRgb(p.Red, p.Green, p.Blue);
        };
    const QString text = e.TextString();
    if (item.OutputPath.isEmpty()) {
        if (job_.Options.Info) return true;
        QBuffer buffer(&result.Stdout);
        buffer.open(QIODevice::WriteOnly);
        textdoc::WriteTextArtRtf(buffer, text, *e.Font, settings.BackColour.Packed(), cellColour);
        return true;
    }
    beforeWrite();
    QSaveFile file(item.OutputPath);
    if (file.open(QIODevice::WriteOnly)) {
        textdoc::WriteTextArtRtf(file, text, *e.Font, settings.BackColour.Packed(), cellColour);
        if (file.commit()) return true;
    }
    Fail(result, QStringLiteral("failed to write %1 (%2)").arg(item.OutputPath, file.errorString()));
    return false;
}

}  // namespace cli
