// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/Convert.h"

#include <QBuffer>
#include <QFile>

#include "batch/ConvertSource.h"
#include "conversion/FailureText.h"
#include "engine/QorRandom.h"
#include "platform/Error.h"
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

// A file that could not be written, as the tool says it for each format.
QString WriteFailure(batch::OutputFormat format, const QString& path, const QString& reason) {
    if (batch::IsText(format)) return QStringLiteral("failed to write %1 (%2)").arg(path, reason);
    if (format == batch::OutputFormat::Jpg) return QStringLiteral("error saving JPEG image %1: %2").arg(path, reason);
    return QStringLiteral("error saving %1: %2").arg(path, reason);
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

ItemResult PictureConverter::Convert(const Item& item, qsizetype index) {
    ItemResult result;
    dialogs_.Take();
    QtMessageCapture capture;  // Qt's warnings count only when the picture fails
    capture_ = &capture;
    try {
        engine_.Random.Seed(job_.Seed + static_cast<std::uint32_t>(index));
        ConvertItem(item, result);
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

void PictureConverter::ConvertItem(const Item& item, ItemResult& result) {
    const batch::BatchJob& job = job_.Batch;
    const batch::SourceOutcome outcome = batch::ConvertSource(
        engine_, job, batch::Source{item.Source, item.Placeholder, item.EarlyCapture}, item.OutputPath, dialogs_);
    switch (outcome.FailedAt) {
        case batch::SourceStep::None: break;
        case batch::SourceStep::Load:
            Fail(result, QStringLiteral("error loading the picture (error number %1)").arg(outcome.LoadError));
            return;
        case batch::SourceStep::Capture:
        case batch::SourceStep::Convert:
            Fail(result, conversion::ConversionFailureText(
                             conversion::FailureSpeaker::Tool,
                             outcome.FailedAt == batch::SourceStep::Capture ? conversion::ConversionStep::Capture
                                                                            : conversion::ConversionStep::Convert,
                             job.ConversionForFormat().Output, outcome.Error));
            return;
        case batch::SourceStep::Write:
            Fail(result, WriteFailure(job.Format, item.OutputPath, OneLine(outcome.Reason)));
            return;
    }
    if (outcome.Jpeg.FailedAttempts > 0)
        result.Notes << QStringLiteral("saved %1 at JPEG quality %2 after the encoder failed: %3")
                            .arg(item.OutputPath)
                            .arg(outcome.Jpeg.Quality)
                            .arg(OneLine(outcome.Reason));

    if (item.OutputPath.isEmpty() && !job_.Options.Info) ToStandardOutput(result);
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
                         job_.Batch.Encoder.Encode(e.CharSet) + '\n';
    }
}

// The text (plain, with colour escapes, or rich) for standard output.
void PictureConverter::ToStandardOutput(ItemResult& result) {
    const engine::CQOR_ASCIIToText& e = engine_;
    if (job_.Batch.Format == batch::OutputFormat::Rtf) {
        QBuffer buffer(&result.Stdout);
        buffer.open(QIODevice::WriteOnly);
        batch::WriteRichText(buffer, e, job_.Batch.Conversion);
        return;
    }
    const QString text = job_.Options.Ansi ? AnsiText(e) : textdoc::WithLineFeeds(e.TextString());
    result.Stdout = job_.Batch.Encoder.Encode(text);
}

}  // namespace cli
