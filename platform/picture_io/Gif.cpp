// SPDX-License-Identifier: GPL-2.0-or-later
// GIF frames through giflib's record interface, read from the file as they
// are asked for, and ReadGif, the still picture of a GIF file.
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/Error.h"
#include "platform/Limits.h"
#include "platform/picture_io/Decoders.h"
#include "platform/picture_io/GifFrames.h"
#include "platform/picture_io/Internal.h"

namespace platform::picture_io {

using detail::Quoted;

namespace {

int ReadFromFile(GifFileType* gif, GifByteType* buffer, int length) {
    const qint64 got = static_cast<QFile*>(gif->UserData)->read(reinterpret_cast<char*>(buffer), length);
    return got < 0 ? 0 : static_cast<int>(got);
}

QString GifReason(int error) {
    const char* text = GifErrorString(error);
    return text != nullptr ? QString::fromLatin1(text) : QStringLiteral("error %1").arg(error);
}

// The rows of a frame in the order its data holds them.
std::vector<int> RowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
    return rows;
}

// What a look over the whole file finds, without decoding an image.
struct Survey {
    std::int64_t images = 0;  // up to the file's end or its first damage
    int loops = -1;           // the first loop count, -1 when there is none
};

// Whether block (a NETSCAPE2.0 or ANIMEXTS1.0 application block) names a loop
// count.
bool LoopBlock(const GifByteType* block) {
    return block != nullptr && block[0] == 11 &&
           (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 || std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
}

Survey SurveyFile(const QString& path) {
    Survey survey;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return survey;
    int error = 0;
    GifFileType* gif = DGifOpen(&file, ReadFromFile, &error);
    if (gif == nullptr) return survey;
    for (bool going = true; going;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK) break;
        GifByteType* block = nullptr;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            int codeSize = 0;
            going = DGifGetImageDesc(gif) == GIF_OK && DGifGetCode(gif, &codeSize, &block) == GIF_OK;
            GifFreeSavedImages(gif);
            gif->ImageCount = 0;
            if (going) ++survey.images;
            while (going && block != nullptr) going = DGifGetCodeNext(gif, &block) == GIF_OK;
        } else if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            going = DGifGetExtension(gif, &code, &block) == GIF_OK;
            const bool loopBlock = going && code == APPLICATION_EXT_FUNC_CODE && LoopBlock(block);
            while (going && block != nullptr) {
                going = DGifGetExtensionNext(gif, &block) == GIF_OK;
                if (going && loopBlock && survey.loops < 0 && block != nullptr && block[0] >= 3 && block[1] == 1)
                    survey.loops = block[2] | block[3] << 8;
            }
        } else {
            going = type != TERMINATE_RECORD_TYPE;
        }
    }
    DGifCloseFile(gif, &error);
    return survey;
}

}  // namespace

GifFrames::GifFrames(const QString& path) : path_(path), file_(path) {
    if (!file_.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("The file %1 could not be opened: %2.").arg(Quoted(path), file_.errorString()));
    int error = 0;
    gif_ = DGifOpen(&file_, ReadFromFile, &error);
    if (gif_ == nullptr)
        throw Error(QStringLiteral("The file %1 could not be read as a GIF picture: %2.")
                        .arg(Quoted(path), GifReason(error)));
    try {
        CheckPictureSize(gif_->SWidth, gif_->SHeight);
        Advance();
        if (!pending_)
            throw Error(damage_.isEmpty()
                            ? QStringLiteral("The file %1 could not be read as a GIF picture: it holds no picture.")
                                  .arg(Quoted(path))
                            : damage_);
    } catch (...) {
        DGifCloseFile(gif_, &error);
        throw;
    }
}

GifFrames::~GifFrames() {
    int error = 0;
    DGifCloseFile(gif_, &error);
}

QSize GifFrames::Size() const {
    return canvas_.isNull() ? QSize(gif_->SWidth, gif_->SHeight) : canvas_.size();
}

QString GifFrames::Reason() const {
    // giflib says a read failed when the file ended.
    const QString reason = gif_->Error == D_GIF_ERR_READ_FAILED && file_.atEnd() ? QStringLiteral("the file ends too early")
                                                                                : GifReason(gif_->Error);
    return QStringLiteral("The file %1 could not be read as a GIF picture: %2.").arg(Quoted(path_), reason);
}

void GifFrames::Advance() {
    pending_ = false;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif_, &type) != GIF_OK) {
            damage_ = Reason();
            return;
        }
        if (type == TERMINATE_RECORD_TYPE) return;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif_) != GIF_OK) {
                damage_ = Reason();
                return;
            }
            // giflib keeps every image's description (and a copy of its
            // palette) for a whole-file read; frame by frame they are not
            // needed, and kept they would grow with the animation's length.
            GifFreeSavedImages(gif_);
            gif_->ImageCount = 0;  // which GifFreeSavedImages leaves as it was
            pending_ = true;
            return;
        }
        if (type != EXTENSION_RECORD_TYPE) continue;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif_, &code, &block) != GIF_OK) {
            damage_ = Reason();
            return;
        }
        bool loopBlock = false;
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
            disposal_ = (block[1] >> 2) & 7;
            delay_ = block[2] | block[3] << 8;
            transparent_ = (block[1] & 1) != 0 ? block[4] : -1;
        } else if (code == APPLICATION_EXT_FUNC_CODE && LoopBlock(block)) {
            loopBlock = true;
        }
        while (block != nullptr) {
            if (DGifGetExtensionNext(gif_, &block) != GIF_OK) {
                damage_ = Reason();
                return;
            }
            if (loopBlock && loops_ < 0 && block != nullptr && block[0] >= 3 && block[1] == 1)
                loops_ = block[2] | block[3] << 8;
        }
    }
}

QImage GifFrames::Next(int& delayMs) {
    if (!pending_) return QImage();
    const GifImageDesc& image = gif_->Image;
    const auto failed = [this](const QString& reason) {
        if (count_ == 0) throw Error(reason);
        damage_ = reason;
        pending_ = false;
        return QImage();
    };
    if (canvas_.isNull()) {
        // A screen of no size is the first frame's.
        const int width = gif_->SWidth > 0 ? gif_->SWidth : image.Left + image.Width;
        const int height = gif_->SHeight > 0 ? gif_->SHeight : image.Top + image.Height;
        if (width <= 0 || height <= 0)
            return failed(QStringLiteral("The file %1 could not be read as a GIF picture: its picture has no size.")
                              .arg(Quoted(path_)));
        canvas_ = NewImage(width, height, QImage::Format_ARGB32);
        canvas_.fill(Qt::transparent);
    }
    CheckPictureSize(image.Width, image.Height);
    // The frames together may hold no more than one picture may, each
    // counted as at least 256 x 256 pixels (what converting and writing a
    // frame costs at the least), so a file of a great many small frames is
    // bounded too. After the first frame the file's images are counted
    // (their data skipped, not decoded), so such a file is refused at the
    // second; the sum kept as frames are decoded holds the same limit for
    // the rest.
    const std::int64_t framePixels = std::max<std::int64_t>(std::int64_t{canvas_.width()} * canvas_.height(), 65536);
    const auto tooMany = [&](std::int64_t frames) {
        return Error(QStringLiteral("The animation %1 has too many frames: this program converts at most %2 frames "
                                    "of %3 x %4 pixels, and it has %5.")
                         .arg(Quoted(path_))
                         .arg(kMaxPixels / framePixels)
                         .arg(canvas_.width())
                         .arg(canvas_.height())
                         .arg(frames));
    };
    if (count_ == 1 && images_ * framePixels > kMaxPixels) throw tooMany(images_);
    pixels_ += framePixels;
    if (count_ > 0 && pixels_ > kMaxPixels) throw tooMany(count_ + 1);
    // Indices beyond the palette, and every index of a frame without one,
    // are black, as they always were here.
    const ColorMapObject* map = image.ColorMap != nullptr ? image.ColorMap : gif_->SColorMap;
    std::array<QRgb, 256> colours;
    colours.fill(qRgb(0, 0, 0));
    for (int i = 0; map != nullptr && i < std::min(map->ColorCount, 256); ++i)
        colours[static_cast<std::size_t>(i)] = qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);

    // The part of the frame on the canvas, and what disposal 3 puts back.
    const QRect area = QRect(image.Left, image.Top, image.Width, image.Height).intersected(canvas_.rect());
    if (disposal_ == 3) saved_ = canvas_.copy(area);

    // What ends the frames after this one: its data cut short or damaged.
    QString cut;
    if (image.Width > 0 && image.Height > 0) {
        std::vector<GifByteType> line(static_cast<std::size_t>(image.Width));
        bool some = false;
        for (const int row : RowOrder(image.Height, image.Interlace)) {
            if (DGifGetLine(gif_, line.data(), image.Width) != GIF_OK) {
                // A still picture shows the rows it holds, as it always has;
                // a later frame cut short is left out.
                if (count_ > 0 || !some) return failed(Reason());
                cut = Reason();
                break;
            }
            some = true;
            const int y = image.Top + row;
            if (y < area.top() || y > area.bottom() || area.isEmpty()) continue;
            QRgb* out = reinterpret_cast<QRgb*>(canvas_.scanLine(y));
            for (int x = area.left(); x <= area.right(); ++x) {
                const int index = line[static_cast<std::size_t>(x - image.Left)];
                if (index != transparent_) out[x] = colours[static_cast<std::size_t>(index)];
            }
        }
    } else {
        // A frame of no pixels may carry its (empty) data or none at all.
        int codeSize = 0;
        GifByteType* block = nullptr;
        bool read = DGifGetCode(gif_, &codeSize, &block) == GIF_OK;
        while (read && block != nullptr) read = DGifGetCodeNext(gif_, &block) == GIF_OK;
        if (!read) cut = Reason();
    }

    QImage shown = canvas_.copy();
    if (shown.isNull())
        throw Error(QStringLiteral("Out of memory: a picture of %1 x %2 pixels could not be created.")
                        .arg(canvas_.width())
                        .arg(canvas_.height()));
    if (disposal_ == 2) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(canvas_.scanLine(y)) + area.left(), area.width(), QRgb{0});
    } else if (disposal_ == 3) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            std::memcpy(canvas_.scanLine(y) + area.left() * 4, saved_.constScanLine(y - area.top()),
                        static_cast<std::size_t>(area.width()) * 4);
    }
    delayMs = (delay_ <= 1 ? 10 : delay_) * 10;
    ++count_;
    disposal_ = 0, delay_ = 0, transparent_ = -1;
    if (cut.isEmpty()) {
        Advance();
        if (count_ == 1 && pending_) {
            // An animation: its images are counted for the limit, and its
            // loop count is wanted before its frames are (a writer puts it
            // at the start), wherever the file has it.
            const Survey survey = SurveyFile(path_);
            images_ = survey.images;
            if (loops_ < 0) loops_ = survey.loops;
        }
    } else {
        damage_ = cut;
        pending_ = false;
    }
    return shown;
}

QImage ReadGif(const QString& path) {
    try {
        return ReadGifWithQt(path);
    } catch (const Error& qt) {
        try {
            GifFrames frames(path);
            int delay = 0;
            return frames.Next(delay);
        } catch (const Error&) {
            throw qt;
        }
    }
}

}  // namespace platform::picture_io
