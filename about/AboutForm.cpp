// SPDX-License-Identifier: GPL-2.0-or-later
#include "about/AboutForm.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include "platform/BuildInfo.h"
#include "platform/Font.h"

namespace about {

namespace {

// Builds a fixed-size dialog of pictures, credits and link labels, and turns mouse events on those
// labels into highlighting and opened addresses. The constructor takes a finished Links value,
// creates the controls as children and installs the dialog as their event filter, so eventFilter
// sees their pointer events first and sends them to the handlers. The click handlers pass a URL to
// Open, which calls the replaceable open_ function. LinksOf holds the rules for turning configured
// texts into URLs, and ConfiguredLinks feeds it the values of the build.
constexpr int kClientWidth = 537;
constexpr int kClientHeight = 467;
const QColor kLinkBlue(0, 0, 255);
const QColor kLinkGreen(0, 128, 0);
const QColor kAqua(0, 255, 255);

// The size is in pixels, not points, so the text keeps its proportion to the fixed pixel
// rectangles whatever the screen's resolution.
QFont FontOf(const char* family, int pixels) {
    QFont f(platform::SubstituteFamily(QLatin1String(family)));
    f.setPixelSize(pixels);
    return f;
}

void SetTextColour(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& place) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(place);
    return l;
}

// The label starts with an empty text because a QLabel shows either a text or a picture, not both.
QLabel* MakePicture(QWidget* parent, const char* name, const QString& resource, const QRect& place) {
    QLabel* l = MakeLabel(parent, name, QString(), place);
    l->setPixmap(QPixmap(resource));
    l->setScaledContents(true);  // stretched to the control
    return l;
}

QLabel* MakeLink(QWidget* parent, const char* name, const QString& text, const QRect& place, const QColor& colour) {
    QLabel* l = MakeLabel(parent, name, text, place);
    // Starts from the label's current font, which it takes over from the dialog, so the underline
    // is all that differs.
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    l->setCursor(Qt::PointingHandCursor);
    SetTextColour(l, colour);
    return l;
}

}  // namespace

Links LinksOf(const QString& homepage, const QString& contact, const QString& artworkContact, const QString& readme) {
    const auto mail = [](const QString& address) {
        // Without the test an empty address would give the URL "mailto:", which does not count as
        // empty, and the constructor would show a link that leads nowhere.
        return address.isEmpty() ? QUrl() : QUrl(QStringLiteral("mailto:") + address);
    };
    Links links;
    links.Website = !homepage.isEmpty() ? QUrl(homepage) : !readme.isEmpty() ? QUrl::fromLocalFile(readme) : QUrl();
    links.Email = mail(contact);
    links.Artwork = mail(artworkContact);
    return links;
}

Links ConfiguredLinks() {
    // Built from the program's own folder and not from the current one, which
    // TDisplayForm::FindFolders changes at start.
    const QString readme =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QLatin1String(platform::kReadmeFromPrograms));
    // The file is looked for here, so LinksOf works on plain texts and needs no file system.
    return LinksOf(QString::fromUtf8(platform::kHomepage), QString::fromUtf8(platform::kContact),
                   QString::fromUtf8(platform::kArtworkContact),
                   QFileInfo::exists(readme) ? QDir::cleanPath(readme) : QString());
}

// The links are copied into links_, so the argument need not outlive the dialog.
TAboutForm::TAboutForm(QWidget* owner, const Links& links)
    : QDialog(owner), links_(links), open_([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About"));
    // A dialog frame without title-bar buttons (OK closes it), above other windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setFixedSize(kClientWidth, kClientHeight);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setFont(FontOf("MS Sans Serif", 11));

    // Children created later lie on top. The picture covers y 0 to 369, so it must come before the
    // logo and the three credit lines at y 308, 326 and 346, or it would hide them.
    Image1 = MakePicture(this, "Image1", QStringLiteral(":/about/product.png"), QRect(0, 0, 537, 369));
    Image2 = MakePicture(this, "Image2", QStringLiteral(":/about/logo.png"), QRect(96, 6, 345, 297));
    Image2->setToolTip(QStringLiteral("Glyphorizer, drawn by Glyphorizer"));

    Label6 = MakeLabel(this, "Label6",
                       QStringLiteral("Glyphorizer is written by the Glyphorizer developers."), QRect(0, 308, 537, 16));
    Label6->setAlignment(Qt::AlignCenter);
    Label6->setFont(FontOf("Times New Roman", 11));
    SetTextColour(Label6, kAqua);
    Label2 = MakeLabel(this, "Label2",
                       QStringLiteral("Logo and pictures drawn in characters by Glyphorizer itself."),
                       QRect(0, 326, 537, 16));
    Label2->setAlignment(Qt::AlignCenter);
    SetTextColour(Label2, Qt::red);
    Label1 = MakeLabel(this, "Label1", QStringLiteral("Copyright \u00A9 2025-2026 The Glyphorizer developers. Free software under the GNU GPL, "
                                                 "version 2 or later."),
                       QRect(0, 346, 537, 14));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(FontOf("Comic Sans MS", 9));
    SetTextColour(Label1, kAqua);

    LblVersionInfo = MakeLabel(this, "LblVersionInfo", QStringLiteral("Glyphorizer - Version ") + QLatin1String(platform::kVersion),
                               QRect((kClientWidth - 321) / 2, 376, 321, 16));
    LblVersionInfo->setAlignment(Qt::AlignCenter);
    SetTextColour(LblVersionInfo, Qt::black);

    WebsiteLbl = MakeLink(this, "WebsiteLbl", QStringLiteral("Website: the Glyphorizer developers"),
                          QRect(12, 398, 300, 16), kLinkBlue);
    // For a mailto: URL path() is the part after the colon, so the label shows the bare address;
    // an empty URL gives an empty text.
    EmailLbl = MakeLink(this, "EmailLbl", links_.Email.path(), QRect(12, 416, 300, 16), kLinkBlue);
    ScholarLbl = MakeLink(this, "ScholarLbl", QStringLiteral("Contact the Glyphorizer artwork team"),
                          QRect(12, 434, 300, 16), kLinkBlue);
    // A link without an address keeps its place, unseen.
    WebsiteLbl->setHidden(links_.Website.isEmpty());
    EmailLbl->setHidden(links_.Email.isEmpty());
    ScholarLbl->setHidden(links_.Artwork.isEmpty());
    // Its address is a constant, so this label is not hidden, and HighlightLink leaves it out, so
    // it keeps its grey.
    IconCreditLbl = MakeLink(this, "IconCreditLbl",
                             QStringLiteral("Some icons by The Qt Company: www.qt.io"), QRect(12, 449, 300, 16),
                             QColor(192, 192, 192));

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Left edge 537 - 12 - 75 = 450 and top 467 - 10 - 25 = 432, leaving margins of 12 and 10
    // pixels.
    Button1->setGeometry(kClientWidth - 12 - 75, kClientHeight - 10 - 25, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    // Pointer movements reach the handlers without a button held.
    setMouseTracking(true);
    // Mouse tracking is not passed on to child widgets, so a control missing from this list would
    // send no plain movements and a link would stay green while the pointer rests on it.
    for (QWidget* w : std::initializer_list<QWidget*>{Image1, Image2, Label6, Label2, Label1, EmailLbl, ScholarLbl,
                                                      WebsiteLbl, LblVersionInfo, Button1, IconCreditLbl}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
    // The result decides who else sees the movement: true stops it here, false lets Button1 handle
    // it as well. Movements over IconCreditLbl and LblVersionInfo are stopped too, but leave the
    // highlight as it was.
    if (event->type() == QEvent::MouseMove) {
        if (watched == WebsiteLbl) WebsiteLblMouseMove();
        else if (watched == EmailLbl) EmailLblMouseMove();
        else if (watched == ScholarLbl) ScholarLblMouseMove();
        else if (watched != IconCreditLbl && watched != LblVersionInfo) FormMouseMove();
        // A label passes a pointer movement on to the box, which would count it
        // as one over the background; the button needs its own.
        return watched != Button1;
    }
    // The type is tested first, which makes the cast valid. The release is not swallowed: after
    // the handler it goes on to the base class and the label.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == WebsiteLbl) WebsiteLblClick();
        else if (watched == EmailLbl) EmailLblClick();
        else if (watched == ScholarLbl) ScholarLblClick();
        else if (watched == IconCreditLbl) IconCreditLblClick();
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutForm::mouseMoveEvent(QMouseEvent* event) {
    FormMouseMove();
    QDialog::mouseMoveEvent(event);
}

void TAboutForm::HighlightLink(QLabel* link) {
    // A null link matches no label, so all three turn blue; that is how FormMouseMove clears the
    // highlight.
    for (QLabel* l : {WebsiteLbl, EmailLbl, ScholarLbl}) SetTextColour(l, l == link ? kLinkGreen : kLinkBlue);
}

void TAboutForm::FormMouseMove() { HighlightLink(nullptr); }
void TAboutForm::WebsiteLblMouseMove() { HighlightLink(WebsiteLbl); }
void TAboutForm::EmailLblMouseMove() { HighlightLink(EmailLbl); }
void TAboutForm::ScholarLblMouseMove() { HighlightLink(ScholarLbl); }

void TAboutForm::Open(const QUrl& url) {
    // SetUrlOpener accepts an empty function, and calling one would throw; with the test a click
    // then does nothing.
    if (open_) open_(url);  // the desktop's answer is not reported
}

void TAboutForm::WebsiteLblClick() { Open(links_.Website); }
void TAboutForm::EmailLblClick() { Open(links_.Email); }
void TAboutForm::ScholarLblClick() { Open(links_.Artwork); }
void TAboutForm::IconCreditLblClick() { Open(kIconMakerUrl); }

}  // namespace about
