// SPDX-License-Identifier: GPL-2.0-or-later
// The lists made from the table of picture types: the open dialog's filter,
// the batch masks, the extensions recognised, and what the desktop entry and
// the completion are given.
#include <gtest/gtest.h>

#include "platform/picture_io/PictureTypes.h"

namespace io = platform::picture_io;

TEST(PictureTypes, FilterAndMaskListsKeepTheirTexts) {
    EXPECT_EQ(io::OpenPictureFilter().toStdString(),
              "All (*.jpg;*.jpeg;*.bmp;*.gif;*.png;*.tif;*.tiff;*.ico;*.emf;*.wmf)|*.jpg;*.jpeg;*.bmp;*.gif;*.png;*.tif;"
              "*.tiff;*.ico;*.emf;*.wmf|JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|"
              "GIF (*.gif)|*.gif|PNG (*.png)|*.png|TIFF (*.tif; *.tiff)|*.tif;*.tiff|Icons (*.ico)|*.ico|Enhanced Metafiles "
              "(*.emf)|*.emf|Metafiles (*.wmf)|*.wmf");
    EXPECT_EQ(io::DefaultMasks().toStdString(), "*.jpg,*.jpeg,*.bmp,*.gif,*.png,*.tif,*.tiff,*.ico,*.emf,*.wmf");
    EXPECT_EQ(io::MaskChoices(), (QStringList{io::DefaultMasks(), "*.jpg,*.jpeg", "*.bmp", "*.gif", "*.png",
                                              "*.tif,*.tiff", "*.ico", "*.emf", "*.wmf"}));
}

TEST(PictureTypes, DesktopEntryAndCompletionLists) {
    EXPECT_EQ(io::MimeTypes().toStdString(),
              "image/jpeg;image/bmp;image/gif;image/png;image/tiff;image/vnd.microsoft.icon;image/emf;image/wmf;");
    EXPECT_EQ(io::ExtensionPatterns().toStdString(),
              "*.jpg | *.jpeg | *.bmp | *.gif | *.png | *.tif | *.tiff | *.ico | *.emf | *.wmf");
}

TEST(PictureTypes, ExtensionsRecognised) {
    for (const char* ext : {".bmp", ".jpg", ".jpeg", ".gif", ".emf", ".wmf", ".ico", ".tif", ".tiff", ".png"})
        EXPECT_TRUE(io::IsPictureExtension(QString::fromLatin1(ext))) << ext;
    // Lower case with the dot only: callers lower the extension themselves.
    for (const char* ext : {".JPG", "jpg", ".txt", ".gzr", ".", "", ".jp"})
        EXPECT_FALSE(io::IsPictureExtension(QString::fromLatin1(ext))) << ext;
    EXPECT_EQ(io::TypeOfExtension(".tiff"), io::TypeOfExtension(".tif"));
    EXPECT_EQ(io::TypeOfExtension(""), nullptr);
}
