// SPDX-License-Identifier: GPL-2.0-or-later
#include "batch/ConvertSource.h"

#include <QFileInfo>

#include "batch/SourceCapture.h"
#include "conversion/NamedColors.h"
#include "conversion/Placeholder.h"
#include "engine/ASCIIToText.h"
#include "platform/Error.h"
#include "platform/OutputFile.h"
#include "platform/PictureHolder.h"
#include "textart/Writers.h"

namespace batch {

namespace {

// Whether output names the source file itself, through links or another
// spelling of its path.
bool IsSourceFile(const Source& source, const QString& output) {
    if (source.Placeholder) return false;
    const QFileInfo out(output);
    if (!out.exists()) return false;
    const QString canonical = out.canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(source.Path).canonicalFilePath();
}

QString OwnSourceReason(const QString& output) {
    return QStringLiteral("%1 is the picture being converted; a batch does not write over its source.").arg(output);
}

// Text and documents are written from the engine's cells (Art).
bool WriteCells(const engine::CQOR_ASCIIToText& e, const BatchJob& job, const Source& source, const QString& output,
                QString& reason) {
    if (job.Format == OutputFormat::Txt) return WriteTextFile(output, e.Art.Text(), job.Encoder, &reason);
    platform::OutputFile file(output);
    if (file.Open()) {
        WriteDocument(file, e.Art, job.Format, source);
        if (file.Commit()) return true;
    }
    reason = file.Reason();
    return false;
}

// The rendered picture at the job's pixel format, in the job's format. The
// engine's picture is let go once copied, so one large picture is held while
// the file is written.
void WritePicture(engine::CQOR_ASCIIToText& e, const BatchJob& job, const QString& output, bool ownSource,
                  const SourceHooks& hooks, SourceOutcome& outcome) {
    namespace save = output;
    const platform::Bitmap picture = save::OutputPicture(*e.Picture, job.PixelFormat);
    e.Picture->Clear();
    const save::SaveFormat format = save::FormatOfExtension(Extension(job.Format));
    const int quality =
        format == save::SaveFormat::Jpeg && hooks.JpegQuality ? hooks.JpegQuality() : job.JpegQuality;

    const auto failed = [&](const QString& reason) {
        outcome.FailedAt = SourceStep::Write;
        outcome.Reason = reason;
    };
    // The encoder's reasons are kept, so a JPEG that is never written, or
    // only after failures, can say why.
    const auto encode = [&](const platform::Bitmap& p, const QString& path, int q) {
        try {
            hooks.JpegWriter(p, path, q);
        } catch (const platform::FileWriteError& error) {
            outcome.Reason = error.Reason();
            throw;
        } catch (const platform::Error& error) {
            outcome.Reason = error.Message();
            throw;
        } catch (const std::bad_alloc&) {
            outcome.Reason = QStringLiteral("Out of memory.");
            throw;
        }
    };
    try {
        if (ownSource) throw platform::FileWriteError(OwnSourceReason(output));
        outcome.Jpeg = save::SaveOutputPicture(picture, output, format, quality, encode, hooks.AfterJpegFailure);
        if (!outcome.Jpeg.Saved) failed(outcome.Reason);
    } catch (const platform::FileWriteError& error) {
        if (format != save::SaveFormat::Jpeg && job.PictureWriteErrorEndsRun) throw;
        failed(error.Reason());
        outcome.Refusal = error.Message();
        outcome.OwnSource = ownSource;
    } catch (const platform::Error& error) {
        if (job.PictureWriteErrorEndsRun) throw;
        failed(error.Message());
    }
}

}  // namespace

void WriteDocument(QIODevice& out, const engine::TextArt& cells, OutputFormat format, const Source& source) {
    const QString title = source.Placeholder ? QString() : QFileInfo(source.Path).fileName();
    if (format == OutputFormat::Html) textart::WriteHtml(out, cells, title);
    else if (format == OutputFormat::Svg) textart::WriteSvg(out, cells, title);
    else textart::WriteRtf(out, cells);
}

SourceOutcome ConvertSource(engine::CQOR_ASCIIToText& e, const BatchJob& job, const Source& source,
                            const QString& output, platform::Dialogs& dialogs, const SourceHooks& hooks) {
    SourceOutcome outcome;
    conversion::ConversionSettings settings = job.ConversionForFormat();

    // The picture is loaded as the engine takes it in, after its reset.
    LoadReport load;
    platform::PictureHolder placeholder;
    conversion::Capture capture;
    if (source.Placeholder) {
        placeholder.GetBitmap() = conversion::MakePlaceholderPicture();
        const conversion::Capture bitmap = conversion::CaptureBitmap(placeholder.GetBitmap());
        capture = !hooks.Fit ? bitmap : [&](engine::CQOR_ASCIIToText& engine) {
            const platform::Bitmap& b = placeholder.GetBitmap();
            engine.CharsPerRow = hooks.Fit(engine, b.Width(), b.Height());
            return bitmap(engine);
        };
    } else {
        capture = CaptureFile(source.Path, settings, dialogs, load, source.EarlyCapture, hooks.Fit);
    }
    const conversion::ConversionOutcome converted =
        conversion::RunConversion(e, settings, capture, {}, job.PictureResultForFormat());
    if (load.Error != 0) {
        outcome.FailedAt = SourceStep::Load;
        outcome.LoadError = load.Error;
        outcome.LoadFailure = load.Failure;
        return outcome;
    }
    if (!converted.Ok()) {
        outcome.FailedAt =
            converted.FailedAt == conversion::ConversionStep::Capture ? SourceStep::Capture : SourceStep::Convert;
        outcome.Error = static_cast<engine::EngineError>(converted.Error);
        return outcome;
    }
    // A text result's cells: the text in the font and its colour on the back
    // colour; with "Map To Source" as font colour, each character in its
    // cell's colour (rich text keeps the colours).
    if (settings.Output == conversion::OutputKind::Text) {
        e.BackColor = settings.BackColour.Packed();
        if (const engine::EngineError error = e.DescribeText(settings.FontColour.Choice == colour::kMapToSource);
            error != engine::kSuccess) {
            outcome.FailedAt = SourceStep::Convert;
            outcome.Error = error;
            return outcome;
        }
    }
    if (hooks.KeepGoing && !hooks.KeepGoing()) {
        outcome.Stopped = true;
        return outcome;
    }
    if (output.isEmpty()) return outcome;

    const bool ownSource = !job.MayReplaceSource && IsSourceFile(source, output);
    if (IsText(job.Format) || IsDocument(job.Format)) {
        QString reason;
        if (ownSource || !WriteCells(e, job, source, output, reason)) {
            outcome.FailedAt = SourceStep::Write;
            outcome.Reason = ownSource ? OwnSourceReason(output) : reason;
            outcome.Refusal = ownSource ? outcome.Reason : platform::FileWriteError(output, reason).Message();
            outcome.OwnSource = ownSource;
        }
    } else {
        WritePicture(e, job, output, ownSource, hooks, outcome);
    }
    if (outcome.FailedAt == SourceStep::None) outcome.Written = output;
    return outcome;
}

}  // namespace batch
