// The shared corpus of real files from other programs (pictures, RTF), for
// robustness tests. Outside CI a test skips when it is absent; in CI (the
// environment variable CI is set) it is always there, so its absence fails:
//
//     const QString root = corpus::Folder();
//     if (root.isEmpty()) {
//         if (corpus::Required()) FAIL() << corpus::Missing();
//         GTEST_SKIP() << corpus::Missing();
//     }
#pragma once

#include <QFileInfo>
#include <QString>
#include <QtGlobal>
#include <string>

namespace corpus {

// The corpus folder (configured as GLYPH_CORPUS_DIR), or empty when absent.
inline QString Folder() {
    const QString root = QStringLiteral(GLYPH_CORPUS_DIR);
    return QFileInfo(root).isDir() ? root : QString();
}

inline bool Required() { return qEnvironmentVariableIsSet("CI"); }

inline std::string Missing() { return "no corpus at " GLYPH_CORPUS_DIR; }

}  // namespace corpus
