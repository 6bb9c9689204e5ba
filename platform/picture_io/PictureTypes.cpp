// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/picture_io/PictureTypes.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/picture_io/Decoders.h"

namespace platform::picture_io {

namespace {

// The table's Read takes a path alone, so this wrapper fixes the pixel format.
QImage ReadJpeg24(const QString& path) { return ReadJpeg(path, PixelFormat::Bits24); }
QImage ReadBmpImage(const QString& path) { return ReadBmp(path).Image(); }

// Unused texts are "" rather than nullptr, because the loops below look at their first character
// without a null test. Only Read may be null.
constexpr std::array kTypes{
    PictureType{{".jpg", ".jpeg"}, &ReadJpeg24,
                "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg", "image/jpeg",
                2, "JPEG Image File (*.jpg)|*.jpg"},
    PictureType{{".bmp", ""}, &ReadBmpImage, "Bitmaps (*.bmp)|*.bmp", "image/bmp", 1, "Bitmaps (*.bmp)|*.bmp"},
    PictureType{{".gif", ""}, &ReadGif, "GIF (*.gif)|*.gif", "image/gif", 3, "GIF Image (*.gif)|*.gif"},
    PictureType{{".png", ""}, &ReadPng, "PNG (*.png)|*.png", "image/png", 4, "PNG Image (*.png)|*.png"},
    PictureType{{".tif", ".tiff"}, &ReadTiff, "TIFF (*.tif; *.tiff)|*.tif;*.tiff", "image/tiff", 0, ""},
    PictureType{{".ico", ""}, &ReadIco, "Icons (*.ico)|*.ico", "image/vnd.microsoft.icon", 0, ""},
    PictureType{{".emf", ""}, &ReadEmf, "Enhanced Metafiles (*.emf)|*.emf", "image/emf", 0, ""},
    PictureType{{".wmf", ""}, &ReadWmf, "Metafiles (*.wmf)|*.wmf", "image/wmf", 0, ""},
    // Written from a conversion's cells, never read: a drawing and a web page.
    PictureType{{".svg", ""}, nullptr, "", "", 5, "SVG drawing (*.svg)|*.svg"},
    PictureType{{".html", ""}, nullptr, "", "", 6, "Web page (*.html)|*.html"},
};

// The extensions of a type as masks ("*.jpg", "*.jpeg").
QStringList Masks(const PictureType& type) {
    QStringList out;
    // Skips the empty second slot of a type with one extension, which would otherwise become the
    // mask "*" and match every file.
    for (const char* ext : type.Extensions)
        if (*ext != '\0') out << QLatin1Char('*') + QLatin1String(ext);
    return out;
}

// Every extension the program reads, as masks, in table order.
QStringList ReadMasks() {
    QStringList out;
    for (const PictureType& type : kTypes)
        if (type.Read != nullptr) out << Masks(type);
    return out;
}

// The written types in save order.
std::vector<const PictureType*> WrittenTypes() {
    // The pointers lead into the static table, so they stay valid after the return. The positions
    // put .bmp (1) before .jpg (2), though the table has them the other way round.
    std::vector<const PictureType*> out;
    for (const PictureType& type : kTypes)
        if (type.SavePosition > 0) out.push_back(&type);
    std::stable_sort(out.begin(), out.end(),
                     [](const PictureType* a, const PictureType* b) { return a->SavePosition < b->SavePosition; });
    return out;
}

}  // namespace

std::span<const PictureType> PictureTypes() { return kTypes; }

const PictureType* TypeOfExtension(const QString& ext) {
    // Without this test an empty extension would match the empty second slot of the .bmp row.
    if (ext.isEmpty()) return nullptr;
    // The comparison is case-sensitive: ".JPG" finds nothing, so callers pass lower case.
    for (const PictureType& type : kTypes)
        for (const char* known : type.Extensions)
            if (ext == QLatin1String(known)) return &type;
    return nullptr;
}

bool IsPictureExtension(const QString& ext) {
    const PictureType* type = TypeOfExtension(ext);
    // The second test matters for .svg and .html, which are in the table but have no decoder.
    return type != nullptr && type->Read != nullptr;
}

QString OpenPictureFilter() {
    const QString all = ReadMasks().join(QLatin1Char(';'));
    // arg replaces both places of %1, so the masks appear in the label and in the pattern.
    QString filter = QStringLiteral("All (%1)|%1").arg(all);
    // An empty entry would add a stray bar and upset the pairing of labels and patterns.
    for (const PictureType& type : kTypes)
        if (*type.OpenFilter != '\0') filter += QLatin1Char('|') + QLatin1String(type.OpenFilter);
    return filter;
}

// Entry n here belongs to entry n of SaveExtensions: both walk WrittenTypes, and each SaveFilter
// holds a single label and pattern.
QString SavePictureFilter() {
    QStringList entries;
    for (const PictureType* type : WrittenTypes()) entries << QLatin1String(type->SaveFilter);
    return entries.join(QLatin1Char('|'));
}

QStringList SaveExtensions() {
    QStringList out;
    for (const PictureType* type : WrittenTypes()) out << QLatin1String(type->Extensions[0]);
    return out;
}

QString DefaultMasks() { return ReadMasks().join(QLatin1Char(',')); }

QStringList MaskChoices() {
    // The braces make a list whose first element is the whole comma-separated string, one choice
    // for all types.
    QStringList out{DefaultMasks()};
    for (const PictureType& type : kTypes)
        if (type.Read != nullptr) out << Masks(type).join(QLatin1Char(','));
    return out;
}

QString MimeTypes() {
    QString out;
    // The semicolon follows each type, the last one included.
    for (const PictureType& type : kTypes)
        if (type.Read != nullptr && *type.MimeType != '\0') out += QLatin1String(type.MimeType) + QLatin1Char(';');
    return out;
}

QString ExtensionPatterns() { return ReadMasks().join(QStringLiteral(" | ")); }

}  // namespace platform::picture_io
