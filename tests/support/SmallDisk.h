// SPDX-License-Identifier: GPL-2.0-or-later
// A small file system of its own for the tests of writing under faults: a
// tmpfs of a few hundred KiB mounted on a temporary folder, which can be
// filled up, made read-only and emptied again. Mounting needs root; where the
// system refuses it, Mounted() is false and the test skips.
#pragma once

#include <sys/mount.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace testing_support {

class SmallDisk {
public:
    explicit SmallDisk(int kib = 256) {
        if (!dir_.isValid()) return;
        const QByteArray options = "size=" + QByteArray::number(kib) + "k";
        mounted_ = ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    QString Path(const QString& name = {}) const { return name.isEmpty() ? dir_.path() : dir_.filePath(name); }

    // Fills what is left with a file named "filler"; Free() removes it.
    void Fill() const {
        QFile filler(Path(QStringLiteral("filler")));
        if (!filler.open(QIODevice::Append)) return;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    void Free() const { QFile::remove(Path(QStringLiteral("filler"))); }

    // The whole file system read-only, or writable again.
    bool SetReadOnly(bool readOnly) const {
        return ::mount(nullptr, QFile::encodeName(dir_.path()).constData(), nullptr,
                       MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) == 0;
    }

    // Every name in the folder, hidden ones too, but the filler.
    QStringList Names(const QString& folder = {}) const {
        QStringList names = QDir(folder.isEmpty() ? Path() : folder)
                                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("filler"));
        return names;
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

}  // namespace testing_support
