// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <set>
#include <vector>

#include "output/PictureSave.h"
#include "platform/Error.h"
#include "platform/picture_io/Decoders.h"
#include "platform/picture_io/Encoders.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ScriptedDialogs.h"

using output::JpegSaveResult;
using output::SaveJpegWithRetry;
using platform::Bitmap;
using platform::PixelFormat;

namespace {

// An encoder that fails at the qualities it is told to and records every attempt.
struct FlakyEncoder {
    std::function<bool(int)> failsAt;
    std::vector<int> tried;
    output::JpegEncoder Get() {
        return [this](const Bitmap&, const QString&, int quality) {
            tried.push_back(quality);
            if (failsAt(quality)) throw platform::Error(QStringLiteral("encoder failed"));
        };
    }
};

std::vector<int> Range(int from, int downTo) {
    std::vector<int> out;
    for (int q = from; q >= downTo; --q) out.push_back(q);
    return out;
}

struct RetryCase {
    const char* name;
    int start;
    std::function<bool(int)> failsAt;
    std::vector<int> tried;
    bool saved;
    int quality;  // the quality afterwards
};

}  // namespace

TEST(JpegRetry, TriesLowerQualitiesWhileTheCountIsBelowTenAndBelowTheQuality) {
    const auto always = [](int) { return true; };
    const RetryCase cases[] = {
        {"fails at 97 only", 97, [](int q) { return q == 97; }, {97, 96}, true, 96},
        {"succeeds at once", 50, [](int) { return false; }, {50}, true, 50},
        {"every quality from 97", 97, always, Range(97, 88), false, 87},
        {"every quality from 5", 5, always, {5, 4, 3}, false, 2},
        {"every quality from 3", 3, always, {3, 2}, false, 1},
        {"every quality from 2", 2, always, {2}, false, 1},
        {"quality 1", 1, always, {1}, false, 1},
        {"succeeds at the tenth", 60, [](int q) { return q > 51; }, Range(60, 51), true, 51},
    };
    const Bitmap picture(fixtures::Photo(8, 8));
    for (const RetryCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlakyEncoder encoder{c.failsAt, {}};
        std::vector<int> lowered;
        const JpegSaveResult r = SaveJpegWithRetry(picture, QStringLiteral("unused.jpg"), c.start, encoder.Get(),
                                                   [&](int q) { lowered.push_back(q); });
        EXPECT_EQ(encoder.tried, c.tried);
        EXPECT_EQ(r.Saved, c.saved);
        EXPECT_EQ(r.Quality, c.quality);
        EXPECT_EQ(r.FailedAttempts, static_cast<int>(lowered.size()));
        // Each failure hands on the quality one lower, never below 1.
        for (std::size_t i = 0; i < lowered.size(); ++i) EXPECT_EQ(lowered[i], std::max(1, c.start - int(i) - 1));
    }
}

TEST(JpegRetry, ReportsALoweredQualityOrAFileNotSavedAndNothingForAPlainSave) {
    testing_support::ScriptedDialogs dialogs;
    dialogs.ExpectError(QStringLiteral("Error saving JPEG at desired compression\nquality. File was succesfully saved "
                                       "at 96%\ncompression quality.\n\nError reason unknown.\n - SaveImageBtnClick()"));
    output::ReportJpegSave({true, 96, 1}, dialogs);
    dialogs.ExpectError(QStringLiteral("Error saving JPEG. File NOT saved.\nError reason unknown.\n - SaveImageBtnClick()"));
    output::ReportJpegSave({false, 87, 10}, dialogs);
    output::ReportJpegSave({true, 97, 0}, dialogs);
    EXPECT_EQ(dialogs.Records().size(), 2u);
}

// A file the system refuses fails at once with its reason: a lower quality
// cannot help, and nothing is left behind.
TEST(JpegRetry, AFileTheSystemRefusesIsNotRetried) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone/out.jpg"));
    int attempts = 0;
    const output::JpegEncoder counting = [&](const Bitmap& b, const QString& p, int q) {
        ++attempts;
        output::DefaultJpegEncoder()(b, p, q);
    };
    try {
        SaveJpegWithRetry(Bitmap(fixtures::Photo(8, 8)), path, 97, counting);
        ADD_FAILURE() << "no error";
    } catch (const platform::FileWriteError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("No such file or directory"))) << e.what();
    }
    EXPECT_EQ(attempts, 1);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(SavePicture, BmpKeepsTheBitmapsDepthAndWrites32BitsAs24) {
    QTemporaryDir dir;
    const QImage few = fixtures::Stripes(9, 4, {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(20, 200, 20)});
    const std::pair<PixelFormat, int> cases[] = {
        {PixelFormat::Bits4, 4}, {PixelFormat::Bits8, 8}, {PixelFormat::Bits24, 24}, {PixelFormat::Bits32, 24}};
    for (const auto& [format, bits] : cases) {
        SCOPED_TRACE(bits);
        Bitmap picture(few);
        picture.SetPixelFormat(format);
        const QString path = dir.filePath(QStringLiteral("p%1.png").arg(static_cast<int>(format)));  // name plays no part
        output::SaveBmpFile(picture, path);
        const QByteArray bytes = fixtures::ReadBytes(path);
        ASSERT_GE(bytes.size(), 30);
        EXPECT_EQ(bytes.left(2), QByteArray("BM"));
        EXPECT_EQ(static_cast<unsigned char>(bytes[28]), bits);
        const QImage back = platform::picture_io::ReadBmp(path).Image().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(testing_support::MaxComponentDifference(back, few.convertToFormat(QImage::Format_RGB32)), 0);
    }
}

// The GIF encoder hands back exactly the palette picture the file holds.
TEST(SavePicture, GifReturnsThePalettePictureItWrote) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.gif"));
    const QImage reduced = platform::picture_io::SaveGif(Bitmap(fixtures::Photo(40, 30)), path);
    ASSERT_EQ(reduced.format(), QImage::Format_Indexed8);
    EXPECT_LE(reduced.colorCount(), 256);
    const QImage back = platform::picture_io::ReadGif(path).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(testing_support::MaxComponentDifference(back, reduced.convertToFormat(QImage::Format_RGB32)), 0);
}
