// SPDX-License-Identifier: GPL-2.0-or-later
// Picture memory, declared in Bitmap.h: the size limit every decoder checks
// before it takes pixel memory, and NewImage. A library of its own
// (glyph_picture_memory), so the metafile helper program links it without
// the rest of the platform layer and its palette reduction (libimagequant).
#include "platform/Bitmap.h"

#include <QFile>
#include <QList>
#include <algorithm>

#include "platform/Error.h"
#include "platform/LargeBuffer.h"
#include "platform/Limits.h"

namespace platform {

namespace {

// Pictures from this size on are checked against the memory the system can give.
constexpr std::int64_t kLargePictureBytes = std::int64_t{16} << 20;

// A number read from the start of a file, or -1.
std::int64_t ReadNumber(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    bool ok = false;
    const std::int64_t v = f.readLine().trimmed().toLongLong(&ok);
    return ok ? v : -1;
}

// What the system can still give without pushing anything out: MemAvailable
// and free swap, and no more than is left under the memory limit of the
// process's control group (v2 or v1). -1 when unknown.
std::int64_t SystemAvailableMemory() {
    std::int64_t available = -1;
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly)) {
        std::int64_t memAvailable = -1, swapFree = 0;
        for (const QByteArray& line : meminfo.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 2) continue;
            if (fields[0] == "MemAvailable:") memAvailable = fields[1].toLongLong() * 1024;
            if (fields[0] == "SwapFree:") swapFree = fields[1].toLongLong() * 1024;
        }
        if (memAvailable >= 0) available = memAvailable + swapFree;
    }
    QFile cgroups(QStringLiteral("/proc/self/cgroup"));
    if (cgroups.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : cgroups.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(':');
            if (fields.size() != 3) continue;
            const QString path = QString::fromUtf8(fields[2]);
            std::int64_t limit = -1, usage = -1;
            if (fields[0] == "0" && fields[1].isEmpty()) {
                limit = ReadNumber(QStringLiteral("/sys/fs/cgroup%1/memory.max").arg(path));
                usage = ReadNumber(QStringLiteral("/sys/fs/cgroup%1/memory.current").arg(path));
            } else if (fields[1].split(',').contains("memory")) {
                limit = ReadNumber(QStringLiteral("/sys/fs/cgroup/memory%1/memory.limit_in_bytes").arg(path));
                usage = ReadNumber(QStringLiteral("/sys/fs/cgroup/memory%1/memory.usage_in_bytes").arg(path));
            }
            if (limit > 0 && usage >= 0) {
                const std::int64_t left = std::max<std::int64_t>(limit - usage, 0);
                available = available < 0 ? left : std::min(available, left);
            }
        }
    }
    return available;
}

std::function<std::int64_t()>& AvailableMemoryProbe() {
    static std::function<std::int64_t()> probe;
    return probe;
}

std::int64_t AvailableMemory() {
    const std::function<std::int64_t()>& probe = AvailableMemoryProbe();
    return probe ? probe() : SystemAvailableMemory();
}

}  // namespace

void CheckPictureSize(std::int64_t width, std::int64_t height) {
    if (width < 0 || height < 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
        width * height > kMaxPixels)
        throw Error(QStringLiteral("The picture of %1 x %2 pixels is too large: this program handles at "
                                   "most %3 pixels.")
                        .arg(width)
                        .arg(height)
                        .arg(kMaxPixels));
}

void SetAvailableMemoryProbe(std::function<std::int64_t()> probe) { AvailableMemoryProbe() = std::move(probe); }

QImage NewImage(int width, int height, QImage::Format format) {
    CheckPictureSize(width, height);
    if (width <= 0 || height <= 0) return QImage();
    const qsizetype bytesPerLine = (qsizetype{width} * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
    const std::int64_t bytes = std::int64_t{bytesPerLine} * height;
    if (bytes >= kLargePictureBytes) {
        const std::int64_t available = AvailableMemory();
        if (available >= 0 && bytes > available)
            throw Error(QStringLiteral("Out of memory: a picture of %1 x %2 pixels needs %3 MB, but only %4 MB "
                                       "are available.")
                            .arg(width)
                            .arg(height)
                            .arg(bytes >> 20)
                            .arg(available >> 20));
    }
    void* data = AllocateLarge(static_cast<std::size_t>(bytes));
    QImage image;
    if (data != nullptr)
        image = QImage(static_cast<uchar*>(data), width, height, bytesPerLine, format, FreeLarge, data);
    if (image.isNull()) {
        FreeLarge(data);
        throw Error(QStringLiteral("Out of memory: a picture of %1 x %2 pixels could not be created.")
                        .arg(width)
                        .arg(height));
    }
    return image;
}

}  // namespace platform
