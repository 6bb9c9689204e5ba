// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/Convert.h"

#include <QBuffer>
#include <QFile>

#include "batch/ConvertSource.h"
#include "cli/Terminal.h"
#include "conversion/FailureText.h"
#include "conversion/LoadImage.h"
#include "engine/QorRandom.h"
#include "platform/Error.h"

namespace cli {

namespace {

// A field of an --info line: control characters and the backslash as C
// escapes (\t, \n, \\, \x1b), so a character set or a path holding a tab or
// a line feed still gives one line of tab-separated fields.
QByteArray InfoField(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                if (u < 0x20 || u == 0x7f) out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
                else out += c;
        }
    }
    return out;
}

}  // namespace

// The class declares dialogs_ before engine_, so the service is built before the engine receives
// it and outlives it. job_ is a reference: the Job must outlive the converter.
PictureConverter::PictureConverter(const Job& job) : job_(job), engine_(dialogs_) {}

void PictureConverter::Fail(const Item& item, ItemResult& result, const QString& what, const QString& subject) {
    result.Errors << Said{subject.isEmpty() ? item.Shown : subject, what};
    result.Ok = false;
}

void PictureConverter::NotesOfBoxes(const Item& item, ItemResult& result) {
    // A message that came with a success is still worth reading; the boxes
    // of a failure are said in the tool's own words instead.
    const QStringList boxes = dialogs_.Take();
    if (result.Ok)
        for (const QString& m : boxes) result.Notes << Said{item.Shown, m};
}

void PictureConverter::FailAtLoad(const Item& item, ItemResult& result, const batch::SourceOutcome& outcome) {
    QString reason = conversion::LoadFailureReason(item.Source, outcome.LoadError, outcome.LoadFailure);
    // A piped picture's temporary file is no name the user knows.
    if (item.Shown != item.Source) reason.replace(item.Source, item.Shown);
    Fail(item, result, OneLine(reason));
}

batch::SourceHooks PictureConverter::Hooks() const {
    batch::SourceHooks hooks;
    const Settings& options = job_.Options;
    if (options.FitLines > 0)
        hooks.Fit = [this](const engine::CQOR_ASCIIToText& e, int width, int height) {
            return ColumnsThatFit(e, job_.Batch.Conversion, width, height, job_.Options.FitColumns,
                                  job_.Options.FitLines);
        };
    return hooks;
}

ItemResult PictureConverter::Guarded(const Item& item, const std::function<void(ItemResult&)>& body) {
    ItemResult result;
    dialogs_.Take();
    QtMessageCapture capture;  // Qt's warnings count only when the picture fails
    capture_ = &capture;
    try {
        body(result);
    } catch (const platform::Error& e) {
        Fail(item, result, OneLine(e.Message()));
    } catch (const std::bad_alloc&) {
        Fail(item, result, QStringLiteral("out of memory"));
    }
    NotesOfBoxes(item, result);
    capture_ = nullptr;
    return result;
}

void PictureConverter::FailAtConversion(const Item& item, ItemResult& result, const batch::SourceOutcome& outcome,
                                        conversion::OutputKind kind) {
    Fail(item, result,
         conversion::ConversionFailureText(conversion::FailureSpeaker::Tool,
                                           outcome.FailedAt == batch::SourceStep::Capture
                                               ? conversion::ConversionStep::Capture
                                               : conversion::ConversionStep::Convert,
                                           kind, outcome.Error));
}

void PictureConverter::NoteDamage(const Item& item, ItemResult& result, const batch::SourceOutcome& outcome) {
    if (!outcome.Damage.isEmpty())
        result.Notes << Said{item.Shown, QStringLiteral("the animation ends after frame %1: %2")
                                             .arg(outcome.Frames)
                                             .arg(OneLine(outcome.Damage))};
}

ItemResult PictureConverter::Convert(const Item& item, qsizetype index) {
    return Guarded(item, [&](ItemResult& result) {
        engine_.Random.Seed(job_.Seed + static_cast<std::uint32_t>(index));
        ConvertItem(item, result);
    });
}

ItemResult PictureConverter::PlayFrames(const Item& item,
                                        const std::function<bool(const QByteArray& text, int delayMs)>& show) {
    return Guarded(item, [&](ItemResult& result) {
        engine_.Random.Seed(job_.Seed);
        batch::SourceHooks hooks = Hooks();
        hooks.EachFrame = [&](int delayMs) {
            ItemResult frame;
            ToStandardOutput(item, frame);
            return show(frame.Stdout, delayMs);
        };
        const batch::SourceOutcome outcome =
            batch::ConvertSource(engine_, job_.Batch, batch::Source{item.Source, item.Placeholder, item.EarlyCapture},
                                 QString(), dialogs_, hooks);
        result.Loops = outcome.Loops;
        if (outcome.FailedAt == batch::SourceStep::Load)
            FailAtLoad(item, result, outcome);
        else if (outcome.FailedAt != batch::SourceStep::None)
            FailAtConversion(item, result, outcome, conversion::OutputKind::Text);
        NoteDamage(item, result, outcome);
    });
}

void PictureConverter::ConvertItem(const Item& item, ItemResult& result) {
    const batch::BatchJob& job = job_.Batch;
    const batch::SourceOutcome outcome =
        batch::ConvertSource(engine_, job, batch::Source{item.Source, item.Placeholder, item.EarlyCapture},
                             item.OutputPath, dialogs_, Hooks());
    switch (outcome.FailedAt) {
        case batch::SourceStep::None: break;
        case batch::SourceStep::Load:
            FailAtLoad(item, result, outcome);
            return;
        case batch::SourceStep::Capture:
        case batch::SourceStep::Convert:
            FailAtConversion(item, result, outcome,
                             output::KindOf(job.Format) == output::Kind::Text ? conversion::OutputKind::Text
                                                                              : job.ConversionForFormat().Output);
            return;
        case batch::SourceStep::Write:
            if (outcome.OwnSource)
                Fail(item, result,
                     !job.OutputFolder.isEmpty()
                         ? QStringLiteral("is the picture being converted; pictures converted into a folder are "
                                          "never written over themselves")
                         : QStringLiteral("is the picture being converted; give --force to write over it"),
                     outcome.Unwritten);
            else
                Fail(item, result, OneLine(outcome.Reason), outcome.Unwritten);
            return;
    }
    if (outcome.Jpeg.FailedAttempts > 0)
        result.Notes << Said{item.OutputPath, QStringLiteral("saved at JPEG quality %1 after the encoder failed: %2")
                                                  .arg(outcome.Jpeg.Quality)
                                                  .arg(OneLine(outcome.Reason))};
    NoteDamage(item, result, outcome);

    if (item.OutputPath.isEmpty() && job.FramesFolder.isEmpty() && !job_.Options.Info) ToStandardOutput(item, result);
    if (job_.Options.Info) {
        const engine::CQOR_ASCIIToText& e = engine_;
        const QSize cell = e.Measure(*e.Font, u"W");
        const QByteArray path = item.Placeholder ? QByteArray("(placeholder)") : QFile::encodeName(item.Given);
        result.Stdout += InfoField(path) + QStringLiteral("\tcolumns=%1\trows=%2\tcell=%3x%4\tramp=")
                                               .arg(e.Columns)
                                               .arg(e.Rows)
                                               .arg(cell.width())
                                               .arg(cell.height())
                                               .toLatin1() +
                         InfoField(job_.Batch.Encoder.Encode(e.CharSet));
        // The ways off the plain conversion, named as their options take them.
        if (e.Sample != engine::Sampling::Point)
            result.Stdout += "\tsample=" + conversion::SamplingItems()[static_cast<int>(e.Sample)].toLower().toLatin1();
        if (e.Choice != engine::CharacterChoice::Brightness)
            result.Stdout +=
                "\tchoose=" + conversion::CharacterChoiceItems()[static_cast<int>(e.Choice)].toLower().toLatin1();
        result.Stdout += '\n';
    }
}

// The text (plain, with colour escapes, or rich) or the document for
// standard output, from the engine's cells: text as terminal text, rows in LF.
void PictureConverter::ToStandardOutput(const Item& item, ItemResult& result) {
    output::Result cells =
        batch::CellsResult(engine_.Art, job_.Batch, batch::Source{item.Source, item.Placeholder, nullptr});
    output::Format format = job_.Batch.Format;
    if (format == output::Format::Txt) {
        format = output::Format::Terminal;
        if (job_.Options.Ansi && !job_.Options.NoColor)
            cells.Colours = static_cast<textart::ColorDepth>(job_.Options.ColorDepth);
    }
    QBuffer buffer(&result.Stdout);
    buffer.open(QIODevice::WriteOnly);
    output::Write(format, buffer, cells);
}

}  // namespace cli
