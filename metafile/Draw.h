// SPDX-License-Identifier: GPL-2.0-or-later
// The metafile helper program's drawing: a metafile file as a picture.
//
//   EMF  libemf2svg turns the records into SVG, which QtSvg draws at the
//        metafile's frame size (96 dpi) on a transparent
//        Format_ARGB32_Premultiplied picture; needs a QGuiApplication (fonts)
//   WMF  libwmf's gd device draws it at its placeable size (96 dpi) into a
//        Format_ARGB32 picture
//
// Each throws platform::Error with the message the user is shown when the
// file cannot be read, is damaged, or asks for a picture larger than
// kMaxPixels (refused before any pixel memory is taken).
#pragma once

#include <QImage>
#include <QString>

namespace metafile {

QImage DrawEmf(const QString& path);
QImage DrawWmf(const QString& path);

}  // namespace metafile
