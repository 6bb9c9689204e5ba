// SPDX-License-Identifier: GPL-2.0-or-later
// The preview's worker: its results are RunConversion's, only the newest
// request is answered, a cancelled one never is, and the random colours of a
// session stay put while other settings change.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <vector>

#include "conversion/LivePreview.h"
#include "conversion/NamedColors.h"
#include "engine/ASCIIToText.h"
#include "tests/support/Deadlines.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ScriptedDialogs.h"

using conversion::ConversionSettings;
using conversion::LivePreview;
using conversion::OutputKind;
using conversion::PreviewRequest;
using conversion::PreviewResult;

namespace {

// Runs the owner's event loop until the condition holds; false after the
// deadline, which only a hung worker takes.
template <typename Condition>
bool WaitFor(Condition condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > testing_support::kWorkerDeadlineMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

struct Answers {
    std::vector<PreviewResult> Results;
    LivePreview Preview{[this](PreviewResult& r) { Results.push_back(std::move(r)); }};

    // Requests and waits for the answer.
    PreviewResult& Convert(const ConversionSettings& settings, const platform::Bitmap& picture,
                           std::uint32_t seed = 1) {
        const std::size_t before = Results.size();
        Preview.Request({settings, picture, seed});
        EXPECT_TRUE(WaitFor([&] { return Results.size() > before; }));
        EXPECT_FALSE(Preview.Busy());
        return Results.back();
    }
};

ConversionSettings Settings(OutputKind output, int lettersPerRow) {
    ConversionSettings s;
    s.Output = output;
    s.LettersPerRow = lettersPerRow;
    return s;
}

}  // namespace

TEST(LivePreview, GivesWhatRunConversionGivesForTextAndPictures) {
    const platform::Bitmap picture(fixtures::Photo(320, 240));
    ConversionSettings mapped = Settings(OutputKind::Picture, 70);
    mapped.FontColour.Choice = colour::kMapToSource;
    mapped.BackColour = {QStringLiteral("Navy"), 0, 0, 128};
    const ConversionSettings cases[] = {Settings(OutputKind::Text, 120), Settings(OutputKind::Picture, 60), mapped};
    Answers answers;
    for (const ConversionSettings& settings : cases) {
        SCOPED_TRACE(conversion::OutputKindName(settings.Output).toStdString());
        const PreviewResult& previewed = answers.Convert(settings, picture);
        ASSERT_TRUE(previewed.Ok()) << previewed.Outcome.Error << previewed.Message.toStdString();

        testing_support::ScriptedDialogs dialogs;
        engine::CQOR_ASCIIToText engine(dialogs);
        ConversionSettings s = settings;
        platform::Bitmap b = picture;
        ASSERT_TRUE(conversion::RunConversion(engine, s, conversion::CaptureBitmap(b)).Ok());
        EXPECT_EQ(previewed.Settings, s);
        if (settings.Output == OutputKind::Text) {
            EXPECT_EQ(previewed.Text, engine.TextString());
        } else {
            EXPECT_TRUE(previewed.Text.isEmpty());
            EXPECT_TRUE(previewed.Picture.Image() == engine.Picture->Image());
        }
    }
}

TEST(LivePreview, ABurstOfRequestsIsAnsweredOnceWithTheLast) {
    const platform::Bitmap picture(fixtures::Photo(640, 480));
    Answers answers;
    std::uint64_t last = 0;
    for (int perRow = 100; perRow < 120; ++perRow) last = answers.Preview.Request({Settings(OutputKind::Text, perRow), picture, 1});
    EXPECT_TRUE(answers.Preview.Busy());
    ASSERT_TRUE(WaitFor([&] { return !answers.Preview.Busy(); }));
    // Any answer that was on its way when the last request came is dropped too.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(answers.Results.size(), 1u);
    EXPECT_EQ(answers.Results[0].Number, last);
    EXPECT_EQ(answers.Results[0].Settings.LettersPerRow, 119);
    EXPECT_TRUE(answers.Results[0].Ok());
}

TEST(LivePreview, ACancelledConversionIsNeverAnsweredAndTheWorkerGoesOn) {
    // Hundreds of letters drawn: long enough to be running when the cancel comes.
    const platform::Bitmap large(fixtures::Photo(2000, 1500));
    const platform::Bitmap small(fixtures::Photo(64, 48));
    Answers answers;
    answers.Preview.Request({Settings(OutputKind::Picture, 800), large, 1});
    answers.Preview.Cancel();
    EXPECT_FALSE(answers.Preview.Busy());
    const PreviewResult& next = answers.Convert(Settings(OutputKind::Text, 16), small);
    EXPECT_TRUE(next.Ok());
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(answers.Results.size(), 1u) << "the cancelled conversion gave no answer";
    EXPECT_EQ(answers.Results[0].Settings.LettersPerRow, 16);

    // Ending the preview in the middle of a long conversion stops it there.
    answers.Preview.Request({Settings(OutputKind::Picture, 800), large, 1});
}

TEST(LivePreview, RandomColoursStayForTheSessionAndComeAgainWithItsSeed) {
    const platform::Bitmap picture(fixtures::Photo(200, 150));
    ConversionSettings text = Settings(OutputKind::Text, 40);
    text.FontColour.Choice = colour::kRandomize;
    text.BackColour.Choice = colour::kRandomCanvas;
    ConversionSettings brush = Settings(OutputKind::Picture, 40);
    brush.BackColour.Choice = colour::kRandomBrush;
    Answers answers;

    const ConversionSettings first = answers.Convert(text, picture, 5).Settings;
    text.LettersPerRow = 60;
    text.FontSize = 9;
    const ConversionSettings second = answers.Convert(text, picture, 5).Settings;
    EXPECT_EQ(second.FontColour, first.FontColour);
    EXPECT_EQ(second.BackColour, first.BackColour);
    EXPECT_NE(first.FontColour, first.BackColour) << "each row has its own draw";
    EXPECT_NE(answers.Convert(text, picture, 6).Settings.FontColour, first.FontColour) << "another session";

    // A colour per cell: the same cells again.
    const QImage cells = answers.Convert(brush, picture, 5).Picture.Image();
    EXPECT_TRUE(answers.Convert(brush, picture, 5).Picture.Image() == cells);
}

TEST(LivePreview, FailuresComeAsResultsWithoutABox) {
    Answers answers;
    const PreviewResult& empty = answers.Convert(Settings(OutputKind::Text, 100), platform::Bitmap());
    EXPECT_EQ(empty.Outcome.FailedAt, conversion::ConversionStep::Capture);
    EXPECT_EQ(empty.Outcome.Error, 1u);
    EXPECT_EQ(empty.Message, QStringLiteral("Picture file invalid or zero size.\n\nCopyBitmapToBGRA"));

    // Too large a picture to create: the platform's message.
    ConversionSettings huge = Settings(OutputKind::Picture, 15000);
    huge.FontSize = 150;
    huge.HeightRatio = 0.005;  // few rows: the text itself is small
    const PreviewResult& tooLarge = answers.Convert(huge, platform::Bitmap(fixtures::Photo(400, 300)));
    EXPECT_FALSE(tooLarge.Ok());
    EXPECT_FALSE(tooLarge.Message.isEmpty());
}
