// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop program as the window benchmarks meet it: started as a user
// would, with a 4000 x 3000 photo-like JPEG on its command line, the main
// window shown and its first paint having loaded the photo.
#pragma once

#include <QCoreApplication>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "app/DisplayForm.h"
#include "app/PictureBox.h"
#include "app/Startup.h"
#include "platform/Dialogs.h"
#include "tests/support/PictureFixtures.h"

namespace bench {

inline constexpr int kPhotoWidth = 4000;
inline constexpr int kPhotoHeight = 3000;

// The photo is written into dir, which must outlive the windows. Waits for
// the photo to load, or until stopWaiting says a box has ended the wait.
inline std::unique_ptr<app::Windows> StartWithPhoto(platform::Dialogs& dialogs, const QTemporaryDir& dir,
                                                    const std::function<bool()>& stopWaiting = {}) {
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    fixtures::Photo(kPhotoWidth, kPhotoHeight).save(photo, "JPEG", 90);
    app::SystemFolders folders;
    folders.ProgramFile = dir.filePath(QStringLiteral("glyphorizer"));
    folders.MarkerFile.clear();
    std::unique_ptr<app::Windows> windows = app::StartUp(dialogs, {photo}, folders, dir.path());
    windows->Main->show();
    while (windows->Main->SourceImage->GetBitmap().Width() != kPhotoWidth && !(stopWaiting && stopWaiting()))
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return windows;
}

}  // namespace bench
