// The About box: its layout, its pictures, and the link labels' colours and
// addresses as the pointer moves and clicks.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "about/AboutForm.h"

namespace {

QColor TextColour(const QLabel* l) { return l->palette().color(QPalette::WindowText); }

const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 128, 0);

}  // namespace

TEST(AboutForm, AFixedBoxOnTopWithThePicturesVersionAndLinks) {
    about::TAboutForm box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(box.size(), QSize(537, 467));
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(box.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));
    EXPECT_EQ(box.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(box.font().pixelSize(), 11);

    EXPECT_EQ(box.Image1->geometry(), QRect(0, 0, 537, 369));
    EXPECT_EQ(box.Image2->size(), QSize(345, 297));
    for (const QLabel* picture : {box.Image1, box.Image2}) {
        ASSERT_FALSE(picture->pixmap().isNull()) << picture->objectName().toStdString() << " ships with the program";
        EXPECT_TRUE(picture->hasScaledContents());
    }
    EXPECT_EQ(box.LblVersionInfo->text(), QStringLiteral("Glyphorizer - Version 1.1.13.817"));
    EXPECT_EQ(box.LblVersionInfo->width(), 321);
    EXPECT_EQ(box.Button1->text(), QStringLiteral("OK"));
    for (const QLabel* link : {box.WebsiteLbl, box.EmailLbl, box.ScholarLbl, box.IconCreditLbl}) {
        EXPECT_TRUE(link->font().underline());
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    }
    EXPECT_EQ(TextColour(box.IconCreditLbl), QColor(192, 192, 192));
    EXPECT_EQ(TextColour(box.Label6), QColor(0, 255, 255));
    EXPECT_EQ(TextColour(box.Label2), QColor(255, 0, 0));
    // Every control inside the box, none cut off by another below the picture.
    for (const QWidget* w : box.findChildren<QWidget*>())
        EXPECT_TRUE(box.rect().contains(w->geometry())) << w->objectName().toStdString();
}

TEST(AboutForm, LinksTurnGreenUnderThePointerAndBlueOverTheRest) {
    about::TAboutForm box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const auto colours = [&] {
        return QList<QColor>{TextColour(box.WebsiteLbl), TextColour(box.EmailLbl), TextColour(box.ScholarLbl)};
    };
    EXPECT_EQ(colours(), (QList<QColor>{kBlue, kBlue, kBlue}));

    QTest::mouseMove(box.WebsiteLbl, QPoint(4, 4));
    EXPECT_EQ(colours(), (QList<QColor>{kGreen, kBlue, kBlue}));
    QTest::mouseMove(box.EmailLbl, QPoint(4, 4));  // straight from one link to the next
    EXPECT_EQ(colours(), (QList<QColor>{kBlue, kGreen, kBlue}));
    QTest::mouseMove(box.LblVersionInfo, QPoint(4, 4));  // no pointer handling of its own
    EXPECT_EQ(colours(), (QList<QColor>{kBlue, kGreen, kBlue}));
    QTest::mouseMove(box.ScholarLbl, QPoint(4, 4));
    EXPECT_EQ(colours(), (QList<QColor>{kBlue, kBlue, kGreen}));

    for (QWidget* elsewhere : std::initializer_list<QWidget*>{box.Image1, box.Image2, box.Label6, box.Label1,
                                                              box.Label2, box.Button1, &box}) {
        QTest::mouseMove(box.WebsiteLbl, QPoint(4, 4));
        const QPoint spot = elsewhere == &box ? QPoint(530, 380) : QPoint(2, 2);
        QTest::mouseMove(elsewhere, spot);
        EXPECT_EQ(colours(), (QList<QColor>{kBlue, kBlue, kBlue})) << elsewhere->objectName().toStdString();
    }
}

TEST(AboutForm, ClicksOpenTheAddressesAndOkCloses) {
    about::TAboutForm box;
    QList<QUrl> opened;
    box.SetUrlOpener([&](const QUrl& url) { opened << url; });
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    for (QLabel* link : {box.WebsiteLbl, box.EmailLbl, box.ScholarLbl, box.IconCreditLbl, box.LblVersionInfo})
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(opened, (QList<QUrl>{about::WebsiteUrl(), about::kEmailUrl, about::kArtworkEmailUrl,
                                   about::kIconMakerUrl}));
    for (const QUrl& mail : {about::kEmailUrl, about::kArtworkEmailUrl}) EXPECT_EQ(mail.scheme(), "mailto");
    EXPECT_EQ(box.EmailLbl->text(), about::kEmailUrl.path()) << "the address it opens";
    EXPECT_EQ(about::WebsiteUrl().scheme(), "https");

    QTest::mouseClick(box.Button1, Qt::LeftButton);
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_FALSE(box.isVisible());
}
