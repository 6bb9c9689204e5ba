// SPDX-License-Identifier: GPL-2.0-or-later
#include "batch/ConvertSource.h"

#include <QFileInfo>
#include <array>

#include "batch/SourceCapture.h"
#include "conversion/LoadImage.h"
#include "conversion/NamedColors.h"
#include "conversion/Placeholder.h"
#include "engine/ASCIIToText.h"
#include "platform/Error.h"
#include "platform/OutputFile.h"
#include "platform/PictureHolder.h"
#include "platform/picture_io/Encoders.h"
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
        failed(error.Message());
        outcome.Refusal = error.Message();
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

namespace {

// The random source as a conversion left it, to start every frame of an
// animation where the first started: random colours stay put from frame to
// frame instead of flickering.
struct RandomState {
    explicit RandomState(const engine::QOR_RANDOM_CLASS& r) : state(r.State), index(r.Index), seed(r.LastSeed) {}
    void Restore(engine::QOR_RANDOM_CLASS& r) const {
        r.State = state;
        r.Index = index;
        r.LastSeed = seed;
    }
    std::array<std::uint32_t, engine::QOR_RANDOM_CLASS::kN> state;
    std::int32_t index;
    std::uint32_t seed;
};

// The conversion's failures, and a text result's cells: the text in the font
// and its colour on the back colour; with "Map To Source" as font colour,
// each character in its cell's colour (rich text keeps the colours).
bool Converted(engine::CQOR_ASCIIToText& e, const conversion::ConversionSettings& settings,
               const conversion::ConversionOutcome& converted, SourceOutcome& outcome) {
    if (!converted.Ok()) {
        outcome.FailedAt =
            converted.FailedAt == conversion::ConversionStep::Capture ? SourceStep::Capture : SourceStep::Convert;
        outcome.Error = static_cast<engine::EngineError>(converted.Error);
        return false;
    }
    if (settings.Output == conversion::OutputKind::Text) {
        e.BackColor = settings.BackColour.Packed();
        if (const engine::EngineError error = e.DescribeText(settings.FontColour.Choice == colour::kMapToSource);
            error != engine::kSuccess) {
            outcome.FailedAt = SourceStep::Convert;
            outcome.Error = error;
            return false;
        }
    }
    return true;
}

// The engine's result into output in the job's format.
void WriteResult(engine::CQOR_ASCIIToText& e, const BatchJob& job, const Source& source, const QString& output,
                 const SourceHooks& hooks, SourceOutcome& outcome) {
    const bool ownSource = IsSourceFile(source, output);
    if (IsText(job.Format) || IsDocument(job.Format)) {
        QString reason;
        if (ownSource || !WriteCells(e, job, source, output, reason)) {
            outcome.FailedAt = SourceStep::Write;
            outcome.Reason = ownSource ? OwnSourceReason(output) : reason;
            outcome.Refusal = ownSource ? outcome.Reason : platform::FileWriteError(output, reason).Message();
        }
    } else {
        WritePicture(e, job, output, ownSource, hooks, outcome);
    }
}

// The name of frame number n (from 1) of source in the job's frames folder.
QString FramePath(const BatchJob& job, const Source& source, int n) {
    const QString base = source.Placeholder ? QStringLiteral("placeholder") : QFileInfo(source.Path).completeBaseName();
    return job.FramesFolder + base + QStringLiteral("-%1").arg(n, 4, 10, QLatin1Char('0')) + Extension(job.Format);
}

}  // namespace

SourceOutcome ConvertSource(engine::CQOR_ASCIIToText& e, const BatchJob& job, const Source& source,
                            const QString& output, platform::Dialogs& dialogs, const SourceHooks& hooks) {
    SourceOutcome outcome;
    conversion::ConversionSettings settings = job.ConversionForFormat();
    const RandomState random(e.Random);

    // The picture is loaded as the engine takes it in, after its reset. The
    // loader's frames stay for an animation's later frames.
    std::uint32_t loadError = 0;
    platform::PictureHolder placeholder;
    conversion::PictureFrames frames;
    conversion::Capture capture;
    if (source.Placeholder) {
        placeholder.GetBitmap() = conversion::MakePlaceholderPicture();
        capture = conversion::CaptureBitmap(placeholder.GetBitmap());
    } else {
        capture = CaptureFile(source.Path, settings, dialogs, loadError, source.EarlyCapture, &frames);
    }
    const conversion::ConversionOutcome converted =
        conversion::RunConversion(e, settings, capture, {}, job.PictureResultForFormat());
    if (loadError != 0) {
        outcome.FailedAt = SourceStep::Load;
        outcome.LoadError = loadError;
        return outcome;
    }
    if (!Converted(e, settings, converted, outcome)) return outcome;
    if (hooks.KeepGoing && !hooks.KeepGoing()) {
        outcome.Stopped = true;
        return outcome;
    }

    // The next frame converted as the first was, from the same random state;
    // false at the end of the frames or on a failure (in outcome).
    platform::Bitmap frame;
    const auto convertNext = [&]() {
        if (!frames.Next(frame)) return false;
        random.Restore(e.Random);
        if (!Converted(e, settings,
                       conversion::RunConversion(e, settings, conversion::CaptureBitmap(frame), {},
                                                 job.PictureResultForFormat()),
                       outcome))
            return false;
        if (hooks.KeepGoing && !hooks.KeepGoing()) {
            outcome.Stopped = true;
            return false;
        }
        ++outcome.Frames;
        return true;
    };
    const auto finished = [&]() {
        outcome.Damage = frames.Damage();
        return outcome.FailedAt == SourceStep::None && !outcome.Stopped;
    };

    outcome.Loops = frames.Loops();
    if (hooks.EachFrame) {
        do {
            if (!hooks.EachFrame(frames.Delay())) {
                outcome.Stopped = true;
                break;
            }
        } while (frames.More() && convertNext());
        finished();
        return outcome;
    }
    if (!job.FramesFolder.isEmpty()) {
        for (;;) {
            const QString path = FramePath(job, source, outcome.Frames);
            WriteResult(e, job, source, path, hooks, outcome);
            if (outcome.FailedAt != SourceStep::None) return outcome;
            outcome.Written = path;
            if (!frames.More() || !convertNext()) break;
        }
        finished();
        return outcome;
    }
    if (output.isEmpty()) return outcome;

    if (job.Format == OutputFormat::Gif && frames.More()) {
        // An animated source in GIF: an animated GIF, frame by frame.
        try {
            if (IsSourceFile(source, output)) throw platform::FileWriteError(OwnSourceReason(output));
            platform::picture_io::GifAnimationWriter animation(output, frames.Loops());
            const auto add = [&]() {
                animation.Add(output::OutputPicture(*e.Picture, job.PixelFormat), frames.Delay());
                e.Picture->Clear();
            };
            add();
            while (frames.More() && convertNext()) add();
            if (!finished()) return outcome;
            animation.Commit();
        } catch (const platform::FileWriteError& error) {
            if (job.PictureWriteErrorEndsRun) throw;
            outcome.FailedAt = SourceStep::Write;
            outcome.Reason = error.Message();
            outcome.Refusal = error.Message();
        } catch (const platform::Error& error) {
            if (job.PictureWriteErrorEndsRun) throw;
            outcome.FailedAt = SourceStep::Write;
            outcome.Reason = error.Message();
        }
    } else {
        WriteResult(e, job, source, output, hooks, outcome);
    }
    if (outcome.FailedAt == SourceStep::None) outcome.Written = output;
    return outcome;
}

}  // namespace batch
