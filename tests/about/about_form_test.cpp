// SPDX-License-Identifier: GPL-2.0-or-later
// The About box: its layout, its pictures, and the link labels' colours and
// addresses as the pointer moves and clicks.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "about/AboutForm.h"

namespace {

// This reads the palette's WindowText role, which a QLabel draws its plain text with, so the tests
// compare the colour set on the label and not rendered pixels.
QColor TextColour(const QLabel* l) { return l->palette().color(QPalette::WindowText); }

const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 128, 0);

// A build configured with all three addresses.
const about::Links kAllLinks = about::LinksOf(QStringLiteral("https://example.org/glyphorizer"),
                                              QStringLiteral("team@example.org"), QStringLiteral("art@example.org"),
                                              QString());

}  // namespace

// The box is built without links and never shown: everything checked here must already hold after
// construction.
TEST(AboutForm, AFixedBoxOnTopWithThePicturesVersionAndLinks) {
    about::TAboutForm box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(box.size(), QSize(537, 467));
    // Equal minimum and maximum sizes are what keep the user from resizing the box.
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
    // The masked flags are zero only if the close, minimize and maximize hints are all clear.
    EXPECT_FALSE(box.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));
    EXPECT_EQ(box.palette().color(QPalette::Window), QColor(Qt::white));
    // A font sized in points would report -1 here, so this also checks that the size is set in
    // pixels.
    EXPECT_EQ(box.font().pixelSize(), 11);

    // The picture spans the full width and leaves 467 - 369 = 98 rows of the box below it.
    EXPECT_EQ(box.Image1->geometry(), QRect(0, 0, 537, 369));
    EXPECT_EQ(box.Image2->size(), QSize(345, 297));
    for (const QLabel* picture : {box.Image1, box.Image2}) {
        ASSERT_FALSE(picture->pixmap().isNull()) << picture->objectName().toStdString() << " ships with the program";
        EXPECT_TRUE(picture->hasScaledContents());
    }
    // The whole string is compared, so a new version number has to be entered here as well.
    EXPECT_EQ(box.LblVersionInfo->text(), QStringLiteral("Glyphorizer - Version 1.1.13.817"));
    EXPECT_EQ(box.LblVersionInfo->width(), 321);
    EXPECT_EQ(box.Button1->text(), QStringLiteral("OK"));
    for (const QLabel* link : {box.WebsiteLbl, box.EmailLbl, box.ScholarLbl, box.IconCreditLbl}) {
        EXPECT_TRUE(link->font().underline());
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    }
    // Underlined like the other links but grey; the hover test leaves this label out of its colour
    // list.
    EXPECT_EQ(TextColour(box.IconCreditLbl), QColor(192, 192, 192));
    EXPECT_EQ(TextColour(box.Label6), QColor(0, 255, 255));
    EXPECT_EQ(TextColour(box.Label2), QColor(255, 0, 0));
    // Every control inside the box, none cut off by another below the picture.
    for (const QWidget* w : box.findChildren<QWidget*>())
        EXPECT_TRUE(box.rect().contains(w->geometry())) << w->objectName().toStdString();
}

TEST(AboutForm, LinksTurnGreenUnderThePointerAndBlueOverTheRest) {
    about::TAboutForm box(nullptr, kAllLinks);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // The palettes are read anew at each call; the order is website, mail, scholar.
    const auto colours = [&] {
        return QList<QColor>{TextColour(box.WebsiteLbl), TextColour(box.EmailLbl), TextColour(box.ScholarLbl)};
    };
    EXPECT_EQ(colours(), (QList<QColor>{kBlue, kBlue, kBlue}));

    QTest::mouseMove(box.WebsiteLbl, QPoint(4, 4));
    EXPECT_EQ(colours(), (QList<QColor>{kGreen, kBlue, kBlue}));
    QTest::mouseMove(box.EmailLbl, QPoint(4, 4));  // straight from one link to the next
    EXPECT_EQ(colours(), (QList<QColor>{kBlue, kGreen, kBlue}));
    // The mail link stays green: leaving a link does not reset it, only a move over a widget that
    // handles the pointer does.
    QTest::mouseMove(box.LblVersionInfo, QPoint(4, 4));  // no pointer handling of its own
    EXPECT_EQ(colours(), (QList<QColor>{kBlue, kGreen, kBlue}));
    QTest::mouseMove(box.ScholarLbl, QPoint(4, 4));
    EXPECT_EQ(colours(), (QList<QColor>{kBlue, kBlue, kGreen}));

    for (QWidget* elsewhere : std::initializer_list<QWidget*>{box.Image1, box.Image2, box.Label6, box.Label1,
                                                              box.Label2, box.Button1, &box}) {
        // The website link is turned green again in each round; otherwise the blue left by the
        // round before would satisfy the check.
        QTest::mouseMove(box.WebsiteLbl, QPoint(4, 4));
        // For the box itself the spot must miss its children: (2, 2) would fall on Image1, while y
        // = 380 lies below that picture's 369 rows.
        const QPoint spot = elsewhere == &box ? QPoint(530, 380) : QPoint(2, 2);
        QTest::mouseMove(elsewhere, spot);
        EXPECT_EQ(colours(), (QList<QColor>{kBlue, kBlue, kBlue})) << elsewhere->objectName().toStdString();
    }
}

TEST(AboutForm, ClicksOpenTheAddressesAndOkCloses) {
    about::TAboutForm box(nullptr, kAllLinks);
    QList<QUrl> opened;
    // Clicks are recorded in this list instead of being handed to the desktop.
    box.SetUrlOpener([&](const QUrl& url) { opened << url; });
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    for (QLabel* link : {box.WebsiteLbl, box.EmailLbl, box.ScholarLbl, box.IconCreditLbl, box.LblVersionInfo})
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, 4));
    // Five clicks give four addresses, in click order: the version label adds none, and the bare
    // mail addresses come back with the mailto scheme.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/glyphorizer")),
                                   QUrl(QStringLiteral("mailto:team@example.org")),
                                   QUrl(QStringLiteral("mailto:art@example.org")), about::kIconMakerUrl}));
    EXPECT_EQ(box.EmailLbl->text(), QStringLiteral("team@example.org")) << "the address it opens";

    QTest::mouseClick(box.Button1, Qt::LeftButton);
    // A dialog's result starts as Rejected, so this shows that the button accepted the box and did
    // not merely hide it.
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_FALSE(box.isVisible());
}

// A build without addresses links to nothing it was not given: the mail
// links are left out, and the web page's opens the README installed with the
// program, or is left out too when there is none.
TEST(AboutForm, LinksWithoutAnAddressAreLeftOut) {
    const QString readme = QStringLiteral("/usr/share/doc/glyphorizer/README.md");
    // An empty website means that its label must be hidden; otherwise it is the address a click
    // must open.
    struct Case {
        const char* name;
        about::Links links;
        QUrl website;
        bool email, artwork;
    };
    // The last case gives an artwork address but no mail address, which shows that the two labels
    // are hidden independently.
    const std::vector<Case> cases = {
        {"none", about::LinksOf({}, {}, {}, {}), QUrl(), false, false},
        {"only the README", about::LinksOf({}, {}, {}, readme), QUrl::fromLocalFile(readme), false, false},
        {"web page before README",
         about::LinksOf(QStringLiteral("https://example.org/g"), {}, QStringLiteral("art@example.org"), readme),
         QUrl(QStringLiteral("https://example.org/g")), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new box and list for each case keep earlier clicks out of the comparison.
        about::TAboutForm box(nullptr, c.links);
        QList<QUrl> opened;
        box.SetUrlOpener([&](const QUrl& url) { opened << url; });
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        // isVisible() is true only while the parent is shown too, so these checks must follow
        // box.show().
        EXPECT_EQ(box.WebsiteLbl->isVisible(), !c.website.isEmpty());
        EXPECT_EQ(box.EmailLbl->isVisible(), c.email);
        EXPECT_EQ(box.ScholarLbl->isVisible(), c.artwork);
        EXPECT_TRUE(box.IconCreditLbl->isVisible());
        if (box.WebsiteLbl->isVisible()) {
            QTest::mouseClick(box.WebsiteLbl, Qt::LeftButton, {}, QPoint(4, 4));
            EXPECT_EQ(opened, QList<QUrl>{c.website});
        }
    }
}
