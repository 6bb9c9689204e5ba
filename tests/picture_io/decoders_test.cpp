#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <vector>

#include "platform/Error.h"
#include "platform/picture_io/Decoders.h"
#include "platform/picture_io/Isolated.h"
#include "tests/support/PictureFixtures.h"

using platform::PixelFormat;
namespace io = platform::picture_io;

namespace {

class DecodersTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir_;
};

TEST_F(DecodersTest, JpegDecodesTheSamePixelsIntoTwentyFourAndThirtyTwoBitRows) {
    fixtures::WriteJfifJpeg(Path("p.jpg"), fixtures::Photo(33, 17));
    const QImage rgb = io::ReadJpeg(Path("p.jpg"), PixelFormat::Bits24);
    const QImage bgrx = io::ReadJpeg(Path("p.jpg"), PixelFormat::Bits32);
    ASSERT_EQ(rgb.format(), QImage::Format_RGB888);
    ASSERT_EQ(bgrx.format(), QImage::Format_RGB32);
    EXPECT_EQ(rgb.convertToFormat(QImage::Format_RGB32), bgrx);
    // 32-bit rows hold blue, green, red, then the fourth byte.
    const std::uint8_t* row = bgrx.constScanLine(5);
    const QRgb c = rgb.pixel(0, 5);
    EXPECT_EQ(row[0], qBlue(c));
    EXPECT_EQ(row[2], qRed(c));
}

TEST_F(DecodersTest, CmykJpegGivesItsColours) {
    // Adobe's inverted CMYK: 255 means no ink. No cyan, full magenta, no yellow: magenta.
    const int w = 16, h = 16;
    std::vector<unsigned char> cmyk(static_cast<std::size_t>(w * h * 4));
    for (std::size_t i = 0; i < cmyk.size(); i += 4) cmyk[i] = 255, cmyk[i + 1] = 0, cmyk[i + 2] = 255, cmyk[i + 3] = 255;
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    ASSERT_EQ(tjCompress2(tj, cmyk.data(), w, w * 4, h, TJPF_CMYK, &jpeg, &size, TJSAMP_444, 100, 0), 0);
    fixtures::WriteBytes(Path("cmyk.jpg"), QByteArray(reinterpret_cast<const char*>(jpeg), static_cast<qsizetype>(size)));
    tjFree(jpeg);
    tjDestroy(tj);
    const QRgb c = io::ReadJpeg(Path("cmyk.jpg"), PixelFormat::Bits24).pixel(8, 8);
    EXPECT_NEAR(qRed(c), 255, 4);
    EXPECT_NEAR(qGreen(c), 0, 4);
    EXPECT_NEAR(qBlue(c), 255, 4);
}

TEST_F(DecodersTest, TruncatedJpegDecodesAsFarAsItGoes) {
    fixtures::WriteJfifJpeg(Path("whole.jpg"), fixtures::Photo(64, 64));
    const QByteArray whole = fixtures::ReadBytes(Path("whole.jpg"));
    fixtures::WriteBytes(Path("cut.jpg"), whole.left(whole.size() * 2 / 3));
    const QImage cut = io::ReadJpeg(Path("cut.jpg"), PixelFormat::Bits24);
    EXPECT_EQ(cut.size(), QSize(64, 64));
    EXPECT_EQ(cut.pixel(3, 3), io::ReadJpeg(Path("whole.jpg"), PixelFormat::Bits24).pixel(3, 3));
}

TEST_F(DecodersTest, UnknownExtensionsAreNamed) {
    fixtures::WriteBytes(Path("picture.xyz"), "data");
    try {
        io::ReadByExtension(Path("picture.xyz"));
        ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String(".xyz"))) << e.Message().toStdString();
    }
}

// The child process that runs the metafile libraries.
TEST(RunIsolated, ResultsErrorsCrashesAndHangs) {
    using io::detail::RunIsolated;
    const QString failed = QStringLiteral("the library failed");
    EXPECT_EQ(RunIsolated([] { return std::string(300000, 'x'); }, 5000, failed), std::string(300000, 'x'));
    const auto message = [&](const std::function<std::string()>& work, int timeoutMs) {
        try {
            RunIsolated(work, timeoutMs, failed);
        } catch (const platform::Error& e) {
            return e.Message();
        }
        return QStringLiteral("no error");
    };
    EXPECT_EQ(message([]() -> std::string { throw platform::Error(QStringLiteral("own words")); }, 5000),
              QStringLiteral("own words"));
    EXPECT_EQ(message([]() -> std::string { std::raise(SIGSEGV); return {}; }, 5000), failed);
    EXPECT_EQ(message([]() -> std::string { std::_Exit(3); }, 5000), failed);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(message([]() -> std::string { while (true) pause(); }, 300), failed);
    EXPECT_LT(timer.elapsed(), 5000);
}

}  // namespace
