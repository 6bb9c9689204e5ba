// SPDX-License-Identifier: GPL-2.0-or-later
// The batch job without windows: the names a run gives its files, and one
// source converted into its output.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

#include "batch/BatchJob.h"
#include "batch/ConvertSource.h"
#include "batch/SourceCapture.h"
#include "conversion/ConversionSettings.h"
#include "engine/ASCIIToText.h"
#include "platform/Error.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

using OutputFormat = output::Format;
using batch::SourceStep;

TEST(WrittenNames, ANameAlreadyWrittenGetsTheNextFreeNumber) {
    batch::WrittenNames names;
    const struct {
        const char* asked;
        const char* given;
    } steps[] = {
        {"/o/a.txt", "/o/a.txt"},     {"/o/a.txt", "/o/a_2.txt"},    {"/o/a.txt", "/o/a_3.txt"},
        {"/o/a_2.txt", "/o/a_2_2.txt"},  // a source really named a_2 comes after
        {"/o/b.txt", "/o/b.txt"},     {"/o/A.txt", "/o/A.txt"},      // names are compared as spelt
        {"/o.d/P", "/o.d/P"},         {"/o.d/P", "/o.d/P_2"},        // no extension: the number goes last
    };
    for (const auto& s : steps) {
        const QString given = names.Unused(QString::fromUtf8(s.asked));
        EXPECT_EQ(given, QString::fromUtf8(s.given)) << s.asked;
        names.Record(given);
    }
}

class ConvertSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        job_.Conversion.LettersPerRow = 16;
        job_.Prefix.clear();
        job_.OutputFolder = Path("src/");
        QDir().mkpath(Path("src"));
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    batch::SourceOutcome Convert(const QString& source, const QString& output, const batch::SourceHooks& hooks = {}) {
        return batch::ConvertSource(engine_, job_, batch::Source{source}, output, dialogs_, hooks);
    }

    QTemporaryDir dir_;
    testing_support::ScriptedDialogs dialogs_;
    engine::CQOR_ASCIIToText engine_{dialogs_};
    batch::BatchJob job_;
};

// With "Original" names, no prefix and the source folder as output folder, a
// picture converted to its own format would be written over itself: a failed
// write of that picture, however the paths reach the file.
TEST_F(ConvertSourceTest, NeverWritesOverItsOwnSource) {
    fixtures::WriteWithQt(Path("src/a.png"), fixtures::Photo(40, 30), "PNG");
    fixtures::WriteJfifJpeg(Path("src/b.jpg"), fixtures::Photo(40, 30));
    ASSERT_TRUE(QFile::link(Path("src"), Path("alias")));
    const QByteArray png = fixtures::ReadBytes(Path("src/a.png")), jpeg = fixtures::ReadBytes(Path("src/b.jpg"));

    const struct {
        OutputFormat format;
        const char* source;
        const char* outputFolder;
        bool endsRun;  // PictureWriteErrorEndsRun
    } cases[] = {
        {OutputFormat::Png, "src/a.png", "src/", false},
        {OutputFormat::Png, "alias/a.png", "src/", false},  // through a link to the folder
        {OutputFormat::Png, "src/a.png", "alias/", false},
        {OutputFormat::Jpg, "src/b.jpg", "src/", false},
        {OutputFormat::Jpg, "src/b.jpg", "src/", true},  // a JPEG write failure is the prompt's, not the run's end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        job_.Format = c.format;
        job_.OutputFolder = Path(QString::fromUtf8(c.outputFolder));
        job_.PictureWriteErrorEndsRun = c.endsRun;
        const QString source = Path(QString::fromUtf8(c.source));
        const batch::SourceOutcome outcome = Convert(source, job_.OutputPath(source, 0, 1));
        EXPECT_EQ(outcome.FailedAt, SourceStep::Write);
        EXPECT_TRUE(outcome.Reason.contains(QLatin1String("is the picture being converted"))) << outcome.Reason.toStdString();
        EXPECT_TRUE(outcome.Written.isEmpty());
    }
    // The batch window's BMP, GIF and PNG failures end the run with the reason.
    job_.Format = OutputFormat::Png;
    job_.OutputFolder = Path("src/");
    job_.PictureWriteErrorEndsRun = true;
    EXPECT_THROW(Convert(Path("src/a.png"), Path("src/a.png")), platform::FileWriteError);

    EXPECT_EQ(fixtures::ReadBytes(Path("src/a.png")), png);
    EXPECT_EQ(fixtures::ReadBytes(Path("src/b.jpg")), jpeg);
    EXPECT_EQ(QDir(Path("src")).entryList(QDir::Files), (QStringList{"a.png", "b.jpg"}));

    // Another name in the same folder is written as usual.
    job_.Prefix = QStringLiteral("x");
    const batch::SourceOutcome written = Convert(Path("src/a.png"), job_.OutputPath(Path("src/a.png"), 0, 1));
    EXPECT_TRUE(written.Ok());
    EXPECT_EQ(written.Written, Path("src/xa.png"));
}

TEST_F(ConvertSourceTest, SaysWhatHappenedAndWritesOnlyWhenAsked) {
    fixtures::WriteWithQt(Path("src/a.png"), fixtures::Photo(40, 30), "PNG");
    fixtures::WriteBytes(Path("src/bad.png"), QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'x'));
    const QString out = Path("out.txt");

    // Stopped after the conversion: nothing written.
    batch::SourceHooks stop;
    stop.KeepGoing = [] { return false; };
    batch::SourceOutcome outcome = Convert(Path("src/a.png"), out, stop);
    EXPECT_TRUE(outcome.Stopped);
    EXPECT_FALSE(QFileInfo::exists(out));

    // No output: the text stays in the engine for the caller.
    outcome = Convert(Path("src/a.png"), QString());
    EXPECT_TRUE(outcome.Ok());
    EXPECT_TRUE(outcome.Written.isEmpty());
    const QString text = engine_.TextString();
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), static_cast<qsizetype>(engine_.Rows));

    outcome = Convert(Path("src/a.png"), out);
    EXPECT_EQ(outcome.Written, out);
    EXPECT_EQ(fixtures::ReadBytes(out), job_.Encoder.Encode(text));

    // A picture the loader refuses: its number, after the loader's own boxes.
    dialogs_.ExpectMessage(platform::MessageKind::Error, QString());
    dialogs_.ExpectMessage(platform::MessageKind::Error, QString());
    outcome = Convert(Path("src/bad.png"), out);
    EXPECT_EQ(outcome.FailedAt, SourceStep::Load);
    EXPECT_NE(outcome.LoadError, 0u);
}

}  // namespace

// A JPEG picture reaches the engine through the row reader in every mode:
// whole rows for the shape choice, exactly as the loader decodes them; for
// area sampling a fraction of them, whose cell colours stay within a few
// levels of the whole picture's.
TEST(SourceCaptureModes, JpegPicturesGiveTheLoadersResultsOrCloseToThem) {
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("photo.jpg")), png = dir.filePath(QStringLiteral("photo.png"));
    const QImage photo = fixtures::Photo(1600, 1200);
    ASSERT_TRUE(photo.save(jpeg, "JPEG", 92));
    ASSERT_TRUE(QImage(jpeg).save(png, "PNG"));
    testing_support::ScriptedDialogs dialogs;
    engine::CQOR_ASCIIToText viaRows(dialogs), viaLoader(dialogs);
    const struct {
        engine::Sampling sample;
        engine::CharacterChoice choice;
    } modes[] = {{engine::Sampling::Point, engine::CharacterChoice::Shape},
                 {engine::Sampling::Area, engine::CharacterChoice::Brightness},
                 {engine::Sampling::Area, engine::CharacterChoice::Shape}};
    for (const auto& m : modes) {
        conversion::ConversionSettings s;
        s.LettersPerRow = 100;
        s.Sample = m.sample;
        s.Choice = m.choice;
        batch::LoadReport loadError;
        ASSERT_TRUE(conversion::RunConversion(viaRows, s, batch::CaptureFile(jpeg, s, dialogs, loadError, nullptr)).Ok());
        ASSERT_TRUE(
            conversion::RunConversion(viaLoader, s, batch::CaptureFile(png, s, dialogs, loadError, nullptr)).Ok());
        ASSERT_EQ(viaRows.ScaledPixels.Count, viaLoader.ScaledPixels.Count);
        int worst = 0;
        for (std::uint32_t k = 0; k < viaRows.ScaledPixels.Count; ++k) {
            const engine::BGRA_PIXEL a = viaRows.ScaledPixels.Data[k], b = viaLoader.ScaledPixels.Data[k];
            worst = std::max({worst, std::abs(a.Red - b.Red), std::abs(a.Green - b.Green), std::abs(a.Blue - b.Blue)});
        }
        if (m.sample == engine::Sampling::Point) {
            EXPECT_EQ(viaRows.TextString(), viaLoader.TextString());
            EXPECT_EQ(worst, 0);
        } else {
            EXPECT_LE(worst, 4);
            EXPECT_GT(worst, 0) << "the reduced rows, not the loader";
            const QString a = viaRows.TextString(), b = viaLoader.TextString();
            ASSERT_EQ(a.size(), b.size());
            qsizetype differ = 0;
            for (qsizetype k = 0; k < a.size(); ++k) differ += a[k] != b[k];
            EXPECT_LT(differ, a.size() / 20);
        }
    }
}

// The batch window's Stop during an animation: the frames converted so far
// are given up, no file is written, and the next run starts clean.
TEST_F(ConvertSourceTest, AStopInTheMiddleOfAnAnimationWritesNothing) {
    std::vector<fixtures::GifFrameSpec> frames(5);
    for (int i = 0; i < 5; ++i) {
        frames[i].Width = 8, frames[i].Height = 8;
        frames[i].Indices.assign(64, static_cast<std::uint8_t>(i % 2));
    }
    fixtures::WriteAnimatedGif(Path("src/walk.gif"), 8, 8, {qRgb(0, 0, 0), qRgb(255, 255, 255)}, frames, 0);
    job_.Format = OutputFormat::Gif;
    int asked = 0;
    batch::SourceHooks hooks;
    hooks.KeepGoing = [&asked] { return ++asked < 3; };
    const QString out = Path("walk-art.gif");
    const batch::SourceOutcome stopped = Convert(Path("src/walk.gif"), out, hooks);
    EXPECT_TRUE(stopped.Stopped);
    EXPECT_TRUE(stopped.Written.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);  // no temporary file left

    const batch::SourceOutcome whole = Convert(Path("src/walk.gif"), out);
    EXPECT_TRUE(whole.Ok());
    EXPECT_EQ(whole.Frames, 5);
    EXPECT_EQ(whole.Written, out);
}
