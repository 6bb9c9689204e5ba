// SPDX-License-Identifier: GPL-2.0-or-later
// TAboutForm: the About box. A fixed 537 x 467 white box that stays on top:
// the product picture with the logo over it and the credits below, the version,
// three link labels (web page, mail, mail to the artwork's makers) and a credit
// link, and OK.
//
// The three addresses are set when the program is built (CMake's
// GLYPH_HOMEPAGE, GLYPH_CONTACT, GLYPH_ARTWORK_CONTACT) and empty unless set:
// a link without an address is left out of the box, but for the web page's,
// which then opens the README installed with the program.
//
// The link labels are blue; the one under the pointer turns green, and moving
// the pointer over anything else of the box turns them all blue again. A click
// asks the desktop to open the address; a failure to open is not reported.
// The main window makes a fresh box for every Help > About.
#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;

namespace about {

// The addresses behind the three links; an empty one leaves its link out.
struct Links {
    QUrl Website;  // the project's page, or the README installed with the program
    QUrl Email;    // mailto: the project's address
    QUrl Artwork;  // mailto: the artwork's makers
};

// The links of a web page address, a contact and an artwork e-mail address
// and the README (a path; empty when there is none), any of them empty.
Links LinksOf(const QString& homepage, const QString& contact, const QString& artworkContact, const QString& readme);
// The links this build was configured with, the README being the one in
// share/doc/glyphorizer of the prefix the program runs from.
Links ConfiguredLinks();

inline const QUrl kIconMakerUrl{QStringLiteral("https://www.qt.io")};

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* owner = nullptr, const Links& links = ConfiguredLinks());

    // How a link is opened: QDesktopServices::openUrl unless replaced (tests).
    void SetUrlOpener(std::function<void(const QUrl&)> open) { open_ = std::move(open); }

    // ---- Controls ----
    QLabel* Image1;  // the product picture
    QLabel* Image2;  // the logo, over the picture
    QLabel* Label6;  // author credit
    QLabel* Label2;  // artwork credit
    QLabel* Label1;  // notice with the years
    QLabel* EmailLbl;
    QLabel* ScholarLbl;
    QLabel* WebsiteLbl;
    QLabel* LblVersionInfo;
    QPushButton* Button1;
    QLabel* IconCreditLbl;

    // ---- Handlers ----
    void FormMouseMove();
    void WebsiteLblMouseMove();
    void EmailLblMouseMove();
    void ScholarLblMouseMove();
    void WebsiteLblClick();
    void EmailLblClick();
    void ScholarLblClick();
    void IconCreditLblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The one link label under the pointer turns green, the other two blue.
    void HighlightLink(QLabel* link);
    void Open(const QUrl& url);

    Links links_;
    std::function<void(const QUrl&)> open_;
};

}  // namespace about
