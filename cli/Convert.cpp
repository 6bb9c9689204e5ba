#include "cli/Convert.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <optional>

#include "batch/SourceCapture.h"
#include "conversion/ConversionSettings.h"
#include "conversion/Placeholder.h"
#include "conversion/NamedColors.h"
#include "engine/QorRandom.h"
#include "platform/Error.h"
#include "platform/PictureHolder.h"
#include "text_window/TextFiles.h"
#include "textart/Writers.h"

namespace cli {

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
    // Terminal colours are the cells' source colours, with the cells'
    // backgrounds where those are colours of their own: the cells of a
    // picture result, as web pages and drawings take them, without drawing.
    const bool ansi = job_.Options.Ansi && IsText(job_.Format);
    if (ansi) settings.FontColour.Choice = colour::kMapToSource;
    settings.Output = IsText(job_.Format) && !ansi ? conversion::OutputKind::Text : conversion::OutputKind::Picture;
    const bool cellsOnly = ansi || IsDocument(job_.Format);
    std::uint32_t loadError = 0;
    const conversion::ConversionOutcome outcome = conversion::RunConversion(
        engine_, settings, [&](engine::CQOR_ASCIIToText& e) { return Capture(item, settings, e, loadError); }, {},
        cellsOnly ? conversion::PictureResult::CellsOnly : conversion::PictureResult::Drawn);
    if (!outcome.Ok()) {
        if (loadError != 0)
            Fail(result, QStringLiteral("error loading the picture (error number %1)").arg(loadError));
        else if (outcome.FailedAt == conversion::ConversionStep::Capture)
            Fail(result, QStringLiteral("error initializing the conversion (error number %1)").arg(outcome.Error));
        else if (IsText(job_.Format))
            Fail(result, QStringLiteral("error converting the picture to text (error number %1)").arg(outcome.Error));
        else
            Fail(result,
                 QStringLiteral("error converting the picture to a picture (error number %1)").arg(outcome.Error));
        return false;
    }
    const bool written = IsText(job_.Format)       ? WriteText(item, result, beforeWrite)
                         : IsDocument(job_.Format) ? WriteDocument(item, result, beforeWrite)
                                                   : WritePicture(item, result, beforeWrite);
    if (!written) return false;

    if (job_.Options.Info) {
        const engine::CQOR_ASCIIToText& e = engine_;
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
    engine::CQOR_ASCIIToText& e = engine_;
    if (job_.Options.Ansi) {  // the cells and colours are in Art already
        if (!job_.Options.Info)
            result.Stdout = job_.Encoder.Encode(textart::AnsiText(e.Art, static_cast<textart::ColorDepth>(job_.Options.ColorDepth)));
        return true;
    }
    // Text as the text window shows it after a Convert: in the font and its
    // colour on the back colour; with "Map To Source" as font colour, each
    // character in its cell's colour (rich text keeps the colours).
    const conversion::ConversionSettings& settings = job_.Options.Conversion;
    e.BackColor = settings.BackColour.Packed();
    if (const std::uint32_t error = e.DescribeText(settings.FontColour.Choice == colour::kMapToSource); error != 0) {
        Fail(result, QStringLiteral("error converting the picture to text (error number %1)").arg(error));
        return false;
    }
    if (job_.Format == OutputFormat::Rtf) return WriteRichText(item, result, beforeWrite);
    if (item.OutputPath.isEmpty()) {
        if (!job_.Options.Info) result.Stdout = job_.Encoder.Encode(textdoc::WithLineFeeds(e.Art.Text()));
        return true;
    }
    beforeWrite();
    // Unlike the batch window, a file that could not be written completely is
    // reported: the run must not call a short file converted.
    QString error;
    if (!batch::WriteTextFile(item.OutputPath, e.Art.Text(), job_.Encoder, &error)) {
        Fail(result, QStringLiteral("failed to write %1 (%2)").arg(item.OutputPath, error));
        return false;
    }
    return true;
}

bool PictureConverter::WriteRichText(const Item& item, ItemResult& result, const std::function<void()>& beforeWrite) {
    return WriteWith(item, result, beforeWrite, [this](QIODevice& out) { textart::WriteRtf(out, engine_.Art); });
}

bool PictureConverter::WriteDocument(const Item& item, ItemResult& result, const std::function<void()>& beforeWrite) {
    const QString title = item.Placeholder ? QStringLiteral("placeholder") : QFileInfo(item.Source).fileName();
    return WriteWith(item, result, beforeWrite, [&](QIODevice& out) {
        if (job_.Format == OutputFormat::Html) textart::WriteHtml(out, engine_.Art, title);
        else textart::WriteSvg(out, engine_.Art, title);
    });
}

bool PictureConverter::WriteWith(const Item& item, ItemResult& result, const std::function<void()>& beforeWrite,
                                 const std::function<void(QIODevice&)>& write) {
    if (item.OutputPath.isEmpty()) {
        if (job_.Options.Info) return true;
        QBuffer buffer(&result.Stdout);
        buffer.open(QIODevice::WriteOnly);
        write(buffer);
        return true;
    }
    beforeWrite();
    QSaveFile file(item.OutputPath);
    if (file.open(QIODevice::WriteOnly)) {
        write(file);
        if (file.commit()) return true;
    }
    Fail(result, QStringLiteral("failed to write %1 (%2)").arg(item.OutputPath, file.errorString()));
    return false;
}

}  // namespace cli
