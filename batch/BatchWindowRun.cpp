// SPDX-License-Identifier: GPL-2.0-or-later
// The batch run as the window starts it: a job from the controls, and the
// run's hooks answered by the window.
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>
#include <iterator>
#include <new>

#include "batch/BatchConvertForm.h"
#include "picture_window/JPEGForm.h"
#include "platform/Error.h"

namespace batch {

// The window's running state for one run: the running flag, the locked
// controls, the disabled main window and the wait cursor. Whichever way the
// run ends, exceptions included, leaving its scope undoes them; Release
// unlocks earlier, before the run's final message, while the flag stays up
// until the click handler is done, so a second click meanwhile starts nothing.
class TBatchConvertForm::RunLock {
public:
    explicit RunLock(TBatchConvertForm& form) : form_(form) {
        form_.running_ = true;
        form_.LockControls();
    }
    ~RunLock() {
        Release();
        form_.running_ = false;
    }
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    void Release() {
        if (!locked_) return;
        locked_ = false;
        form_.UnlockControls();
    }

private:
    TBatchConvertForm& form_;
    bool locked_ = true;
};

BatchJob TBatchConvertForm::MakeJob() const {
    BatchJob job;
    job.Masks = MaskList;
    job.SubFolders = IncludeSubFolders;
    job.Sort = SortChkBox->isChecked();
    job.OutputFolder = OutputEdit->text();
    // The list holds ".txt" or the picture formats; any other text is PNG.
    job.Format = output::FormatNamed(OutputFormatBox->currentText()).value_or(output::Format::Png);
    const int pixelFormat = PixelFormatBox->currentIndex();
    job.PixelFormat = pixelFormat >= 0 && pixelFormat < static_cast<int>(std::size(kPixelFormats))
                          ? kPixelFormats[pixelFormat]
                          : kDefaultPixelFormat;
    job.Name = OutputNameBox->currentText() == NamingItems().front() ? Naming::Original : Naming::Numbered;
    job.Prefix = PrefixEdit->text();
    job.JpegQuality = jpegForm_.Quality();
    return job;
}

void TBatchConvertForm::StartBtnClick() {
    if (running_) return;
    RunLock lock(*this);
    Cancelled = false;
    SetStatus(QStringLiteral("Staus:"));
    SetStatusColor(StatusColor);
    MaskList = CbxMasks->currentText();
    IncludeSubFolders = IncludeSubChkBox->isChecked();
    const BatchJob job = MakeJob();

    BatchHooks hooks;
    hooks.Status = [this](const QString& text) { SetStatus(text); };
    hooks.ResetStatusColour = [this] { SetStatusColor(StatusColor); };
    hooks.FolderEntered = [this](double step) { PulseStatusColor(step); };
    hooks.Progress = [this](double share) { SetProgress(share); };
    hooks.ProgressStarts = [this] { ProgressShape->resize(1, ProgressShape->height()); };
    hooks.ProcessEvents = [this] { ProcessEvents(); };
    hooks.Cancelled = [this] { return Cancelled; };
    // The main window's settings as they are now; "Randomize" and "Random
    // Canvas" reach the engine as colour modes, so every picture draws its own
    // colours from this window's engine and the main window's fields stay.
    hooks.ReadSettings = main_.ReadSettings;
    hooks.JpegQuality = [this](bool ask) {
        if (ask) jpegForm_.ShowModal();
        return jpegForm_.Quality();
    };
    hooks.JpegWriter = JpegWriter;
    hooks.Finished = [&lock] { lock.Release(); };
    hooks.OpenOutputFolder = [this, &job] { OpenOutputFolder(job.OutputFolder); };
    try {
        run_.Run(job, SourceDirEdit->text(), hooks);
    } catch (const platform::Error& e) {
        dialogs_.ShowException(e);
    } catch (const std::bad_alloc&) {
        dialogs_.ShowException(platform::Error(QStringLiteral("Out of memory.")));
    }
}

void TBatchConvertForm::OpenOutputFolder(const QString& folder) {
    if (OpenFinChkBox->isChecked()) QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace batch
