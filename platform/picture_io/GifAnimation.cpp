// SPDX-License-Identifier: GPL-2.0-or-later
// Animated GIF files through giflib, written into an OutputFile as the frames
// come, so the file is put in place whole or not at all.
#include <gif_lib.h>

#include <QFileInfo>
#include <algorithm>
#include <array>

#include "platform/Error.h"
#include "platform/OutputFile.h"
#include "platform/Palette.h"
#include "platform/picture_io/Encoders.h"

namespace platform::picture_io {

namespace {

int WriteToFile(GifFileType* gif, const GifByteType* data, int length) {
    auto* file = static_cast<OutputFile*>(gif->UserData);
    return file->write(reinterpret_cast<const char*>(data), length) == length ? length : 0;
}

}  // namespace

class GifAnimationWriter::Encoder {
public:
    Encoder(const QString& path, int loops) : file(path), loops(loops) {}
    ~Encoder() {
        if (gif != nullptr) {
            int error = 0;
            EGifCloseFile(gif, &error);
        }
    }

    // The file's reason when it refused the bytes, else giflib's.
    [[noreturn]] void Fail() {
        if (!file.Reason().isEmpty()) throw FileWriteError(file.Path(), file.Reason());
        throw Error(QStringLiteral("The animation could not be encoded as GIF: %1.")
                        .arg(QString::fromLatin1(GifErrorString(gif != nullptr ? gif->Error : error))));
    }

    void Start(int width, int height) {
        if (!file.Open()) throw FileWriteError(file.Path(), file.Reason());
        gif = EGifOpen(&file, WriteToFile, &error);
        if (gif == nullptr) Fail();
        EGifSetGifVersion(gif, true);
        if (EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) != GIF_OK) Fail();
        if (loops >= 0) {
            const GifByteType name[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
            const GifByteType count[] = {1, static_cast<GifByteType>(loops & 0xFF),
                                         static_cast<GifByteType>((loops >> 8) & 0xFF)};
            if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
                EGifPutExtensionBlock(gif, sizeof name, name) != GIF_OK ||
                EGifPutExtensionBlock(gif, sizeof count, count) != GIF_OK || EGifPutExtensionTrailer(gif) != GIF_OK)
                Fail();
        }
        size = QSize(width, height);
    }

    OutputFile file;
    int loops;
    int error = 0;
    GifFileType* gif = nullptr;
    QSize size;
};

GifAnimationWriter::GifAnimationWriter(const QString& path, int loops)
    : encoder_(std::make_unique<Encoder>(path, std::clamp(loops, -1, 0xFFFF))) {}

GifAnimationWriter::~GifAnimationWriter() = default;

void GifAnimationWriter::Add(const Bitmap& picture, int delayMs) {
    Encoder& e = *encoder_;
    if (picture.Empty()) throw Error(QStringLiteral("There is no picture to save as GIF."));
    if (picture.Width() > 65535 || picture.Height() > 65535)
        throw Error(QStringLiteral("The picture of %1 x %2 pixels is too large for a GIF file (at most 65535 pixels "
                                   "a side).")
                        .arg(picture.Width())
                        .arg(picture.Height()));
    if (e.gif == nullptr) e.Start(picture.Width(), picture.Height());
    if (QSize(picture.Width(), picture.Height()) != e.size)
        throw Error(QStringLiteral("The frames of an animation must be of one size: %1 x %2 pixels after %3 x %4.")
                        .arg(picture.Width())
                        .arg(picture.Height())
                        .arg(e.size.width())
                        .arg(e.size.height()));

    const QImage image = ReducePalette(picture.Image(), 256, Reduction::Fast);
    int mapSize = 2;
    while (mapSize < image.colorCount()) mapSize *= 2;
    std::array<GifColorType, 256> colours{};
    for (int i = 0; i < image.colorCount(); ++i) {
        const QRgb c = image.color(i);
        colours[static_cast<std::size_t>(i)] = GifColorType{static_cast<GifByteType>(qRed(c)),
                                                            static_cast<GifByteType>(qGreen(c)),
                                                            static_cast<GifByteType>(qBlue(c))};
    }
    ColorMapObject* map = GifMakeMapObject(mapSize, colours.data());
    if (map == nullptr) throw Error(QStringLiteral("Out of memory: the GIF palette could not be made."));

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = std::clamp((delayMs + 5) / 10, 0, 0xFFFF);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType block[4];
    const std::size_t length = EGifGCBToExtension(&control, block);
    const bool described = EGifPutExtension(e.gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), block) == GIF_OK &&
                           EGifPutImageDesc(e.gif, 0, 0, image.width(), image.height(), false, map) == GIF_OK;
    GifFreeMapObject(map);
    if (!described) e.Fail();
    for (int y = 0; y < image.height(); ++y)
        if (EGifPutLine(e.gif, const_cast<GifPixelType*>(image.constScanLine(y)), image.width()) != GIF_OK) e.Fail();
}

void GifAnimationWriter::Commit() {
    Encoder& e = *encoder_;
    if (e.gif == nullptr) throw Error(QStringLiteral("There is no picture to save as GIF."));
    GifFileType* done = e.gif;
    e.gif = nullptr;
    if (EGifCloseFile(done, &e.error) != GIF_OK) e.Fail();
    if (!e.file.Commit()) throw FileWriteError(e.file.Path(), e.file.Reason());
}

}  // namespace platform::picture_io
