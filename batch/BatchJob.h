// SPDX-License-Identifier: GPL-2.0-or-later
// A batch job without widgets: everything a run of many pictures needs to
// know, for the batch window and glyphorizer-cli alike, with the defaults and
// ranges of its fields declared here once.
//
//   batch window controls (at Start) --+
//                                      +--> BatchJob --> ConvertSource, once per picture
//   glyphorizer-cli options -----------+                 (batch/ConvertSource.h)
//
// The window and the tool differ only where a field of the job says so.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include "batch/FileList.h"
#include "batch/OutputNames.h"
#include "conversion/ConversionSettings.h"
#include "output/Formats.h"
#include "textdoc/LocaleEncoder.h"

namespace batch {

// ---------------------------------------------------------------------------
// Ranges and list texts (the formats are the table's: output/Formats.h)

inline constexpr int kMaxPrefixLength = 21;
inline const QString kDefaultPrefix = QStringLiteral("Runeprint_");
inline constexpr int kDefaultJpegQuality = 97;
inline constexpr conversion::Range<int> kJpegQualityRange{1, 100};

// The pixel formats of picture output, in bits per pixel, and the window's
// list items for them: "4 bit (16 Colors)", "8 bit (256)", "24 bit (16,777,216)".
inline constexpr int kPixelFormats[] = {4, 8, 24};
inline constexpr int kDefaultPixelFormat = 24;
const QStringList& PixelFormatItems();
// The place of a pixel format in that list (the last for one not in it).
int PixelFormatIndex(int bitsPerPixel);

// "Original", "Numbered": the naming list.
const QStringList& NamingItems();

// ---------------------------------------------------------------------------
// The job

struct BatchJob {
    // How every picture is converted. The output kind follows Format.
    conversion::ConversionSettings Conversion;

    // Which pictures of a folder, in which order.
    QString Masks = kDefaultMasks;
    bool Sort = true;
    bool SubFolders = true;

    // Where and how the results go.
    QString OutputFolder;  // ends with "/"
    output::Format Format = output::Format::Txt;
    int PixelFormat = kDefaultPixelFormat;  // 4, 8 or 24 bits per pixel
    Naming Name = Naming::Original;
    QString Prefix = kDefaultPrefix;  // at most kMaxPrefixLength characters
    int JpegQuality = kDefaultJpegQuality;
    textdoc::LocaleEncoder Encoder;  // the character set of text files

    // A BMP, GIF or PNG file that cannot be written ends the whole run (the
    // batch window: its platform::Error passes through ConvertSource). Off
    // (the tool): it is a failed write of that picture, and the run goes on.
    bool PictureWriteErrorEndsRun = true;

    // The result may replace its own source file (the tool's --force for a
    // single picture). Off: writing over the source is a failed write.
    bool MayReplaceSource = false;

    // Text with the cells' colours of a picture result (the tool's --ansi):
    // the conversion decides every cell's colours as for a picture, drawing
    // nothing. Off (the window): text is converted as text.
    bool ColourCells = false;

    // Every frame of a source into a file of its own in this folder (ends
    // with "/"): the output's name (else the source's) with the frame's
    // number, "walk-0001.png", in Format; a still picture gives one. Empty:
    // one result per source, which for an animated source and the GIF format
    // is an animated GIF.
    QString FramesFolder;

    // The conversion settings with the output kind of Format.
    conversion::ConversionSettings ConversionForFormat() const;
    // Documents and colour cells need the cells only: no picture is drawn.
    conversion::PictureResult PictureResultForFormat() const;
    // The output file of source number index of count, by MakeOutputFileName.
    QString OutputPath(const QString& source, std::int64_t index, std::int64_t count) const;
};

// ---------------------------------------------------------------------------
// Output names within one run

// The output files a run has written. A name the run has already written is
// not written over: the next free one of name_2, name_3, ... (before the
// extension) is used instead, so two sources with the same name in different
// folders both keep their results. Names compare as the paths are spelt.
class WrittenNames {
public:
    // path, or its first numbered form the run has not written.
    QString Unused(const QString& path) const;
    void Record(const QString& path) { written_.insert(path); }

private:
    QSet<QString> written_;
};

}  // namespace batch
