// SPDX-License-Identifier: GPL-2.0-or-later
// Every file of the shared corpus (real pictures from many programs, many of
// them damaged on purpose) either loads, or fails with result 1 and both
// messages, or with result 3 and none. Nothing may crash or hang.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <vector>

#include "conversion/LoadImage.h"
#include "tests/support/Corpus.h"

// Damaged files make the libraries ask for absurd amounts of memory (libtiff
// wants 171 GB for one strip of a corpus file) and cope when malloc says no.
// AddressSanitizer aborts on such a request unless told to return null as the
// system allocator does.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

class RecordingDialogs : public platform::SilentDialogs {
public:
    platform::Answer Message(platform::MessageKind kind, const QString& text, platform::Buttons) override {
        EXPECT_EQ(kind, platform::MessageKind::Error);
        texts.push_back(text);
        return platform::Answer::Ok;
    }
    std::vector<QString> texts;
};

TEST(LoadImageCorpus, EveryFileLoadsOrFailsCleanly) {
    const QString root = corpus::Folder();
    if (root.isEmpty()) {
        if (corpus::Required()) FAIL() << corpus::Missing();
        GTEST_SKIP() << corpus::Missing();
    }
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    files.sort();
    ASSERT_FALSE(files.isEmpty());

    int counts[4] = {0, 0, 0, 0};
    std::vector<std::pair<qint64, QString>> slowest;
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        RecordingDialogs dialogs;
        platform::PictureHolder holder;
        QElapsedTimer timer;
        timer.start();
        const std::uint32_t r = conversion::LoadImage(holder, path, true, dialogs);
        slowest.emplace_back(timer.elapsed(), path);
        ASSERT_TRUE(r == conversion::kLoaded || r == conversion::kDecoderFailed || r == conversion::kFallbackFailed) << r;
        ++counts[r];
        if (r == conversion::kLoaded) {
            EXPECT_TRUE(dialogs.texts.empty());
            EXPECT_FALSE(holder.IsEmpty());
            EXPECT_FALSE(holder.GetBitmap().Image().isNull());
        } else if (r == conversion::kDecoderFailed) {
            ASSERT_EQ(dialogs.texts.size(), 2u);
            EXPECT_FALSE(dialogs.texts[0].trimmed().isEmpty());
            EXPECT_EQ(dialogs.texts[1].toStdString(),
                      QStringLiteral("\nUnable to load image file \"%1\".\n\n - TQuellForm::LoadImage()\n\n")
                          .arg(path.toLower())
                          .toStdString());
            EXPECT_TRUE(holder.IsEmpty());
        } else {
            EXPECT_TRUE(dialogs.texts.empty());
            EXPECT_TRUE(holder.IsEmpty());
        }
    }
    std::sort(slowest.rbegin(), slowest.rend());
    std::printf("corpus: %lld files: %d loaded, %d decoder failures, %d fallback failures\n",
                static_cast<long long>(files.size()), counts[0], counts[1], counts[3]);
    for (std::size_t i = 0; i < std::min<std::size_t>(5, slowest.size()); ++i)
        std::printf("  slowest: %lld ms %s\n", static_cast<long long>(slowest[i].first),
                    qPrintable(slowest[i].second));
}

// A GIF's still picture is its first frame as Qt's GIF reader reads it, on
// white, as it always was: every corpus GIF Qt reads loads, to the same
// pixels, and a file giflib reads where Qt refuses it loads too.
TEST(LoadImageCorpus, GifStillsAreQtsFirstFrameOnWhite) {
    const QString root = corpus::Folder();
    if (root.isEmpty()) {
        if (corpus::Required()) FAIL() << corpus::Missing();
        GTEST_SKIP() << corpus::Missing();
    }
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.gif")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    files.sort();
    ASSERT_FALSE(files.isEmpty());
    int read = 0;
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        platform::SilentDialogs silent;
        QImageReader reader(path, "gif");
        reader.setAutoDetectImageFormat(false);
        const QImage qt = reader.read();
        platform::PictureHolder holder;
        const std::uint32_t r = conversion::LoadImage(holder, path, false, silent);
        if (qt.isNull()) continue;
        ++read;
        ASSERT_EQ(r, conversion::kLoaded);
        QImage expected(qt.size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        QPainter(&expected).drawImage(0, 0, qt);
        EXPECT_TRUE(holder.GetBitmap().Image().convertToFormat(QImage::Format_RGB32) == expected);
    }
    EXPECT_GT(read, 0);
}

}  // namespace
