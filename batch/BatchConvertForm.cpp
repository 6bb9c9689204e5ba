// SPDX-License-Identifier: GPL-2.0-or-later
#include "batch/BatchConvertForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

#include "batch/FileList.h"
#include "platform/DroppedFiles.h"
#include "platform/Font.h"
#include "platform/ScreenCursor.h"

namespace batch {

namespace {

// Used for the two folder fields and for the fill of the progress bar.
const QColor kSkyBlue(166, 202, 240);

// The folder a chosen or dropped path stands for, ending with "/": the path
// itself when it is a folder, else the folder part of it; empty when that is
// no existing folder.
QString FolderOf(const QString& path) {
    QString folder = path;
    // Cuts a path back to its last "/": "/a/b/cat.png" becomes "/a/b/". Without a "/" lastIndexOf
    // gives -1, so left(0) leaves an empty string. The remaining part is tested again below,
    // because the folder of a path that does not exist may be missing as well.
    if (!QFileInfo(folder).isDir()) folder = folder.left(folder.lastIndexOf(QLatin1Char('/')) + 1);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return QString();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

// Gives a new widget its name, parent and place and returns it in its own type, so a control can
// be built in one expression. From then on the parent owns it, and the form's plain pointers need
// no delete.
template <typename T>
T* Named(T* widget, const char* name, QWidget* parent, const QRect& geometry) {
    widget->setObjectName(QLatin1String(name));
    widget->setParent(parent);
    widget->setGeometry(geometry);
    return widget;
}

QLabel* MakeLabel(const char* name, const QString& text, QWidget* parent, const QRect& geometry) {
    return Named(new QLabel(text), name, parent, geometry);
}

// Typing is switched off: the text is set by code, after a folder was browsed, dropped or passed
// in.
void SkyBlueField(QLineEdit* field) {
    QPalette p = field->palette();
    p.setColor(QPalette::Base, kSkyBlue);
    p.setColor(QPalette::Text, Qt::white);
    field->setPalette(p);
    field->setReadOnly(true);
    field->setAcceptDrops(false);  // a drop goes to the window, which knows the field
    // Without tracking Qt reports moves only while a button is held, and eventFilter would not
    // learn that the pointer is over the field.
    field->setMouseTracking(true);
}

void BlueText(QPushButton* button) {
    QPalette p = button->palette();
    p.setColor(QPalette::ButtonText, Qt::blue);
    button->setPalette(p);
}

}  // namespace

// Converter and dialogs_ refer to the object that windowDialogs_ owns, so windowDialogs_ must be
// declared before them: members are initialised in the order of their declaration, not of this
// list. Passing this to ForWindow is possible here because the QWidget base is already
// constructed.
TBatchConvertForm::TBatchConvertForm(platform::Dialogs& dialogs, MainWindowLink mainWindow,
                                     picture_window::TJPEGForm& jpegForm, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      windowDialogs_(dialogs.ForWindow(this)),
      Converter(*windowDialogs_),
      dialogs_(*windowDialogs_),
      main_(std::move(mainWindow)),
      jpegForm_(jpegForm),
      run_(dialogs, Converter) {
    setObjectName(QStringLiteral("BatchConvertForm"));
    setWindowTitle(QStringLiteral("Batch Converter"));
    setFixedSize(694, 252);
    setWindowOpacity(243.0 / 255.0);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    QFont font(platform::SubstituteFamily(QStringLiteral("Tahoma")));
    font.setPixelSize(13);
    setFont(font);
    // The form needs tracking of its own, so that moves over its bare background reach
    // mouseMoveEvent and clear the two field flags.
    setMouseTracking(true);
    setAcceptDrops(true);

    CreateControls();
    ConnectHandlers();

    // Directly below the main window.
    if (main_.Window != nullptr) {
        // frameGeometry includes the title bar and borders: a main window whose frame starts at y
        // = 100 and is 500 high puts this one at y = 600.
        const QRect m = main_.Window->frameGeometry();
        move(m.left(), m.top() + m.height());
    }
    // The two parts are joined as they stand, so DocumentsDir has to end with "/".
    OutputEdit->setText(main_.DocumentsDir + QStringLiteral("Glyphorizer/"));
    // CreateControls leaves the format list empty; this call fills it and starts the form in text
    // mode, with the format and pixel format boxes disabled.
    SetOutputKind(true);
    PixelFormatBox->setCurrentIndex(PixelFormatIndex(kDefaultPixelFormat));
    OutputNameBox->setCurrentIndex(0);
}

TBatchConvertForm::~TBatchConvertForm() = default;

void TBatchConvertForm::CreateControls() {
    Label3 = MakeLabel("Label3", QStringLiteral("Text conversion settings from the main window will be used."), this,
                       {10, 6, 674, 20});
    QFont title = font();
    title.setPixelSize(16);
    title.setBold(true);
    Label3->setFont(title);
    QPalette titleColour = Label3->palette();
    titleColour.setColor(QPalette::WindowText, QColor(0, 187, 238));
    Label3->setPalette(titleColour);

    BevelSource = Named(new QFrame, "BevelSource", this, {8, 30, 678, 86});
    BevelOutput = Named(new QFrame, "BevelOutput", this, {8, 122, 678, 88});
    for (QFrame* bevel : {BevelSource, BevelOutput}) bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);

    // The source group.
    Label1 = MakeLabel("Label1", QStringLiteral("Source directory:"), this, {16, 36, 200, 16});
    SourceDirEdit = Named(new QLineEdit(QStringLiteral("Click browse -------------------------> (or drag a "
                                                       "folder/file over me)")),
                          "SourceDirEdit", this, {16, 53, 560, 22});
    SkyBlueField(SourceDirEdit);
    BrowseSourceBtn = Named(new QPushButton(QStringLiteral("&Browse...")), "BrowseSourceBtn", this, {584, 51, 94, 26});
    BlueText(BrowseSourceBtn);
    Label8 = MakeLabel("Label8", QStringLiteral("Extension &masks:"), this, {16, 86, 104, 16});
    CbxMasks = Named(new QComboBox, "CbxMasks", this, {122, 83, 332, 22});
    CbxMasks->setEditable(true);
    CbxMasks->addItems(platform::picture_io::MaskChoices());
    CbxMasks->setMaxVisibleItems(20);
    CbxMasks->setInsertPolicy(QComboBox::NoInsert);
    CbxMasks->lineEdit()->setMaxLength(498);
    CbxMasks->setCurrentIndex(0);
    Label8->setBuddy(CbxMasks);
    SortChkBox = Named(new QCheckBox(QStringLiteral("Sort &input")), "SortChkBox", this, {462, 84, 90, 20});
    IncludeSubChkBox =
        Named(new QCheckBox(QStringLiteral("Inc&lude sub folders")), "IncludeSubChkBox", this, {554, 84, 128, 20});
    SortChkBox->setChecked(true);
    IncludeSubChkBox->setChecked(true);

    // The output group.
    Label2 = MakeLabel("Label2", QStringLiteral("Output directory:"), this, {16, 128, 200, 16});
    OutputEdit = Named(new QLineEdit, "OutputEdit", this, {16, 145, 560, 22});
    SkyBlueField(OutputEdit);
    BrowsOutputBtn = Named(new QPushButton(QStringLiteral("B&rowse...")), "BrowsOutputBtn", this, {584, 143, 94, 26});
    BlueText(BrowsOutputBtn);
    Label4 = MakeLabel("Label4", QStringLiteral("&Format:"), this, {16, 179, 48, 16});
    OutputFormatBox = Named(new QComboBox, "OutputFormatBox", this, {64, 176, 66, 22});
    Label7 = MakeLabel("Label7", QStringLiteral("&Pixel format:"), this, {140, 179, 80, 16});
    PixelFormatBox = Named(new QComboBox, "PixelFormatBox", this, {220, 176, 150, 22});
    PixelFormatBox->addItems(PixelFormatItems());
    Label5 = MakeLabel("Label5", QStringLiteral("&Name:"), this, {380, 179, 40, 16});
    OutputNameBox = Named(new QComboBox, "OutputNameBox", this, {420, 176, 96, 22});
    OutputNameBox->addItems(NamingItems());
    Label6 = MakeLabel("Label6", QStringLiteral("Prefi&x:"), this, {526, 179, 44, 16});
    PrefixEdit = Named(new QLineEdit(kDefaultPrefix), "PrefixEdit", this, {570, 176, 108, 22});
    PrefixEdit->setMaxLength(kMaxPrefixLength);
    Label4->setBuddy(OutputFormatBox);
    Label7->setBuddy(PixelFormatBox);
    Label5->setBuddy(OutputNameBox);
    Label6->setBuddy(PrefixEdit);

    // The bottom row: Convert and Stop share their place.
    StartBtn = Named(new QPushButton(QStringLiteral("&Convert!")), "StartBtn", this, {8, 218, 110, 28});
    StopBtn = Named(new QPushButton(QStringLiteral("Stop")), "StopBtn", this, {8, 218, 110, 28});
    StartBtn->setEnabled(false);
    StopBtn->setEnabled(false);
    StopBtn->hide();
    // One access key: a second "&" (before "when") would underline a letter
    // that does nothing, only the first one being the key.
    OpenFinChkBox = Named(new QCheckBox(QStringLiteral("&Open output folder when finished.")), "OpenFinChkBox", this,
                          {130, 222, 260, 20});
    OpenFinChkBox->setChecked(true);
    ProgressBevel = Named(new QFrame, "ProgressBevel", this, {461, 220, 225, 26});
    ProgressBevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ProgressShape = Named(new QFrame, "ProgressShape", this, {462, 221, 0, 24});
    ProgressShape->setAutoFillBackground(true);
    QPalette bar = ProgressShape->palette();
    bar.setColor(QPalette::Window, kSkyBlue);
    ProgressShape->setPalette(bar);
    StatusLbl = MakeLabel("StatusLbl", QStringLiteral("Status:"), this, {466, 225, 216, 16});
    QFont small = font();
    small.setPixelSize(11);
    StatusLbl->setFont(small);
    SetStatusColor(StatusColor);
    for (QWidget* w : {static_cast<QWidget*>(ProgressBevel), static_cast<QWidget*>(ProgressShape),
                       static_cast<QWidget*>(StatusLbl)})
        w->hide();

    setTabOrder(BrowseSourceBtn, CbxMasks);
    setTabOrder(CbxMasks, SortChkBox);
    setTabOrder(SortChkBox, IncludeSubChkBox);
    setTabOrder(IncludeSubChkBox, BrowsOutputBtn);
    setTabOrder(BrowsOutputBtn, OutputFormatBox);
    setTabOrder(OutputFormatBox, PixelFormatBox);
    setTabOrder(PixelFormatBox, OutputNameBox);
    setTabOrder(OutputNameBox, PrefixEdit);
    setTabOrder(PrefixEdit, StartBtn);
    setTabOrder(StartBtn, OpenFinChkBox);
}

void TBatchConvertForm::ConnectHandlers() {
    connect(BrowseSourceBtn, &QPushButton::clicked, this, [this] { BrowseSourceBtnClick(); });
    connect(BrowsOutputBtn, &QPushButton::clicked, this, [this] { BrowsOutputBtnClick(); });
    connect(StartBtn, &QPushButton::clicked, this, [this] { StartBtnClick(); });
    connect(StopBtn, &QPushButton::clicked, this, [this] { StopBtnClick(); });
    // Moves over the fields are delivered to the fields and not to the form, which therefore
    // watches them through eventFilter.
    SourceDirEdit->installEventFilter(this);
    OutputEdit->installEventFilter(this);
}

// ---------------------------------------------------------------------------
// The main window's output kind and the command line's folder

void TBatchConvertForm::SetOutputKind(bool textOutput) {
    OutputFormatBox->clear();
    OutputFormatBox->addItems(textOutput ? TextFormats : ImageFormats);
    OutputFormatBox->setCurrentIndex(0);
    OutputFormatBox->setEnabled(!textOutput);
    PixelFormatBox->setEnabled(!textOutput);
}

// The folder is taken without a check. StartUp passes an existing one that ends in a single "/".
void TBatchConvertForm::SetSourceFolder(const QString& folder) {
    SourceDirEdit->setText(folder);
    StartBtn->setEnabled(true);
}

QString TBatchConvertForm::SourceFolder() const { return SourceDirEdit->text(); }

// ---------------------------------------------------------------------------
// Where the pointer is, and dropped files

void TBatchConvertForm::FormMouseMove() { OverSourceEdit = OverOutputEdit = false; }

// The two flags are set as a pair, so at most one is true. WMDropFiles reads them to find the
// field a drop is meant for.
void TBatchConvertForm::SourceDirEditMouseMove() {
    OverSourceEdit = true;
    OverOutputEdit = false;
}

void TBatchConvertForm::OutputEditMouseMove() {
    OverSourceEdit = false;
    OverOutputEdit = true;
}

void TBatchConvertForm::TrackPointer(const QPoint& pos) {
    // childAt returns the innermost child, which can be a part inside a line edit; that is why the
    // fields are also tested as ancestors.
    QWidget* under = childAt(pos);
    if (under == nullptr) FormMouseMove();
    else if (under == SourceDirEdit || SourceDirEdit->isAncestorOf(under)) SourceDirEditMouseMove();
    else if (under == OutputEdit || OutputEdit->isAncestorOf(under)) OutputEditMouseMove();
    // Other controls leave both as they are.
}

// Only notes where the pointer is. The event is passed on, so the field still handles it.
bool TBatchConvertForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        if (watched == SourceDirEdit) SourceDirEditMouseMove();
        else if (watched == OutputEdit) OutputEditMouseMove();
    }
    return QWidget::eventFilter(watched, event);
}

void TBatchConvertForm::mouseMoveEvent(QMouseEvent* event) {
    TrackPointer(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

// While a run goes on nothing is dropped: the source and output folders stay
// those the run started with.
void TBatchConvertForm::dragEnterEvent(QDragEnterEvent* event) {
    // Leaving the enter event unaccepted refuses the whole drag: Qt then sends this window no move
    // or drop for it. Content without a local file is turned away here.
    if (running_ || platform::FirstLocalFile(event->mimeData()).isEmpty()) return;
    TrackPointer(event->position().toPoint());
    event->acceptProposedAction();
}

void TBatchConvertForm::dragMoveEvent(QDragMoveEvent* event) {
    // The drag handlers each test running_ for themselves, so a drag accepted before a run began
    // can no longer change the folders.
    if (running_) return;
    // Ordinary mouse moves are not sent during a drag, so the field flags are kept up to date from
    // the drag's own position.
    TrackPointer(event->position().toPoint());
    event->acceptProposedAction();
}

void TBatchConvertForm::dropEvent(QDropEvent* event) {
    if (running_) return;
    const QString path = platform::FirstLocalFile(event->mimeData());
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    WMDropFiles(path);
}

void TBatchConvertForm::WMDropFiles(const QString& path) {
    // Done before the path is examined, so the window comes forward even when the drop changes
    // nothing.
    raise();
    activateWindow();
    const QString folder = FolderOf(path);
    if (folder.isEmpty()) return;
    // Goes by the flags of the last tracked position. Over another control they keep their value,
    // so the drop still goes to the field crossed last; over the bare background both are false
    // and no field changes. A file stands for its folder: "/p/cat.png" over the source field sets
    // "/p/". Only the source folder enables Convert.
    if (OverSourceEdit) {
        SourceDirEdit->setText(folder);
        StartBtn->setEnabled(true);
    } else if (OverOutputEdit) {
        OutputEdit->setText(folder);
    }
}

// ---------------------------------------------------------------------------
// Folder browsers

bool TBatchConvertForm::BrowseFolder(QLineEdit* field) {
    // Opens at the field's folder if that exists, else at DocumentsDir. The function returns true
    // only when the field received a folder; cancelling leaves its text alone.
    const QString start = QFileInfo(field->text()).isDir() ? field->text() : main_.DocumentsDir;
    const std::optional<QString> chosen = dialogs_.SelectFolder(QStringLiteral("Select a folder:"), start);
    if (!chosen) return false;
    // Adds the closing "/" that SelectFolder does not promise, and gives an empty string if the
    // folder is not there.
    const QString folder = FolderOf(*chosen);
    if (folder.isEmpty()) return false;
    field->setText(folder);
    return true;
}

void TBatchConvertForm::BrowseSourceBtnClick() {
    // After a cancelled dialog the button keeps its state, so a folder chosen earlier still
    // counts.
    if (BrowseFolder(SourceDirEdit)) StartBtn->setEnabled(true);
}

void TBatchConvertForm::BrowsOutputBtnClick() { BrowseFolder(OutputEdit); }

// ---------------------------------------------------------------------------
// Running and idle

void TBatchConvertForm::LockControls() {
    StopBtn->setEnabled(true);
    StopBtn->show();
    StartBtn->hide();
    StartBtn->setEnabled(false);
    // These are locked so that the settings they hold cannot be altered by hand during a run.
    // UnlockControls has to bring them back.
    for (QWidget* w : {static_cast<QWidget*>(BrowseSourceBtn), static_cast<QWidget*>(SortChkBox),
                       static_cast<QWidget*>(BrowsOutputBtn), static_cast<QWidget*>(OutputFormatBox),
                       static_cast<QWidget*>(PixelFormatBox), static_cast<QWidget*>(OutputNameBox),
                       static_cast<QWidget*>(PrefixEdit)})
        w->setEnabled(false);
    if (main_.Window != nullptr) main_.Window->setEnabled(false);
    StatusLbl->show();
    ProgressBevel->show();
    // Back to zero width, or the bar of the previous run would show until the first progress
    // report.
    ProgressShape->resize(0, ProgressShape->height());
    ProgressShape->show();
    // The wait cursor stays until UnlockControls sets the normal one, so a run must reach that
    // call however it ends.
    platform::SetScreenCursor(platform::ScreenCursor::Wait);
}

void TBatchConvertForm::UnlockControls() {
    StopBtn->setEnabled(false);
    StopBtn->hide();
    StartBtn->show();
    StartBtn->setEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(BrowseSourceBtn), static_cast<QWidget*>(SortChkBox),
                       static_cast<QWidget*>(BrowsOutputBtn), static_cast<QWidget*>(OutputFormatBox),
                       static_cast<QWidget*>(OutputNameBox), static_cast<QWidget*>(PrefixEdit)})
        w->setEnabled(true);
    const std::optional<output::Format> format = output::FormatNamed(OutputFormatBox->currentText());
    PixelFormatBox->setEnabled(!format || output::KindOf(*format) != output::Kind::Text);
    if (main_.Window != nullptr) main_.Window->setEnabled(true);
    StatusLbl->hide();
    ProgressBevel->hide();
    ProgressShape->hide();
    platform::SetScreenCursor(platform::ScreenCursor::Normal);
}

void TBatchConvertForm::StopBtnClick() {
    // Any answer but Yes, including closing the box, lets the run go on.
    if (dialogs_.Message(platform::MessageKind::Confirmation, QStringLiteral("Cancel conversion?"),
                         platform::Buttons::YesNo) != platform::Answer::Yes)
        return;
    // These are requests, one for the converter and one for the form: the running code has to look
    // at them to stop. The controls are unlocked at once, without waiting for it.
    Converter.AbortRequested = true;
    Cancelled = true;
    UnlockControls();
}

// ---------------------------------------------------------------------------
// Status and progress

void TBatchConvertForm::PulseStatusColor(double step) {
    // Moves the level by one step and turns round at either end. Going up from 250 with a step of
    // 10 gives 260, which is held at 255 with the direction reversed, so the next call gives 245.
    // At the lower end the level restarts at 0.1, which still counts as red 0.
    pulseLevel_ += pulseDirection_ * step;
    if (pulseLevel_ >= 255.0) {
        pulseDirection_ = -1;
        pulseLevel_ = 255.0;
    } else if (pulseLevel_ <= 0.0) {
        pulseDirection_ = 1;
        pulseLevel_ = 0.1;
    }
    const int value = static_cast<int>(pulseLevel_);
    QColor colour = StatusLbl->palette().color(QPalette::WindowText);
    // Small steps often leave the whole number unchanged: 100.2 and 100.6 both give 100. Leaving
    // here then saves a palette change and a repaint.
    if (colour.red() == value) return;
    colour.setRed(value);
    SetStatusColor(colour);
}

void TBatchConvertForm::SetStatusColor(const QColor& colour) {
    QPalette p = StatusLbl->palette();
    p.setColor(QPalette::WindowText, colour);
    StatusLbl->setPalette(p);
}

void TBatchConvertForm::SetStatus(const QString& text) { StatusLbl->setText(text); }

void TBatchConvertForm::SetProgress(double share) {
    // One pixel of the bevel is kept free on each side, so the full width is 225 - 2 = 223 and a
    // share of 0.5 gives 111, cut down from 111.5. The share is not clamped and has to lie between
    // 0 and 1 for the bar to stay inside.
    ProgressShape->resize(static_cast<int>(share * (ProgressBevel->width() - 2)), ProgressShape->height());
}

// Lets the window repaint and take input, such as a click on Stop, while a long task holds the
// thread. Handlers can run inside this call, so a caller must check Cancelled again after it
// returns.
void TBatchConvertForm::ProcessEvents() { QCoreApplication::processEvents(); }

}  // namespace batch
