// SPDX-License-Identifier: GPL-2.0-or-later
// What the fuzz harnesses share. Each harness is one file that defines
// LLVMFuzzerInitialize and LLVMFuzzerTestOneInput for one parser of outside
// input; it is linked either with libFuzzer (fuzz/run.sh, clang) or with
// Replay.cpp, which feeds it the kept inputs in every build (ctest).
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

// A QGuiApplication on the offscreen platform, made once: the decoders draw
// with QPainter and the metafiles need fonts.
void StartQt(int* argc, char*** argv);

// Writes the input to a file of this name in a folder of the process's own and
// returns its path: the parsers under test take paths.
QString WriteInput(const std::uint8_t* data, std::size_t size, const QString& name);

// Stops the process with the message: a harness's own check failed.
[[noreturn]] void Fail(const char* what);

}  // namespace fuzz
