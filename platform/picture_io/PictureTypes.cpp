// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/picture_io/PictureTypes.h"

#include <array>

#include "platform/picture_io/Decoders.h"

namespace platform::picture_io {

namespace {

// The table's Read takes a path alone, so this wrapper fixes the pixel format.
QImage ReadJpeg24(const QString& path) { return ReadJpeg(path, PixelFormat::Bits24); }
QImage ReadBmpImage(const QString& path) { return ReadBmp(path).Image(); }

constexpr std::array kTypes{
    PictureType{{".jpg", ".jpeg"}, &ReadJpeg24,
                "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg", "image/jpeg"},
    PictureType{{".bmp", ""}, &ReadBmpImage, "Bitmaps (*.bmp)|*.bmp", "image/bmp"},
    PictureType{{".gif", ""}, &ReadGif, "GIF (*.gif)|*.gif", "image/gif"},
    PictureType{{".png", ""}, &ReadPng, "PNG (*.png)|*.png", "image/png"},
    PictureType{{".tif", ".tiff"}, &ReadTiff, "TIFF (*.tif; *.tiff)|*.tif;*.tiff", "image/tiff"},
    PictureType{{".ico", ""}, &ReadIco, "Icons (*.ico)|*.ico", "image/vnd.microsoft.icon"},
    PictureType{{".emf", ""}, &ReadEmf, "Enhanced Metafiles (*.emf)|*.emf", "image/emf"},
    PictureType{{".wmf", ""}, &ReadWmf, "Metafiles (*.wmf)|*.wmf", "image/wmf"},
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
    for (const PictureType& type : kTypes) out << Masks(type);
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

bool IsPictureExtension(const QString& ext) { return TypeOfExtension(ext) != nullptr; }

QString OpenPictureFilter() {
    const QString all = ReadMasks().join(QLatin1Char(';'));
    QString filter = QStringLiteral("All (%1)|%1").arg(all);
    for (const PictureType& type : kTypes) filter += QLatin1Char('|') + QLatin1String(type.OpenFilter);
    return filter;
}

QString DefaultMasks() { return ReadMasks().join(QLatin1Char(',')); }

QStringList MaskChoices() {
    QStringList out{DefaultMasks()};
    for (const PictureType& type : kTypes) out << Masks(type).join(QLatin1Char(','));
    return out;
}

QString MimeTypes() {
    QString out;
    for (const PictureType& type : kTypes)
        if (*type.MimeType != '\0') out += QLatin1String(type.MimeType) + QLatin1Char(';');
    return out;
}

QString ExtensionPatterns() { return ReadMasks().join(QStringLiteral(" | ")); }

}  // namespace platform::picture_io
