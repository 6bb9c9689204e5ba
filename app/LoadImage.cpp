// A first loader over Qt's readers; the signature table and the dedicated
// decoders replace it.
#include "app/LoadImage.h"

#include <QFileInfo>
#include <QImageReader>

namespace app {

std::uint32_t LoadImage(platform::PictureHolder& target, const QString& path, bool showMessages,
                        platform::Dialogs& dialogs) {
    target.Clear();
    if (!QFileInfo(path).isFile()) {
        if (showMessages)
            dialogs.ShowError(QStringLiteral("\nUnable to load image file: \"%1\".\nThe file path is not valid."
                                             "\n\n - TDisplayForm::LoadImage()\n\n")
                                  .arg(path));
        return kNoSuchFile;
    }
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull()) return kFallbackFailed;
    target.GetBitmap().Adopt(image.convertToFormat(QImage::Format_RGB888));
    return kLoaded;
}

}  // namespace app
