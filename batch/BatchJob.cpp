// SPDX-License-Identifier: GPL-2.0-or-later
#include "batch/BatchJob.h"

#include <algorithm>
#include <iterator>

namespace batch {

const QStringList& PixelFormatItems() {
    // The order must follow kPixelFormats, since PixelFormatIndex gives a place in that array as
    // the place in this list.
    static const QStringList items = {QStringLiteral("4 bit (16 Colors)"), QStringLiteral("8 bit (256)"),
                                      QStringLiteral("24 bit (16,777,216)")};
    return items;
}

int PixelFormatIndex(int bitsPerPixel) {
    // The search stops one short of the real end, so a value not found yields the last index: 8
    // gives 1, while 24 and 16 both give 2.
    const auto end = std::end(kPixelFormats) - 1;
    return static_cast<int>(std::find(std::begin(kPixelFormats), end, bitsPerPixel) - std::begin(kPixelFormats));
}

const QStringList& NamingItems() {
    static const QStringList items = {QStringLiteral("Original"), QStringLiteral("Numbered")};
    return items;
}

conversion::ConversionSettings BatchJob::ConversionForFormat() const {
    conversion::ConversionSettings settings = Conversion;
    settings.Output = output::KindOf(Format) == output::Kind::Text && !ColourCells ? conversion::OutputKind::Text
                                                                                 : conversion::OutputKind::Picture;
    return settings;
}

conversion::PictureResult BatchJob::PictureResultForFormat() const {
    return output::KindOf(Format) == output::Kind::Document || ColourCells ? conversion::PictureResult::CellsOnly
                                                                           : conversion::PictureResult::Drawn;
}

QString BatchJob::OutputPath(const QString& source, std::int64_t index, std::int64_t count) const {
    return MakeOutputFileName(OutputFolder, Prefix, Name, source, index, count, output::Extension(Format));
}

// Only looks a name up; until Record is called with the result, the same path is handed out again.
QString WrittenNames::Unused(const QString& path) const {
    if (!written_.contains(path)) return path;
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot counts only after the last slash: "/a.b/pic" becomes "/a.b/pic_2", and "/a/pic.txt"
    // becomes "/a/pic_2.txt".
    const qsizetype stem = dot > path.lastIndexOf(u'/') ? dot : path.size();
    for (int n = 2;; ++n) {
        QString numbered = path.left(stem) + QLatin1Char('_') + QString::number(n) + path.mid(stem);
        if (!written_.contains(numbered)) return numbered;
    }
}

}  // namespace batch
