// SPDX-License-Identifier: GPL-2.0-or-later
// The words for a conversion the engine refused. The main window, the batch
// run and the command line tool each say it in their own sentences; the
// windows' end with the engine's error number (engine/EngineError.h), the
// tool says what the number means. All of them are written here, once.
#pragma once

#include <QString>
#include <cstdint>

#include "conversion/ConversionSettings.h"

namespace conversion {

// Who reports the failure.
enum class FailureSpeaker {
    InitializeConverter,  // the main window preparing a newly loaded picture
    ConvertCommand,       // the main window's Convert command
    BatchRun,             // a prompt of the batch window's run (source: the picture's path)
    Tool,                 // a line of glyphorizer-cli, after the picture's name
};

// The message for a failure at step (Capture or Convert) with the engine's
// error number; kind tells a text conversion from a picture conversion.
QString ConversionFailureText(FailureSpeaker speaker, ConversionStep step, OutputKind kind, std::uint32_t error,
                              const QString& source = {});

}  // namespace conversion
