// SPDX-License-Identifier: GPL-2.0-or-later
#include "batch/SourceCapture.h"

#include <QFile>
#include <optional>

#include "conversion/JpegCapture.h"
#include "conversion/LoadImage.h"
#include "engine/ASCIIToText.h"
#include "platform/PictureHolder.h"

namespace batch {

conversion::Capture CaptureFile(const QString& path, const conversion::ConversionSettings& settings,
                                platform::Dialogs& dialogs, std::uint32_t& loadError, conversion::JpegCapture* early,
                                conversion::PictureFrames* frames) {
    return [&settings, &dialogs, &loadError, path, early, frames](engine::CQOR_ASCIIToText& e) -> std::uint32_t {
        loadError = 0;
        std::optional<conversion::JpegCapture> own;
        conversion::JpegCapture* jpeg = early;
        const conversion::JpegLayout layout = conversion::LayoutFor(settings);
        if (jpeg == nullptr && conversion::LoadsAsJpeg(path))
            jpeg = &own.emplace(QFile::encodeName(path).toStdString(), layout, false);
        int width = 0, height = 0;
        engine::BGRA_LIST_TYPE rows;
        if (jpeg != nullptr && jpeg->Layout() == layout && layout.Columns == e.CharsPerRow &&
            jpeg->Size(width, height) &&
            jpeg->Finish(conversion::SourceRowsRead(e, settings, width, static_cast<std::uint32_t>(height)), rows)) {
            if (layout.WholeRows)
                e.AdoptCapture(rows, static_cast<std::uint32_t>(jpeg->RowWidth()),
                               static_cast<std::uint32_t>(jpeg->RowHeight()), width, static_cast<std::uint32_t>(height));
            else
                e.AdoptBlendedCapture(rows, jpeg->Columns(), width, static_cast<std::uint32_t>(height));
            return 0;
        }
        platform::PictureHolder holder;
        conversion::PictureFrames ownFrames;
        loadError = (frames != nullptr ? *frames : ownFrames).Load(holder, path, true, dialogs);
        if (loadError != 0) return loadError;
        return conversion::CaptureBitmap(holder.GetBitmap())(e);
    };
}

}  // namespace batch
