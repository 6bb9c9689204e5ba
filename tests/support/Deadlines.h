// SPDX-License-Identifier: GPL-2.0-or-later
// How long a test waits, at most, before it fails with its name: each is
// many times what the wait takes in the sanitizer build on a busy machine,
// and well inside what ctest allows the whole program.
#pragma once

namespace testing_support {

// A dialog to come up, or to close once answered.
inline constexpr int kDialogDeadlineMs = 5000;
// A worker thread's answer for a test's small picture (live preview).
inline constexpr int kWorkerDeadlineMs = 20000;
// One of our own programs run by a test (glyphorizer-cli) to finish: the
// run over the whole corpus takes 8 s alone, 15 s in the sanitizer build and
// more than 30 s beside the other tests on a loaded machine.
inline constexpr int kProcessDeadlineMs = 120000;

}  // namespace testing_support
