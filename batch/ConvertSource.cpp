// SPDX-License-Identifier: GPL-2.0-or-later
#include "batch/ConvertSource.h"

#include <QFileInfo>

#include "batch/SourceCapture.h"
#include "conversion/LoadImage.h"
#include "conversion/NamedColors.h"
#include "conversion/Placeholder.h"
#include "engine/ASCIIToText.h"
#include "platform/Error.h"
#include "platform/PictureHolder.h"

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

// Thrown by an animation's next frame when it fails or the run is stopped,
// so the file is given up.
struct Abandoned {};

// The result in the job's format. A picture is the rendered one at the job's
// pixel format; the engine's picture is let go once copied, so one large
// picture is held while the file is written.
void WriteResult(engine::CQOR_ASCIIToText& e, const BatchJob& job, const Source& source, const QString& path,
                 const SourceHooks& hooks, SourceOutcome& outcome, output::Result::Animation frames = {}) {
    const bool ownSource = !job.MayReplaceSource && IsSourceFile(source, path);
    output::Result result = CellsResult(e.Art, job, source);
    result.Frames = std::move(frames);
    const bool picture = output::KindOf(job.Format) == output::Kind::Picture;
    platform::Bitmap reduced;
    if (picture) {
        reduced = output::OutputPicture(*e.Picture, job.PixelFormat);
        e.Picture->Clear();
        result.Picture = &reduced;
    }
    const bool jpeg = job.Format == output::Format::Jpg;
    if (jpeg) {
        result.JpegQuality = hooks.JpegQuality ? hooks.JpegQuality() : job.JpegQuality;
        result.AfterJpegFailure = hooks.AfterJpegFailure;
        // The encoder's reasons are kept, so a JPEG that is never written, or
        // only after failures, can say why.
        result.Jpeg = [&](const platform::Bitmap& p, const QString& to, int q) {
            try {
                hooks.JpegWriter(p, to, q);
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
    }

    const auto failed = [&](const QString& reason) {
        outcome.FailedAt = SourceStep::Write;
        outcome.Reason = reason;
        outcome.Unwritten = path;
    };
    try {
        if (ownSource) throw platform::FileWriteError(OwnSourceReason(path));
        outcome.Jpeg = output::Write(job.Format, path, result).Jpeg;
        if (!outcome.Jpeg.Saved) failed(outcome.Reason);
    } catch (const Abandoned&) {
        // An animation's frame failed or the run was stopped (in outcome): no file.
    } catch (const platform::FileWriteError& error) {
        // A BMP, GIF or PNG file the system refuses may end the run. The
        // reason is the system's words alone, the refusal the whole message.
        if (picture && !jpeg && job.PictureWriteErrorEndsRun) throw;
        failed(error.Reason());
        outcome.Refusal = error.Message();
        outcome.OwnSource = ownSource;
    } catch (const platform::Error& error) {
        if (job.PictureWriteErrorEndsRun) throw;
        failed(error.Message());
    }
}

}  // namespace

output::Result CellsResult(const engine::TextArt& cells, const BatchJob& job, const Source& source) {
    output::Result result;
    result.Cells = &cells;
    if (!source.Placeholder) result.Title = QFileInfo(source.Path).fileName();
    result.Locale = job.Encoder;
    return result;
}

namespace {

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

// The name of frame number n (from 1): the output's name, else the source's
// in the job's frames folder, with the frame's number.
QString FramePath(const BatchJob& job, const Source& source, const QString& named, int n) {
    QString base = named;
    if (base.isEmpty())
        base = job.FramesFolder + (source.Placeholder ? QStringLiteral("placeholder") : QFileInfo(source.Path).completeBaseName());
    else
        base = QFileInfo(named).path() + QLatin1Char('/') + QFileInfo(named).completeBaseName();
    return base + QStringLiteral("-%1").arg(n, 4, 10, QLatin1Char('0')) + output::Extension(job.Format);
}

}  // namespace

SourceOutcome ConvertSource(engine::CQOR_ASCIIToText& e, const BatchJob& job, const Source& source,
                            const QString& output, platform::Dialogs& dialogs, const SourceHooks& hooks) {
    SourceOutcome outcome;
    conversion::ConversionSettings settings = job.ConversionForFormat();
    // Every frame of an animation starts from the random state the first
    // started from: random colours stay put instead of flickering.
    const engine::QOR_RANDOM_CLASS::Snapshot random = e.Random.Save();

    // The picture is loaded as the engine takes it in, after its reset. The
    // loader's frames stay for an animation's later frames.
    LoadReport load;
    platform::PictureHolder placeholder;
    conversion::PictureFrames frames;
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
        capture = CaptureFile(source.Path, settings, dialogs, load, source.EarlyCapture, &frames, hooks.Fit);
    }
    const conversion::ConversionOutcome converted =
        conversion::RunConversion(e, settings, capture, {}, job.PictureResultForFormat());
    if (load.Error != 0) {
        outcome.FailedAt = SourceStep::Load;
        outcome.LoadError = load.Error;
        outcome.LoadFailure = load.Failure;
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
        e.Random.Restore(random);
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
            const QString path = FramePath(job, source, output, outcome.Frames);
            WriteResult(e, job, source, path, hooks, outcome);
            if (outcome.FailedAt != SourceStep::None) return outcome;
            outcome.Written = path;
            if (!frames.More() || !convertNext()) break;
        }
        finished();
        return outcome;
    }
    if (output.isEmpty()) return outcome;

    output::Result::Animation animation;
    if (job.Format == output::Format::Gif && frames.More()) {
        // An animated source in GIF: an animated GIF, each frame converted as
        // the writer asks for it.
        animation.FirstDelay = frames.Delay();
        animation.Loops = frames.Loops();
        animation.Next = [&](platform::Bitmap& picture, int& delayMs) {
            if (!frames.More()) return false;
            if (!convertNext()) {
                if (outcome.FailedAt != SourceStep::None || outcome.Stopped) throw Abandoned{};
                return false;  // the frames end early (Damage): the file keeps those before
            }
            picture = output::OutputPicture(*e.Picture, job.PixelFormat);
            e.Picture->Clear();
            delayMs = frames.Delay();
            return true;
        };
    }
    WriteResult(e, job, source, output, hooks, outcome, std::move(animation));
    if (finished()) outcome.Written = output;
    return outcome;
}

}  // namespace batch
