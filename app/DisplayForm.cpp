// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/DisplayForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AdjustPictureForm.h"
#include "app/PictureBox.h"
#include "app/PreviewFit.h"
#include "colour/RandomBrush.h"
#include "conversion/ConversionSettings.h"
#include "conversion/FailureText.h"
#include "conversion/LivePreview.h"
#include "conversion/LoadImage.h"
#include "conversion/NamedColors.h"
#include "conversion/Placeholder.h"
#include "platform/DroppedFiles.h"
#include "platform/Error.h"
#include "platform/Font.h"
#include "platform/Numbers.h"
#include "platform/ScreenCursor.h"
#include "platform/picture_io/PictureTypes.h"

namespace app {

namespace {

// Builds and runs a fixed-size main window that turns a picture into characters. A picture arrives
// by browsing or dropping, both through BrowseSourceBtnClick, goes into SourceImage and is handed
// to Converter by InitializeConverter. ConvertBtnClick gathers the controls into one
// ConversionSettings, runs the conversion and passes the result to other windows through the
// callbacks in companions_. The checking of number and colour fields is left to NumberField and
// ColorRow objects, which ConnectHandlers creates, so their handlers must not run before it.
constexpr int kClientWidth = 694;
constexpr int kClientHeight = 381;
constexpr int kHintMilliseconds = 8400;
const QColor kStepColour(0, 187, 238);

template <typename W>
W* Make(QWidget* parent, const char* name) {
    W* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption) {
    QLabel* l = Make<QLabel>(parent, name);
    l->setText(caption);
    return l;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, const QColor& text) {
    QPushButton* b = Make<QPushButton>(parent, name);
    b->setText(caption);
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, text);
    b->setPalette(p);
    // Enter presses the button that has the focus, as in any dialog.
    b->setAutoDefault(true);
    return b;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text) {
    QLineEdit* e = Make<QLineEdit>(parent, name);
    e->setText(text);
    // Files dropped on a field load the picture like any other drop on the window.
    e->setAcceptDrops(false);
    return e;
}

// A line edit paints with the Base and Text roles, while a label uses WindowText as in
// SetTextColour below, so the two need separate helpers.
void SetFieldColours(QLineEdit* e, const QColor& base, const QColor& text) {
    QPalette p = e->palette();
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Text, text);
    e->setPalette(p);
}

void SetTextColour(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

QComboBox* MakeList(QWidget* parent, const char* name, const QStringList& items, int visibleLines = 10) {
    QComboBox* c = Make<QComboBox>(parent, name);
    c->addItems(items);
    c->setMaxVisibleItems(visibleLines);
    // Some styles (Fusion among them) open a pick-only list as a menu over the
    // current entry, as tall as the screen allows, and ignore the number of
    // visible lines; ask for the drop-down list below the box instead.
    c->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    return c;
}

// Pixel sizes keep the text in proportion to the client area, which is fixed in pixels as well.
QFont WindowFont(int pixels) {
    QFont f(platform::SubstituteFamily(QStringLiteral("Tahoma")));
    f.setPixelSize(pixels);
    return f;
}

}  // namespace

// The steps depend on each other: layout, menus and tab order use the widgets CreateControls
// makes, and ConnectHandlers uses the actions and the Adjust Picture dialog from CreateMenus. The
// three list handlers called further down go through the colour rows, so they have to follow
// ConnectHandlers.
TDisplayForm::TDisplayForm(platform::Dialogs& dialogs, const SystemFolders& folders, QWidget* parent)
    : QMainWindow(parent), windowDialogs_(dialogs.ForWindow(this)), dialogs_(*windowDialogs_), Converter(dialogs_) {
    // The window and its controls. The engine has its initial state from its
    // constructor; ColorRandom starts unseeded.
    setObjectName(QStringLiteral("DisplayForm"));
    setFont(WindowFont(13));
    CreateControls();
    CreateLayout();
    CreateMenus();
    SetTabOrder();
    ConnectHandlers();

    setWindowTitle(QStringLiteral("Glyphorizer - QOR Software"));
    LoadWithoutDialog = false;
    FileExtension = QStringLiteral(".gzr");
    // Set before FindFolders, which picks the current folder from it.
    ProgramDir = ProgramFolder(folders.ProgramFile);
    // "Custom" starts as black characters on white.
    CustomFontColor = platform::Rgb(0, 0, 0);
    CustomBackColor = platform::Rgb(255, 255, 255);

    // The default entries, selected from code: no change handling runs...
    const conversion::ConversionSettings defaults;
    colour::SelectExactText(OutputBox, conversion::OutputKindName(defaults.Output));
    colour::SelectExactText(FontNameBox, defaults.FontName);
    colour::SelectExactText(FontStyleBox, defaults.Style);
    colour::SelectExactText(FontStyle2Box, defaults.Style2);
    colour::SelectExactText(FontColorBox, defaults.FontColour.Choice);
    colour::SelectExactText(BackColorBox, defaults.BackColour.Choice);
    // ...until now: the colour fields take the entries' values and both previews are painted.
    OutputBoxChange();
    FontColorBoxChange();
    BackColorBoxChange();

    // The ratio field shows the shortest text of 1.0, "1", instead of "1.00".
    LastCharsPerRow = CharsPerRowEdit->text();
    // ReadFontSettings falls back on this text when the size field holds no number, so it has to
    // start out as a valid one.
    LastFontSize = FontSizeEdit->text();
    // Stored before the field is changed, because setText raises textChanged and so runs
    // HeightStretchEditChange, which should find the new text already recorded.
    LastHeightStretch = platform::FloatToStr(defaults.HeightRatio);
    HeightStretchEdit->setText(LastHeightStretch);

    FindFolders(folders);
    // The engine starts out holding the placeholder picture.
    InitializeConverter();

    // Files dropped anywhere on the window load as the source picture.
    setAcceptDrops(true);
}

TDisplayForm::~TDisplayForm() {
    // The live preview ends first, while the engine and the controls still exist.
    livePreview_.reset();
    setAcceptDrops(false);
    // The application object outlives this window, and destroying the controls can move the focus;
    // without this line FocusMoved could run on a window that is half gone.
    disconnect(qApp, nullptr, this, nullptr);
    // The controls outlive this object's own members while the base class tears
    // them down: nothing of theirs may reach the handlers any more.
    for (QObject* child : findChildren<QObject*>()) {
        // Children reach this object by two routes, the event filter and their signals, and both
        // have to be cut.
        child->removeEventFilter(this);
        disconnect(child, nullptr, this, nullptr);
    }
}

// ---------------------------------------------------------------------------
// Building the window

void TDisplayForm::CreateControls() {
    QWidget* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    // A plain child widget does not fill its own background, so without this the white set below
    // would not show.
    client->setAutoFillBackground(true);
    QPalette white = client->palette();
    white.setColor(QPalette::Window, Qt::white);
    client->setPalette(white);
    setCentralWidget(client);

    const QColor blue(0, 0, 255), green(0, 128, 0), red(255, 0, 0), white_(255, 255, 255);
    // The number fields and the character set start from a fresh ConversionSettings, so the window
    // opens with the values a conversion would use anyway.
    const conversion::ConversionSettings defaults;

    Label2 = MakeLabel(client, "Label2", QStringLiteral("Step 1."));
    Label1 = MakeLabel(client, "Label1", QStringLiteral("Source image:"));
    SourceEdit = MakeEdit(client, "SourceEdit", QStringLiteral("Click browse ------------------------->"));
    // Read-only because BrowseSourceBtnClick treats the text as the path of the last picture
    // loaded; an isFile test there keeps the opening prompt from being taken for a path.
    SourceEdit->setReadOnly(true);
    SetFieldColours(SourceEdit, QColor(166, 202, 240), white_);
    BrowseSourceBtn = MakeButton(client, "BrowseSourceBtn", QStringLiteral("&Browse..."), blue);

    ImageBevel = Make<QFrame>(client, "ImageBevel");
    ImageBevel->setFrameShape(QFrame::Box);
    ImageBevel->setFrameShadow(QFrame::Sunken);
    ImageBevel->setFixedSize(108, 83);
    LblDragPictureHere = MakeLabel(ImageBevel, "LblDragPictureHere", QStringLiteral("Drag Picture Here"));
    LblDragPictureHere->setWordWrap(true);
    LblDragPictureHere->setAlignment(Qt::AlignCenter);
    SetTextColour(LblDragPictureHere, kStepColour);
    auto* bevelLayout = new QVBoxLayout(ImageBevel);
    bevelLayout->setContentsMargins(6, 6, 6, 6);
    bevelLayout->addWidget(LblDragPictureHere);

    // A child of the client area and not of ImageBevel, so it lies over the frame as a sibling.
    // FitSourcePreview places it and a successful load raises it above the frame.
    SourceImage = Make<PictureBox>(client, "SourceImage");
    // The box must hold a picture from the start, since the constructor runs InitializeConverter,
    // which captures this bitmap before any file is loaded.
    SourceImage->Picture().GetBitmap() = conversion::MakePlaceholderPicture();
    SourceImage->hide();

    Label3 = MakeLabel(client, "Label3", QStringLiteral("Step 2."));
    Label4 = MakeLabel(client, "Label4", QStringLiteral("&Output format:"));
    OutputBox = MakeList(client, "OutputBox", conversion::OutputKindItems());
    Label6 = MakeLabel(client, "Label6", QStringLiteral("Le&tters per row:"));
    CharsPerRowEdit = MakeEdit(client, "CharsPerRowEdit", QString::number(defaults.LettersPerRow));
    Label22 = MakeLabel(client, "Label22", QStringLiteral("Font &name:"));
    FontNameBox = MakeList(client, "FontNameBox", conversion::FontNameItems());
    Label21 = MakeLabel(client, "Label21", QStringLiteral("Style:"));
    FontStyleBox = MakeList(client, "FontStyleBox", conversion::StyleItems());
    Label23 = MakeLabel(client, "Label23", QStringLiteral("Style 2:"));
    FontStyle2Box = MakeList(client, "FontStyle2Box", conversion::Style2Items());
    Label5 = MakeLabel(client, "Label5", QStringLiteral("Size:"));
    FontSizeEdit = MakeEdit(client, "FontSizeEdit", QString::number(defaults.FontSize));

    Label7 = MakeLabel(client, "Label7", QStringLiteral("Font co&lor:"));
    FontColorBox = MakeList(client, "FontColorBox", colour::FontColorItems(), 20);
    Label8 = MakeLabel(client, "Label8", QStringLiteral("Red:"));
    Label9 = MakeLabel(client, "Label9", QStringLiteral("Green:"));
    Label10 = MakeLabel(client, "Label10", QStringLiteral("Blue:"));
    RedFontEdit = MakeEdit(client, "RedFontEdit", QStringLiteral("0"));
    GreenFontEdit = MakeEdit(client, "GreenFontEdit", QStringLiteral("0"));
    BlueFontEdit = MakeEdit(client, "BlueFontEdit", QStringLiteral("0"));
    Label11 = MakeLabel(client, "Label11", QStringLiteral("Result:"));
    FontShape = Make<QFrame>(client, "FontShape");
    FontColorImage = Make<PictureBox>(FontShape, "FontColorImage");

    Label12 = MakeLabel(client, "Label12", QStringLiteral("Back color:"));
    BackColorBox = MakeList(client, "BackColorBox", colour::BackColorItems(), 17);
    Label13 = MakeLabel(client, "Label13", QStringLiteral("Red:"));
    Label14 = MakeLabel(client, "Label14", QStringLiteral("Green:"));
    Label15 = MakeLabel(client, "Label15", QStringLiteral("Blue:"));
    RedBackEdit = MakeEdit(client, "RedBackEdit", QStringLiteral("0"));
    GreenBackEdit = MakeEdit(client, "GreenBackEdit", QStringLiteral("0"));
    BlueBackEdit = MakeEdit(client, "BlueBackEdit", QStringLiteral("0"));
    Label16 = MakeLabel(client, "Label16", QStringLiteral("Result:"));
    Shape1 = Make<QFrame>(client, "Shape1");
    BackColorImage = Make<PictureBox>(Shape1, "BackColorImage");

    for (QLineEdit* e : {RedFontEdit, RedBackEdit}) SetFieldColours(e, red, white_);
    for (QLineEdit* e : {GreenFontEdit, GreenBackEdit}) SetFieldColours(e, green, white_);
    for (QLineEdit* e : {BlueFontEdit, BlueBackEdit}) SetFieldColours(e, blue, white_);
    for (QFrame* frame : {FontShape, Shape1}) {
        frame->setFrameShape(QFrame::Box);
        frame->setLineWidth(1);
        frame->setFixedSize(51, 25);
    }
    for (PictureBox* preview : {FontColorImage, BackColorImage}) {
        // The frame is 51 by 25 with a line of 1 pixel, which leaves 49 by 23 inside it, starting
        // at (1, 1).
        preview->setGeometry(1, 1, 49, 23);
        preview->setCursor(Qt::PointingHandCursor);
        preview->setToolTip(QStringLiteral("Click to choose a custom color"));
        preview->setToolTipDuration(kHintMilliseconds);
    }

    Label18 = MakeLabel(client, "Label18", QStringLiteral("Step 3."));
    Label17 = MakeLabel(client, "Label17", QStringLiteral("C&haracter set:"));
    CharSetEdit = MakeEdit(client, "CharSetEdit", defaults.CharSet);
    // The limit also cuts texts set from code, so a longer set coming from a preset or from
    // WriteSettings is shortened.
    CharSetEdit->setMaxLength(conversion::kMaxCharSetLength);
    QFont courier(platform::SubstituteFamily(QStringLiteral("Courier New")));
    courier.setPixelSize(13);
    CharSetEdit->setFont(courier);
    CharSetEdit->setToolTip(QStringLiteral("Start with the darkest characters first. Unicode is supported."));
    CharSetEdit->setToolTipDuration(kHintMilliseconds);
    Label20 = MakeLabel(client, "Label20", QStringLiteral("Height &ratio:"));
    HeightStretchEdit = MakeEdit(client, "HeightStretchEdit", QStringLiteral("1.00"));
    HeightStretchEdit->setToolTip(QStringLiteral("The smaller the number, the wider the image is stretched."));
    HeightStretchEdit->setToolTipDuration(kHintMilliseconds);

    ConvertBtn = MakeButton(client, "ConvertBtn", QStringLiteral("&Convert!"), green);
    ConvertBtn->setDefault(true);
    BatchConvertBtn = MakeButton(client, "BatchConvertBtn", QStringLiteral("Sho&w Batch Converter"), blue);
    ViewTextBtn = MakeButton(client, "ViewTextBtn", QStringLiteral("View Te&xt Wndow"), blue);
    ViewImageBtn = MakeButton(client, "ViewImageBtn", QStringLiteral("View &Image Wndow"), blue);

    // Hidden storage more than a control: ConnectHandlers gives the back colour row the address of
    // this bitmap, so the widget has to live as long as that row is in use.
    RandImage = Make<PictureBox>(client, "RandImage");
    RandImage->setFixedSize(colour::kSwatchWidth, colour::kSwatchHeight);
    RandImage->Picture().GetBitmap() = colour::MakeRandomBrushSwatch();
    RandImage->hide();

    for (QLabel* step : {Label2, Label3, Label18}) {
        step->setFont(WindowFont(19));
        SetTextColour(step, kStepColour);
    }
    // An ampersand in a label's caption acts as a shortcut key only once the label has a buddy to
    // send the focus to. These are the labels with such a caption.
    const std::pair<QLabel*, QWidget*> buddies[] = {{Label4, OutputBox},     {Label6, CharsPerRowEdit},
                                                    {Label22, FontNameBox},  {Label7, FontColorBox},
                                                    {Label17, CharSetEdit},  {Label20, HeightStretchEdit}};
    for (const auto& [label, buddy] : buddies) label->setBuddy(buddy);

    OpenPicDlg.Filter = platform::picture_io::OpenPictureFilter();
}

void TDisplayForm::CreateLayout() {
    QWidget* client = centralWidget();
    // The grid takes over the position of each widget added to it. SourceImage and RandImage are
    // left out on purpose: the first is placed by FitSourcePreview over the frame, the second
    // stays hidden.
    auto* grid = new QGridLayout(client);
    grid->setContentsMargins(12, 8, 12, 12);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(10);

    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Columns: 0 row label, 1 list, 2-7 "Red:" field "Green:" field "Blue:" field, 8 "Result:", 9 preview.
    grid->addWidget(Label2, 0, 0, 1, 8);
    grid->addWidget(Label1, 1, 0, right);
    grid->addWidget(SourceEdit, 1, 1, 1, 5);
    grid->addWidget(BrowseSourceBtn, 1, 6, 1, 2);
    // Spans rows 0 to 3 in the last two columns, which is why the widgets of those rows end at
    // column 7.
    grid->addWidget(ImageBevel, 0, 8, 4, 2, Qt::AlignRight | Qt::AlignTop);

    grid->addWidget(Label3, 2, 0, 1, 8);
    grid->addWidget(Label4, 3, 0, right);
    grid->addWidget(OutputBox, 3, 1);
    grid->addWidget(Label6, 3, 2, 1, 4, right);
    grid->addWidget(CharsPerRowEdit, 3, 6, 1, 2);

    grid->addWidget(Label22, 4, 0, right);
    grid->addWidget(FontNameBox, 4, 1);
    // A row of its own across columns 2 to 9, so the widths of the style lists do not follow the
    // narrow colour columns beneath.
    auto* styles = new QHBoxLayout;
    styles->setSpacing(6);
    styles->addWidget(Label21);
    styles->addWidget(FontStyleBox, 1);
    styles->addSpacing(4);
    styles->addWidget(Label23);
    styles->addWidget(FontStyle2Box, 1);
    styles->addSpacing(4);
    styles->addWidget(Label5);
    styles->addWidget(FontSizeEdit);
    grid->addLayout(styles, 4, 2, 1, 8);

    // Both colour rows go through this one function, so their columns stay lined up.
    const auto colourRow = [&](int row, QLabel* label, QComboBox* list, QLabel* r, QLineEdit* re, QLabel* g,
                               QLineEdit* ge, QLabel* b, QLineEdit* be, QLabel* result, QFrame* shape) {
        grid->addWidget(label, row, 0, right);
        grid->addWidget(list, row, 1);
        grid->addWidget(r, row, 2, right);
        grid->addWidget(re, row, 3);
        grid->addWidget(g, row, 4, right);
        grid->addWidget(ge, row, 5);
        grid->addWidget(b, row, 6, right);
        grid->addWidget(be, row, 7);
        grid->addWidget(result, row, 8, right);
        grid->addWidget(shape, row, 9);
    };
    colourRow(5, Label7, FontColorBox, Label8, RedFontEdit, Label9, GreenFontEdit, Label10, BlueFontEdit, Label11,
              FontShape);
    colourRow(6, Label12, BackColorBox, Label13, RedBackEdit, Label14, GreenBackEdit, Label15, BlueBackEdit,
              Label16, Shape1);

    grid->addWidget(Label18, 7, 0, 1, 8);
    grid->addWidget(Label17, 8, 0, right);
    grid->addWidget(CharSetEdit, 8, 1, 1, 3);
    grid->addWidget(Label20, 8, 4, 1, 2, right);
    grid->addWidget(HeightStretchEdit, 8, 6, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(BatchConvertBtn);
    buttons->addWidget(ViewTextBtn);
    buttons->addWidget(ViewImageBtn);
    grid->addLayout(buttons, 9, 0, 1, 8);
    ConvertBtn->setMinimumHeight(48);
    // Spans rows 8 and 9, so it stands beside both the character set row and the button row.
    grid->addWidget(ConvertBtn, 8, 8, 2, 2);

    for (QLineEdit* e : {CharsPerRowEdit, FontSizeEdit, RedFontEdit, GreenFontEdit, BlueFontEdit, RedBackEdit,
                         GreenBackEdit, BlueBackEdit, HeightStretchEdit})
        e->setMinimumWidth(44);
    grid->setColumnStretch(1, 1);
    // Row 10 holds nothing; it takes the height left over, so the rows above it are not pulled
    // apart.
    grid->setRowStretch(10, 1);
    // A little air above steps 2 and 3.
    grid->setRowMinimumHeight(2, Label3->sizeHint().height() + 12);
    grid->setRowMinimumHeight(7, Label18->sizeHint().height() + 12);
    // With the caption at the bottom of its cell, the 12 extra pixels of the row end up above it.
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    Label18->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
}

void TDisplayForm::CreateMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    Exit1 = file->addAction(QStringLiteral("E&xit"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("View1"));
    MnuBatchConverter = view->addAction(QStringLiteral("&Batch Converter"));
    MnuBatchConverter->setObjectName(QStringLiteral("MnuBatchConverter"));
    MnuTextWindow = view->addAction(QStringLiteral("Te&xt Window"));
    MnuTextWindow->setObjectName(QStringLiteral("MnuTextWindow"));
    MnuImageWindow = view->addAction(QStringLiteral("&Image Window"));
    MnuImageWindow->setObjectName(QStringLiteral("MnuImageWindow"));
    view->addSeparator();
    MnuLivePreview = view->addAction(QStringLiteral("&Live Preview"));
    MnuLivePreview->setObjectName(QStringLiteral("MnuLivePreview"));
    MnuLivePreview->setCheckable(true);
    MnuAdjustPicture = view->addAction(QStringLiteral("&Adjust Picture..."));
    MnuAdjustPicture->setObjectName(QStringLiteral("MnuAdjustPicture"));
    // Created with the window and not when first opened, because ReadSettings reads its controls
    // for each conversion even if the user never shows it.
    AdjustPicture = new TAdjustPictureForm(this);
    LivePreviewLabel = new QLabel(menuBar());
    LivePreviewLabel->setObjectName(QStringLiteral("LivePreviewLabel"));
    LivePreviewLabel->setContentsMargins(0, 0, 8, 0);
    LivePreviewLabel->hide();
    menuBar()->setCornerWidget(LivePreviewLabel, Qt::TopRightCorner);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    About1 = help->addAction(QStringLiteral("&About"));
    About1->setObjectName(QStringLiteral("About1"));

    // The client area has a fixed size that every control fits; the menu bar comes on top.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    centralWidget()->setFixedSize(kClientWidth, kClientHeight);
    // The menus must be filled by now, since the height of the bar is added to the client area: a
    // bar of 22 pixels gives a window content of 694 by 403.
    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    setWindowOpacity(243.0 / 255.0);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    // Lay the controls out now, so the preview frame has its place before the first load.
    layout()->activate();
    // The window's own layout is activated first, since it places the central widget in which this
    // grid arranges its controls.
    centralWidget()->layout()->activate();
}

void TDisplayForm::SetTabOrder() {
    const QWidget* order[] = {SourceEdit,    BrowseSourceBtn, OutputBox,     CharsPerRowEdit,  FontNameBox,
                              FontStyleBox,  FontStyle2Box,   FontSizeEdit,  FontColorBox,     RedFontEdit,
                              GreenFontEdit, BlueFontEdit,    BackColorBox,  RedBackEdit,      GreenBackEdit,
                              BlueBackEdit,  CharSetEdit,     HeightStretchEdit, ConvertBtn,   BatchConvertBtn,
                              ViewTextBtn,   ViewImageBtn};
    // Each call puts the second widget right after the first, so the pairs have to be linked from
    // front to back. 22 widgets take 21 calls, and the i + 1 in the condition keeps the last pair
    // inside the array.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(const_cast<QWidget*>(order[i]), const_cast<QWidget*>(order[i + 1]));
}

void TDisplayForm::ConnectHandlers() {
    // The number fields and colour rows are made before any signal is connected, because the
    // handlers and FocusMoved use these pointers without testing them.
    charsPerRow_ = std::make_unique<NumberField>(CharsPerRowEdit, LastCharsPerRow, conversion::kLettersPerRowRange);
    fontSize_ = std::make_unique<NumberField>(FontSizeEdit, LastFontSize, conversion::kFontSizeRange);
    heightStretch_ = std::make_unique<NumberField>(HeightStretchEdit, LastHeightStretch, conversion::kHeightRatioRange);
    // A function and not a reference to the bitmap, so each call asks SourceImage for the picture
    // it holds then; textOutput likewise reads the output list at the time of the call.
    const auto sourcePicture = [this]() -> const platform::Bitmap& { return SourceImage->GetBitmap(); };
    const auto textOutput = [this] { return OutputShown() == conversion::OutputKind::Text; };
    // The two rows share the random generator, the dialogs and the custom colours of the colour
    // dialog. They differ in kind, controls and custom colour, and the back row alone gets the
    // brush swatch.
    fontRow_ = std::make_unique<colour::ColorRow>(
        colour::RowKind::Font,
        colour::RowControls{FontColorBox, RedFontEdit, GreenFontEdit, BlueFontEdit, &FontColorImage->Picture(),
                            FontColorImage},
        CustomFontColor,
        colour::RowContext{&ColorRandom, &dialogs_, &ColorDlgCustomColors, textOutput, sourcePicture, nullptr});
    backRow_ = std::make_unique<colour::ColorRow>(
        colour::RowKind::Back,
        colour::RowControls{BackColorBox, RedBackEdit, GreenBackEdit, BlueBackEdit, &BackColorImage->Picture(),
                            BackColorImage},
        CustomBackColor,
        colour::RowContext{&ColorRandom, &dialogs_, &ColorDlgCustomColors, textOutput, sourcePicture,
                           &RandImage->GetBitmap()});

    connect(BrowseSourceBtn, &QPushButton::clicked, this, [this] { BrowseSourceBtnClick(); });
    connect(ConvertBtn, &QPushButton::clicked, this, [this] { ConvertBtnClick(); });
    connect(ViewTextBtn, &QPushButton::clicked, this, [this] { ViewTextBtnClick(); });
    connect(ViewImageBtn, &QPushButton::clicked, this, [this] { ViewImageBtnClick(); });
    connect(BatchConvertBtn, &QPushButton::clicked, this, [this] { BatchConvertBtnClick(); });
    connect(MnuTextWindow, &QAction::triggered, this, [this] { ViewTextBtnClick(); });
    connect(MnuImageWindow, &QAction::triggered, this, [this] { ViewImageBtnClick(); });
    connect(MnuBatchConverter, &QAction::triggered, this, [this] { BatchConvertBtnClick(); });
    connect(MnuAdjustPicture, &QAction::triggered, this, [this] { AdjustPictureClick(); });
    connect(AdjustPicture, &TAdjustPictureForm::PresetChosen, this, [this](const QString& set) { PresetChosen(set); });
    connect(AdjustPicture, &TAdjustPictureForm::OrderByInkClicked, this, [this] { OrderByInkClick(); });
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
    connect(About1, &QAction::triggered, this, [this] { About1Click(); });
    connect(MnuLivePreview, &QAction::toggled, this, [this](bool on) { MnuLivePreviewClick(on); });

    // Lists run their change handling when the user picks an entry, never when code selects one.
    connect(OutputBox, &QComboBox::activated, this, [this] { OutputBoxChange(); });
    connect(FontColorBox, &QComboBox::activated, this, [this] { FontColorBoxChange(); });
    connect(BackColorBox, &QComboBox::activated, this, [this] { BackColorBoxChange(); });

    connect(CharsPerRowEdit, &QLineEdit::textChanged, this, [this] { CharsPerRowEditChange(); });
    connect(FontSizeEdit, &QLineEdit::textChanged, this, [this] { FontSizeEditChange(); });
    connect(HeightStretchEdit, &QLineEdit::textChanged, this, [this] { HeightStretchEditChange(); });
    for (QLineEdit* field : {RedFontEdit, GreenFontEdit, BlueFontEdit, RedBackEdit, GreenBackEdit, BlueBackEdit}) {
        // textChanged is also raised when code sets the text. RowOf needs no null test here, as
        // these six fields are the ones handed to the two rows above.
        connect(field, &QLineEdit::textChanged, this, [this, field] { RowOf(field)->FieldChange(field); });
        field->installEventFilter(this);
    }
    // This signal covers the whole application, so it also arrives for other windows; FocusMoved
    // sorts those out.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusMoved(now); });

    connect(FontColorImage, &PictureBox::Clicked, this, [this] { FontColorImageClick(); });
    connect(BackColorImage, &PictureBox::Clicked, this, [this] { BackColorImageClick(); });

    centralWidget()->installEventFilter(this);
    ConnectLivePreview();
}

void TDisplayForm::FindFolders(const SystemFolders& folders) {
    // The documents folder has to be known before the current folder is chosen, because a program
    // on a network share falls back on it.
    DocumentsDir = WithSeparator(folders.Documents);
    PicturesDir = WithSeparator(folders.Pictures);
    TempDir = TempFolder(folders.Temp);

    // A program on a network share works in the documents folder. A failure to
    // change the folder is ignored.
    QDir::setCurrent(IsNetworkPath(ProgramDir) ? DocumentsDir : ProgramDir);

    // When the marker file exists, the folders in use are shown. The current folder is read back
    // from the system, so a change that failed can be seen there.
    if (!folders.MarkerFile.isEmpty() && QFileInfo::exists(folders.MarkerFile))
        dialogs_.Message(platform::MessageKind::Plain,
                         FolderReport(ProgramDir, DocumentsDir, PicturesDir, TempDir, QDir::currentPath()),
                         platform::Buttons::Ok);
}

// Gives null for anything that is not a line edit and for line edits outside the two rows, such as
// the size field, so callers can use the result as the test itself.
colour::ColorRow* TDisplayForm::RowOf(const QObject* field) {
    const auto* edit = qobject_cast<const QLineEdit*>(field);
    if (edit == nullptr) return nullptr;
    if (fontRow_->Owns(edit)) return fontRow_.get();
    if (backRow_->Owns(edit)) return backRow_.get();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Window events

bool TDisplayForm::eventFilter(QObject* watched, QEvent* event) {
    // Several paints can arrive before the queued call runs, each adding another; FormPaint tests
    // firstPaint_ again, so just one of them does the work. Returning false lets the paint go
    // ahead.
    if (watched == centralWidget()) {
        // The first paint acts once the window is on the screen, after the paint itself.
        if (event->type() == QEvent::Paint && firstPaint_)
            QMetaObject::invokeMethod(this, [this] { FormPaint(); }, Qt::QueuedConnection);
        return false;
    }
    // The colour row sees the key before the field does, and its result decides whether the field
    // still gets it.
    if (event->type() == QEvent::KeyPress) {
        if (colour::ColorRow* row = RowOf(watched))
            return row->FieldKeyDown(static_cast<QLineEdit*>(watched), static_cast<QKeyEvent*>(event)->key());
    }
    return QMainWindow::eventFilter(watched, event);
}

void TDisplayForm::FocusMoved(QWidget* now) {
    // A field is left when another control of this window takes the focus.
    // Focus that goes to another window, a menu, a list's pop-up or the menu
    // bar (Alt) comes back to the same field: the user has not left it yet.
    if (now == nullptr || now->window() != this || qobject_cast<QMenuBar*>(now) != nullptr) return;
    // editing_ moves on before an exit handler runs, so a focus change caused by the handler
    // itself does not find the old field still marked as being edited.
    QLineEdit* const left = editing_;
    // IsCheckedField holds for line edits only, which makes the cast valid.
    editing_ = IsCheckedField(now) ? static_cast<QLineEdit*>(now) : nullptr;
    // Equality means the focus came back. Typing in CharsPerRowEdit, switching to another window
    // and returning does nothing; clicking OutputBox afterwards runs CharsPerRowEditExit once.
    if (left == nullptr || left == now) return;
    if (left == CharsPerRowEdit) CharsPerRowEditExit();
    else if (left == FontSizeEdit) FontSizeEditExit();
    else if (left == HeightStretchEdit) HeightStretchEditExit();
    else if (colour::ColorRow* row = RowOf(left)) row->FieldExit(left);
}

// Covers the three number fields and the six colour fields. SourceEdit and CharSetEdit have no
// check on leaving and so do not count.
bool TDisplayForm::IsCheckedField(const QWidget* w) const {
    return w == CharsPerRowEdit || w == FontSizeEdit || w == HeightStretchEdit ||
           (qobject_cast<const QLineEdit*>(w) != nullptr &&
            (fontRow_->Owns(static_cast<const QLineEdit*>(w)) || backRow_->Owns(static_cast<const QLineEdit*>(w))));
}

void TDisplayForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimized window is
    // restored. Skipping it keeps FormShow from putting the dialog folders back to the documents
    // folder each time.
    if (!event->spontaneous()) FormShow();
}

void TDisplayForm::closeEvent(QCloseEvent* event) {
    Exit1Click();  // closing from the title bar is File > Exit
    event->accept();
}

// Unlike QDialog, a main window does not press its default button on Enter by itself. The keypad
// modifier is masked out so that both Enter keys count, while Shift or Ctrl with Enter goes to the
// base class. With Convert disabled the key is used up without effect.
void TDisplayForm::keyPressEvent(QKeyEvent* event) {
    // Convert is the window's default button: Enter in a field or a list runs it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (ConvertBtn->isEnabled()) ConvertBtn->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TDisplayForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!platform::FirstLocalFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TDisplayForm::dragMoveEvent(QDragMoveEvent* event) {
    if (!platform::FirstLocalFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TDisplayForm::dropEvent(QDropEvent* event) {
    if (platform::FirstLocalFile(event->mimeData()).isEmpty()) return;
    event->acceptProposedAction();
    WMDropFiles(event->mimeData()->urls());
}

// ---------------------------------------------------------------------------
// Show, first paint, exit, About

void TDisplayForm::FormShow() {
    OpenPicDlg.InitialDir = DocumentsDir;
    // The callbacks in companions_ are optional, and each is tested before it is called.
    if (companions_.SetTextDialogFolder) companions_.SetTextDialogFolder(DocumentsDir);
}

void TDisplayForm::FormPaint() {
    if (!firstPaint_) return;
    // Cleared before processEvents, which may deliver another queued FormPaint; with the flag
    // still set that one would load everything a second time.
    firstPaint_ = false;
    // The window is fully drawn before anything is loaded.
    QCoreApplication::processEvents();

    if (!SourceImagePath.isEmpty() && QFileInfo(SourceImagePath).isFile()) {
        // The flag makes BrowseSourceBtnClick skip the file dialog and use SourceImagePath as it
        // stands. It is put back straight after, so that the button asks again.
        LoadWithoutDialog = true;
        BrowseSourceBtnClick();
        LoadWithoutDialog = false;
    }
    const QString textFile = companions_.TextFileToOpen ? companions_.TextFileToOpen() : QString();
    if (!textFile.isEmpty() && QFileInfo(textFile).isFile()) {
        // The text window is shown first and then given the file.
        ViewTextBtnClick();
        if (companions_.LoadText) companions_.LoadText(textFile);
    }
    const QString folder = companions_.BatchSourceFolder ? companions_.BatchSourceFolder() : QString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) BatchConvertBtnClick();
}

void TDisplayForm::Exit1Click() {
    // Ending the program can close this window, whose closeEvent calls this method again; the flag
    // makes that second call do nothing.
    if (exiting_) return;
    exiting_ = true;
    try {
        Converter.ReleaseAll();
    } catch (...) {
        // Nothing stops the program from ending.
    }
    // quit_ stands in for ending the application when it is set.
    if (quit_) quit_();
    else QCoreApplication::quit();
}

void TDisplayForm::About1Click() {
    // exec runs an event loop of its own, so About can be asked for again while a box is open; a
    // pointer that is not null marks that and turns the request away.
    if (aboutBox_ != nullptr || !companions_.MakeAboutBox) return;
    std::unique_ptr<QDialog> box = companions_.MakeAboutBox(this);
    if (!box) return;
    // The unique_ptr owns the box and aboutBox_ merely points at it, so it has to be cleared once
    // exec returns, before the box is destroyed at the end of the method.
    aboutBox_ = box.get();
    box->exec();
    aboutBox_ = nullptr;
}

// ---------------------------------------------------------------------------
// The source picture

void TDisplayForm::BrowseSourceBtnClick() {
    // The dialog opens at the folder of a picture, with its name.
    const auto startAt = [this](const QString& picture) {
        OpenPicDlg.FileName = picture;
        platform::UseFolderOfFileName(OpenPicDlg);
    };
    if (QFileInfo(SourceEdit->text()).isFile()) startAt(SourceEdit->text());
    if (!LoadWithoutDialog) {
        const std::optional<platform::FileDialogResult> chosen = dialogs_.OpenFile(OpenPicDlg);
        if (!chosen) return;
        SourceImagePath = chosen->FileName;
        OpenPicDlg.FilterIndex = chosen->FilterIndex;
    }
    if (SourceImagePath.isEmpty()) return;
    startAt(SourceImagePath);

    ConvertBtn->setEnabled(false);
    std::uint32_t r = conversion::kDecoderFailed;
    try {
        conversion::PictureFrames frames;
        sourceAnimated_ = false;
        r = frames.Load(SourceImage->Picture(), SourceImagePath, true, dialogs_);
        sourceAnimated_ = r == conversion::kLoaded && frames.More();
    } catch (const platform::Error& e) {
        // A picture the platform cannot hold (too large for memory) fails like a damaged one.
        SourceImage->Picture().Clear();
        dialogs_.ShowException(e);
    }
    if (r != conversion::kLoaded) SourceImagePath = SourceEdit->text();  // back to the picture that did load
    SourceEdit->setText(SourceImagePath);
    FitSourcePreview();
    SourceImage->Changed();
    if (r != conversion::kLoaded) return;

    LblDragPictureHere->hide();
    ConvertBtn->setEnabled(true);
    SourceImage->show();
    SourceImage->raise();
    if (companions_.SetPictureSaveFolder) companions_.SetPictureSaveFolder(QFileInfo(SourceImagePath).absolutePath());
    FontColorBoxChange();
    BackColorBoxChange();
    InitializeConverter();
    pictureChosen_ = true;
    LivePreviewChange();
}

void TDisplayForm::WMDropFiles(const QList<QUrl>& files) {
    const QString path = platform::FirstLocalFile(files);
    if (path.isEmpty()) return;
    // A drop usually starts in another program that has the focus, so this window is brought to
    // the front before it loads or shows a message.
    raise();
    activateWindow();
    SourceImagePath = path;
    if (QFileInfo(path).isFile()) {
        LoadWithoutDialog = true;
        BrowseSourceBtnClick();
        LoadWithoutDialog = false;
    }
}

void TDisplayForm::FitSourcePreview() {
    const platform::Bitmap& b = SourceImage->GetBitmap();
    // The frame and the preview are children of the same widget, so the frame's geometry can be
    // used without converting coordinates.
    SourceImage->setGeometry(FitPreview(ImageBevel->geometry(), QSize(b.Width(), b.Height())));
}

bool TDisplayForm::InitializeConverter() {
    try {
        // Only the fields the preparation reads: a font field the user is still
        // typing in does not stop a picture from loading.
        conversion::ConversionSettings settings;
        // Throws platform::Error when the height ratio or the letters per row hold no number; the
        // handler below then switches Convert off without a message.
        ReadGridSettings(settings);
        const std::uint32_t e =
            conversion::PrepareEngine(Converter, settings, conversion::CaptureBitmap(SourceImage->GetBitmap()));
        if (e != 0) {
            // Two kinds of failure are kept apart: an error code from the preparation is put into
            // words here, an exception is not.
            dialogs_.ShowError(conversion::ConversionFailureText(conversion::FailureSpeaker::InitializeConverter,
                                                                 conversion::ConversionStep::Capture,
                                                                 settings.Output, e));
            platform::SetScreenCursor(platform::ScreenCursor::Normal);
            return false;
        }
        // ColorRandom is unseeded until the first success, and each later one seeds it afresh from
        // the clock.
        ColorRandom.SeedFromClock();
        return true;
    } catch (const platform::Error&) {
        ConvertBtn->setEnabled(false);
        return false;
    }
}

// ---------------------------------------------------------------------------
// Convert

void TDisplayForm::ConvertBtnClick() {
    const platform::ScopedScreenCursor busy(platform::ScreenCursor::Busy);
    // A preview on its way would replace this result; the random colours this
    // conversion writes into the fields start none.
    if (livePreview_) livePreview_->Cancel();
    previewPause_->stop();
    const QScopedValueRollback<bool> converting(converting_, true);
    try {
        conversion::ConversionSettings settings = ReadSettings();
        // Random colours become fixed ones in the fields before they are used,
        // so each conversion's colours stay visible there afterwards.
        conversion::RandomColourHooks random;
        random.DrawFontColour = [this](conversion::ColourSetting& font) {
            fontRow_->DrawRandomComponents();
            FontColorBoxChange();
            font = ReadFontColour();
        };
        random.DrawBackColour = [this](conversion::ColourSetting& back) {
            backRow_->DrawRandomComponents();
            BackColorBoxChange();
            back = ReadBackColour();
        };
        const engine::QOR_RANDOM_CLASS::Snapshot startedFrom = Converter.Random.Save();
        const conversion::ConversionOutcome outcome = conversion::RunConversion(
            Converter, settings, conversion::CaptureBitmap(SourceImage->GetBitmap()), random);
        if (!outcome.Ok()) {
            dialogs_.ShowError(conversion::ConversionFailureText(conversion::FailureSpeaker::ConvertCommand,
                                                                 outcome.FailedAt, settings.Output, outcome.Error));
            return;
        }
        if (settings.Output == conversion::OutputKind::Text) {
            ShowTextResult(settings, Converter.TextString());
        } else if (ShowPictureResult() && sourceAnimated_ && companions_.ShowPictureAnimation) {
            // The random colours drawn into the fields are the settings' now.
            companions_.ShowPictureAnimation(SourceImagePath, settings, startedFrom);
        }
    } catch (const platform::Error& e) {
        // A field that holds no number, or a picture too large to create.
        dialogs_.ShowException(e);
    }
}

void TDisplayForm::ShowTextResult(const conversion::ConversionSettings& settings, const QString& text,
                                  bool takeFocus) {
    // The text window's own font, with our settings over it: with "Current
    // Font & Style" it keeps its name, styles and size.
    if (!companions_.ShowTextResult) return;
    platform::Font font = companions_.TextFont ? companions_.TextFont() : platform::Font();
    conversion::ApplyFontSettings(settings, font);
    companions_.ShowTextResult(font, settings.BackColour.Packed(), text, takeFocus);
}

bool TDisplayForm::ShowPictureResult() {
    if (!companions_.ShowPictureResult) return false;
    try {
        companions_.ShowPictureResult(*Converter.Picture, true);
        if (companions_.ShowPictureCells)
            companions_.ShowPictureCells(std::move(Converter.Art), QFileInfo(SourceImagePath).fileName());
        return true;
    } catch (const platform::Error& e) {
        dialogs_.ShowException(e);
        dialogs_.ShowError(QStringLiteral("The resulting image is too big for a device dependent bitmap.\n\n"
                                          "Please reduce the letters per row and/or the font size."));
        return false;
    }
}

// ---------------------------------------------------------------------------
// The other windows

void TDisplayForm::ViewTextBtnClick() {
    if (companions_.ShowTextWindow) companions_.ShowTextWindow();
}

void TDisplayForm::ViewImageBtnClick() {
    if (companions_.ShowPictureWindow) companions_.ShowPictureWindow();
}

void TDisplayForm::AdjustPictureClick() {
    // The same dialog is shown each time, so its values last between openings. Raising and
    // activating it matters when it is already open behind another window.
    AdjustPicture->show();
    AdjustPicture->raise();
    AdjustPicture->activateWindow();
}

void TDisplayForm::PresetChosen(const QString& charSet) { CharSetEdit->setText(charSet); }

void TDisplayForm::OrderByInkClick() {
    try {
        // Reads all the settings, so any number field without a number raises the error below, and
        // the character set then stays as it was.
        const engine::InkOrdering ordered = conversion::OrderByInk(Converter, ReadSettings());
        CharSetEdit->setText(ordered.CharSet);
        // The new order is already in the field by now; the message just names the characters
        // concerned.
        if (!ordered.NoGlyph.isEmpty())
            dialogs_.Message(platform::MessageKind::Information,
                             QStringLiteral("The font has no glyph of its own for these characters:\n\n%1")
                                 .arg(ordered.NoGlyph),
                             platform::Buttons::Ok);
    } catch (const platform::Error& e) {
        // A font size or colour field that holds no number.
        dialogs_.ShowException(e);
    }
}

void TDisplayForm::BatchConvertBtnClick() {
    // The window belongs to whoever supplied the callback; this method shows and moves it but does
    // not keep it.
    QWidget* batch = companions_.BatchWindow ? companions_.BatchWindow() : nullptr;
    if (batch == nullptr) return;
    batch->show();
    batch->raise();
    if (batchShownBefore_) return;
    // Set before the screen is looked up, so placing is tried once and later openings leave the
    // window where the user put it.
    batchShownBefore_ = true;
    // The first time, the batch converter goes below the main window, which
    // moves up when there is no room for both.
    const QScreen* screen = this->screen();
    if (screen == nullptr) return;
    const int screenHeight = screen->geometry().height();
    const int batchHeight = batch->frameGeometry().height();
    const QRect me = frameGeometry();
    // 30 pixels are kept free at the bottom. On a screen 1080 high, a window at 300 with height
    // 403 and a batch window of 450 reach 1153, more than 1050. The new top would be 300 - 450 =
    // -150, so it becomes 5.
    if (me.top() + me.height() + batchHeight > screenHeight - 30) {
        const int top = me.top() - batchHeight;
        move(me.left(), top <= 5 ? 5 : top);
    }
    // Read again, because the move above may have changed the top. In the same example 403 + 450 =
    // 853 fits below 1050, and the batch window goes to 5 + 403 = 408. When the two do not fit
    // together, it stays where it opened.
    const QRect moved = frameGeometry();
    if (moved.height() + batchHeight < screenHeight - 30) batch->move(moved.left(), moved.top() + moved.height());
}

// ---------------------------------------------------------------------------
// Number fields

void TDisplayForm::CharsPerRowEditChange() { charsPerRow_->Change(); }
// Change runs on every edit of the text, Exit when FocusMoved finds that the field was left.
void TDisplayForm::FontSizeEditChange() { fontSize_->Change(); }
void TDisplayForm::HeightStretchEditChange() { heightStretch_->Change(); }
void TDisplayForm::CharsPerRowEditExit() { charsPerRow_->Exit(); }
void TDisplayForm::FontSizeEditExit() { fontSize_->Exit(); }
void TDisplayForm::HeightStretchEditExit() { heightStretch_->Exit(); }

void TDisplayForm::ApplyFontSettings(platform::Font& font) {
    // Only the font part is read and the rest keeps its defaults, so an unfinished height ratio or
    // letters per row cannot get in the way here.
    conversion::ConversionSettings settings;
    ReadFontSettings(settings);
    conversion::ApplyFontSettings(settings, font);
}

// ---------------------------------------------------------------------------
// The settings as one value

namespace {

conversion::ColourSetting ReadColour(const QComboBox* list, const QLineEdit* red, const QLineEdit* green,
                                     const QLineEdit* blue) {
    const QString entry = list->currentText();
    // With a random entry and fields holding "12", "" and "x" the result is 12, 0, 0. With a fixed
    // entry the same fields raise platform::Error, since those numbers are what the conversion
    // would use.
    if (colour::IsRandomEntry(entry)) {
        // The conversion draws this row's colour into its fields and reads them
        // then; until that draw a field may hold a text still being typed.
        const auto component = [](const QLineEdit* field) { return platform::TryStrToInt(field->text()).value_or(0); };
        return {entry, component(red), component(green), component(blue)};
    }
    return {entry, platform::StrToInt(red->text()), platform::StrToInt(green->text()),
            platform::StrToInt(blue->text())};
}

}  // namespace

void TDisplayForm::ReadGridSettings(conversion::ConversionSettings& settings) const {
    // The two conversions throw platform::Error on text that is no number and may leave the
    // settings partly filled, so callers catch it and drop the settings.
    settings.HeightRatio = platform::StrToFloat(HeightStretchEdit->text());
    settings.LettersPerRow = platform::StrToInt(CharsPerRowEdit->text());
    settings.CharSet = CharSetEdit->text();
}

void TDisplayForm::ReadFontSettings(conversion::ConversionSettings& settings) const {
    settings.FontName = FontNameBox->currentText();
    settings.Style = FontStyleBox->currentText();
    settings.Style2 = FontStyle2Box->currentText();
    // A font named in the list needs a valid size, and StrToInt throws without one. With the
    // current font a field holding "1x" and a last accepted "12" give 12; if neither is a number,
    // the size already in the settings stays.
    if (settings.FontName != conversion::kCurrentFontAndStyle) {
        settings.FontSize = platform::StrToInt(FontSizeEdit->text());
    } else {
        // The size is not used then, and a size the user is still typing does
        // not stop the conversion: the field's number, else the last accepted one.
        settings.FontSize = platform::TryStrToInt(FontSizeEdit->text())
                                .value_or(platform::TryStrToInt(LastFontSize).value_or(settings.FontSize));
    }
    settings.FontColour = ReadFontColour();
}

conversion::ColourSetting TDisplayForm::ReadFontColour() const {
    return ReadColour(FontColorBox, RedFontEdit, GreenFontEdit, BlueFontEdit);
}

conversion::ColourSetting TDisplayForm::ReadBackColour() const {
    return ReadColour(BackColorBox, RedBackEdit, GreenBackEdit, BlueBackEdit);
}

// The position is compared and not the text, so text output has to remain the first of
// OutputKindItems().
conversion::OutputKind TDisplayForm::OutputShown() const {
    // The first item is "ASCII text"; any other counts as a picture.
    return OutputBox->currentIndex() == 0 ? conversion::OutputKind::Text : conversion::OutputKind::Picture;
}

conversion::ConversionSettings TDisplayForm::ReadSettings() const {
    // Starts from the defaults, so a setting without a control keeps its default value.
    conversion::ConversionSettings settings;
    settings.Output = OutputShown();
    ReadGridSettings(settings);
    ReadFontSettings(settings);
    settings.BackColour = ReadBackColour();
    AdjustPicture->ReadInto(settings);
    return settings;
}

void TDisplayForm::WriteSettings(const conversion::ConversionSettings& settings) {
    // Worked out before the list is changed, since afterwards the old choice is gone.
    const bool outputChanged = OutputShown() != settings.Output;
    colour::SelectExactText(OutputBox, conversion::OutputKindName(settings.Output));

    // The value is shown even outside its range; the second argument tells the field whether it
    // lies inside.
    charsPerRow_->Show(QString::number(settings.LettersPerRow),
                       conversion::kLettersPerRowRange.Holds(settings.LettersPerRow));
    fontSize_->Show(QString::number(settings.FontSize), conversion::kFontSizeRange.Holds(settings.FontSize));
    heightStretch_->Show(platform::FloatToStr(settings.HeightRatio),
                         conversion::kHeightRatioRange.Holds(settings.HeightRatio));
    CharSetEdit->setText(settings.CharSet);
    colour::SelectExactText(FontNameBox, settings.FontName);
    colour::SelectExactText(FontStyleBox, settings.Style);
    colour::SelectExactText(FontStyle2Box, settings.Style2);

    const conversion::ColourSetting &font = settings.FontColour, &back = settings.BackColour;
    fontRow_->Show(font.Choice, font.Red, font.Green, font.Blue);
    backRow_->Show(back.Choice, back.Red, back.Green, back.Blue);
    // This sets the dialog's controls, so it can emit Changed for each value that differs.
    AdjustPicture->ShowValues(settings);
    // Selecting an entry from code runs no handler, so it is called here by hand. It comes last
    // because it replaces colour entries that text output cannot use and must see the ones just
    // shown.
    if (outputChanged) OutputBoxChange();
}

// ---------------------------------------------------------------------------
// Colour controls

void TDisplayForm::OutputBoxChange() {
    const bool text = OutputShown() == conversion::OutputKind::Text;
    if (text) {
        if (FontColorBox->currentText() == colour::kMapToSource) {
            colour::SelectExactText(FontColorBox, QStringLiteral("Black"));
            FontColorBoxChange();
        }
        if (BackColorBox->currentText() == colour::kMapToSource) {
            colour::SelectExactText(BackColorBox, QStringLiteral("White"));
            BackColorBoxChange();
        }
        if (BackColorBox->currentText() == colour::kRandomBrush) {
            colour::SelectExactText(BackColorBox, colour::kRandomCanvas);
            BackColorBoxChange();
        }
        // Two colours are cells' colours, as "Map To Source" is.
        if (FontColorBox->currentText() == colour::kTwoColors) {
            colour::SelectExactText(FontColorBox, QStringLiteral("Black"));
            FontColorBoxChange();
        }
        if (BackColorBox->currentText() == colour::kTwoColors) {
            colour::SelectExactText(BackColorBox, QStringLiteral("White"));
            BackColorBoxChange();
        }
    }
    if (companions_.SetBatchOutputKind) companions_.SetBatchOutputKind(text);
}

void TDisplayForm::FontColorBoxChange() { fontRow_->ListChange(); }
void TDisplayForm::BackColorBoxChange() { backRow_->ListChange(); }
void TDisplayForm::FontColorImageClick() { fontRow_->PreviewClick(); }
void TDisplayForm::BackColorImageClick() { backRow_->PreviewClick(); }

}  // namespace app
