// SPDX-License-Identifier: GPL-2.0-or-later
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

// Where the corpus should be: the environment variable GLYPH_CORPUS_DIR, else
// the folder the build was configured with (GLYPH_CORPUS_DIR).
inline QString Expected() { return qEnvironmentVariable("GLYPH_CORPUS_DIR", QStringLiteral(GLYPH_CORPUS_DIR)); }

// The corpus folder, or empty when absent.
inline QString Folder() { return QFileInfo(Expected()).isDir() ? Expected() : QString(); }

inline bool Required() { return qEnvironmentVariableIsSet("CI"); }

inline std::string Missing() { return "no corpus at " + Expected().toStdString(); }

}  // namespace corpus
