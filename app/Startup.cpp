// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Startup.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QWindow>
#include <exception>
#include <new>

#include "about/AboutForm.h"
#include "app/DisplayForm.h"
#include "batch/BatchConvertForm.h"
#include "picture_window/JPEGForm.h"
#include "picture_window/ViewImageForm.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/picture_io/PictureTypes.h"
#include "text_window/RichEdit.h"
#include "text_window/ViewTextForm.h"

namespace app {

namespace {

// One trailing "/", however many the folder was given with ("/" stays "/").
QString WithOneSeparator(QString folder) {
    // The size check ends the stripping at one character: "//" shrinks to "/", which already ends
    // in the separator and gets no second one.
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

// Keeps a window above the main window, as its transient, without making it
// the main window's child: a batch run disables the main window, and Qt
// disables child windows with their parent, while the batch window, the JPEG
// quality dialog and the result windows must still take input then. The
// window system learns of the owner each time the window is shown, before it
// appears.
class StayAbove : public QObject {
public:
    // The filter is a QObject child of the window it watches and is deleted with it. The owner is
    // held by a QPointer, which turns null should that window be destroyed first.
    StayAbove(QWidget& window, QWidget& owner) : QObject(&window), owner_(&owner) { window.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && owner_ != nullptr) {
            // windowHandle() is null until a widget's native window has been created, so both
            // sides are tested and the link is skipped when one is missing.
            QWindow* own = static_cast<QWidget*>(watched)->windowHandle();
            if (own != nullptr && owner_->windowHandle() != nullptr) own->setTransientParent(owner_->windowHandle());
        }
        // The window still has to handle its own Show event, so nothing is filtered out.
        return false;
    }

private:
    QPointer<QWidget> owner_;
};

}  // namespace

StartArguments SortArguments(const QStringList& arguments, const QString& ownExtension, const QString& startDir) {
    StartArguments out;
    const QDir start(startDir);
    for (const QString& argument : arguments) {
        // Joined to startDir, an empty argument would name startDir itself and be taken for the
        // batch folder.
        if (argument.isEmpty()) continue;
        // Made absolute before the disk is asked, because QFileInfo would resolve a relative path
        // against the current folder. With startDir "/home/u", "../a.png" becomes "/home/a.png".
        const QString path = QDir::cleanPath(QDir::isAbsolutePath(argument) ? argument : start.filePath(argument));
        const QFileInfo info(path);
        if (info.isFile()) {
            // The extension of the file's name: a "." in a folder's name is none.
            const QString name = info.fileName();
            // The dot stays part of the extension: "Photo.JPG" gives ".jpg", "a.tar.gz" gives
            // ".gz", and a name like ".profile" is extension as a whole.
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            if (dot < 0) continue;
            const QString ext = name.mid(dot).toLower();
            if (ext == ownExtension.toLower()) continue;
            if (platform::picture_io::IsPictureExtension(ext)) {
                out.Picture = path;
            } else {
                // .txt, .log, .bat and any other extension are plain text, .rtf rich text.
                out.TextFile = path;
                // Set together with the path, so the format follows when a later file replaces an
                // earlier one: "a.rtf" then "b.log" ends as "b.log" with true.
                out.PlainText = ext != QLatin1String(".rtf");
            }
        } else if (info.isDir()) {
            out.Folder = WithOneSeparator(path);
        }
    }
    return out;
}

// Constructor and destructor are defined here because the header only declares the window classes,
// and unique_ptr needs the complete type to delete its object.
Windows::Windows() = default;
Windows::~Windows() = default;

std::unique_ptr<Windows> StartUp(platform::Dialogs& dialogs, const QStringList& arguments,
                                 const SystemFolders& folders, const QString& startDir) {
    auto windows = std::make_unique<Windows>();
    windows->Main = std::make_unique<TDisplayForm>(dialogs, folders);
    TDisplayForm& main = *windows->Main;
    // None of the other windows is the main window's child (see StayAbove).
    windows->JpegQuality = std::make_unique<picture_window::TJPEGForm>();
    windows->Batch = std::make_unique<batch::TBatchConvertForm>(
        dialogs,
        batch::MainWindowLink{.Window = &main,
                              .DocumentsDir = main.DocumentsDir,
                              .ReadSettings = [&main] { return main.ReadSettings(); }},
        *windows->JpegQuality);
    windows->Picture = std::make_unique<picture_window::TViewImageForm>(dialogs, *windows->JpegQuality, main.OpenPicDlg);
    windows->Text = std::make_unique<textwin::TViewTextForm>(dialogs, main.ProgramDir);
    for (QWidget* window : std::initializer_list<QWidget*>{windows->Batch.get(), windows->JpegQuality.get(),
                                                           windows->Picture.get(), windows->Text.get()})
        new StayAbove(*window, main);

    batch::TBatchConvertForm* batchForm = windows->Batch.get();
    picture_window::TViewImageForm* picture = windows->Picture.get();
    textwin::TViewTextForm* text = windows->Text.get();
    main.SetCompanions({
        .ShowTextWindow = [text] { text->ShowWindow(); },
        .TextFileToOpen = [text] { return text->CurrentTextFile; },
        .LoadText = [text](const QString& path) { text->LoadText(path); },
        .SetTextDialogFolder = [text](const QString& folder) { text->SetDialogFolder(folder); },
        .TextFont = [text] { return text->TextFont(); },
        .ShowTextResult = [text](const platform::Font& font, platform::Color background, const QString& result,
                                 bool takeFocus) { text->ShowResult(result, font, background, takeFocus); },
        .ShowPictureWindow = [picture] { picture->ShowWindow(); },
        .ShowPictureResult = [picture](const platform::Bitmap& result,
                                       bool takeFocus) { picture->ShowConversion(result, takeFocus); },
        .ShowPictureCells = [picture](engine::TextArt cells,
                                      const QString& sourceName) { picture->SetConversionCells(std::move(cells), sourceName); },
        .SetPictureSaveFolder = [picture](const QString& folder) { picture->SetSaveFolder(folder); },
        .ShowPictureAnimation =
            [picture](const QString& source, const conversion::ConversionSettings& settings,
                      const engine::QOR_RANDOM_CLASS::Snapshot& random) {
                picture->SetConversionAnimation(source, settings, random);
            },
        .BatchWindow = [batchForm]() -> QWidget* { return batchForm; },
        .BatchSourceFolder = [batchForm] { return batchForm->SourceFolder(); },
        .SetBatchOutputKind = [batchForm](bool textOutput) { batchForm->SetOutputKind(textOutput); },
        .MakeAboutBox = [](QWidget* owner) -> std::unique_ptr<QDialog> {
            return std::make_unique<about::TAboutForm>(owner);
        },
    });

    const StartArguments args = SortArguments(arguments, main.FileExtension, startDir);
    if (!args.Picture.isEmpty()) main.SourceImagePath = args.Picture;
    if (!args.TextFile.isEmpty()) text->OpenFromCommandLine(args.TextFile, args.PlainText);
    if (!args.Folder.isEmpty()) batchForm->SetSourceFolder(args.Folder);
    return windows;
}

// The handlers go from special to general: std::bad_alloc derives from std::exception and would
// otherwise be shown with its own text instead of the fixed one.
bool DeliverShowingErrors(const std::function<bool()>& deliver, platform::Dialogs& dialogs) {
    try {
        return deliver();
    } catch (const platform::Error& e) {
        dialogs.ShowException(e);
    } catch (const std::bad_alloc&) {
        dialogs.ShowException(platform::Error(QStringLiteral("Out of memory.")));
    } catch (const std::exception& e) {
        dialogs.ShowException(platform::Error(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        // An object of some other type offers no text to read, so the box gets an empty message.
        dialogs.ShowException(platform::Error(QString()));
    }
    // Reached after a caught error; as the result of notify() it tells Qt that the event was not
    // handled.
    return false;
}

}  // namespace app
