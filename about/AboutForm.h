// TAboutForm: the About box. A fixed 537 x 467 white box that stays on top:
// the product picture with the logo over it and the credits below, the version,
// three link labels (web page, mail, mail to the artwork's makers) and a credit
// link, and OK.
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

// The addresses behind the links.
const QUrl& WebsiteUrl();  // the project's page
inline const QUrl kEmailUrl{QStringLiteral("mailto:contact@glyphorizer.org")};
inline const QUrl kArtworkEmailUrl{QStringLiteral("mailto:artwork@glyphorizer.org")};
inline const QUrl kIconMakerUrl{QStringLiteral("https://www.qt.io")};

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* owner = nullptr);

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

    std::function<void(const QUrl&)> open_;
};

}  // namespace about
