// SPDX-License-Identifier: GPL-2.0-or-later
// The picture types the program reads, one row each. Everything that lists or
// recognises picture files by name is made from this table:
//
//   row                    open dialog      masks          start-up, loader     desktop, completion
//   extensions, decoder -> OpenPictureFilter DefaultMasks  IsPictureExtension   MimeTypes
//   open filter entries                      MaskChoices   ReadByExtension      ExtensionPatterns
//
// The order of the rows is the order of the open dialog and the mask lists. A
// new type goes after the last row, so the filters and mask lists of the types
// before it keep their texts. What the program writes is the table of output
// formats (output/Formats.h).
//
// The desktop entry's MimeType and the bash completion's picture patterns are
// made from the table at build time (data/FillPictureTypes.cpp).
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <span>

namespace platform::picture_io {

using Decoder = QImage (*)(const QString& path);

struct PictureType {
    // Lower case, with the dot. The second is empty when the type has one
    // extension.
    const char* Extensions[2];
    Decoder Read;
    const char* OpenFilter;  // its entries of the open dialog's filter ("Name (*.x)|*.x")
    const char* MimeType;    // what the desktop offers the program, or "" for none
};

std::span<const PictureType> PictureTypes();

// The type whose extensions hold ext (lower case, with the dot, as ".jpg"),
// or nullptr.
const PictureType* TypeOfExtension(const QString& ext);

// Whether the program reads files with the extension ext (lower case, with the dot).
bool IsPictureExtension(const QString& ext);

// "All (*.jpg;...)|*.jpg;...|" followed by every type's entries.
QString OpenPictureFilter();

// "*.jpg,*.jpeg,*.bmp,...": every extension the program reads.
QString DefaultMasks();
// The batch window's mask choices: DefaultMasks, then one per read type ("*.tif,*.tiff").
QStringList MaskChoices();

// "image/jpeg;image/bmp;...;" for a desktop entry's MimeType key.
QString MimeTypes();
// "*.jpg | *.jpeg | ...": a bash case pattern of every extension read.
QString ExtensionPatterns();

}  // namespace platform::picture_io
