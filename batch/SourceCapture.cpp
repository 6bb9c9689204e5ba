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
                                platform::Dialogs& dialogs, LoadReport& load, conversion::JpegCapture* early,
                                conversion::PictureFrames* frames, ColumnsForSize fit) {
    return [&settings, &dialogs, &load, path, early, frames,
            fit = std::move(fit)](engine::CQOR_ASCIIToText& e) -> std::uint32_t {
        load = {};
        std::optional<conversion::JpegCapture> own;
        conversion::JpegCapture* jpeg = early;
        conversion::JpegLayout layout = conversion::LayoutFor(settings);
        if (jpeg == nullptr && conversion::LoadsAsJpeg(path))
            jpeg = &own.emplace(QFile::encodeName(path).toStdString(), layout, false);
        int width = 0, height = 0;
        if (jpeg != nullptr && fit && jpeg->Size(width, height)) {
            // The decoding blends each row across for its columns: other
            // columns need a decoding of their own.
            e.CharsPerRow = fit(e, width, height);
            conversion::ConversionSettings fitted = settings;
            fitted.LettersPerRow = static_cast<int>(e.CharsPerRow);
            layout = conversion::LayoutFor(fitted);
            if (!(jpeg->Layout() == layout)) {
                jpeg->Cancel();
                jpeg = &own.emplace(QFile::encodeName(path).toStdString(), layout, false);
            }
        }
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
        load.Error = (frames != nullptr ? *frames : ownFrames).Load(holder, path, true, dialogs, &load.Failure);
        if (load.Error != 0) return load.Error;
        platform::Bitmap& bitmap = holder.GetBitmap();
        if (fit) e.CharsPerRow = fit(e, bitmap.Width(), bitmap.Height());
        return conversion::CaptureBitmap(bitmap)(e);
    };
}

}  // namespace batch
