// What the tool can start before Qt is loaded: a guess, from the raw command
// line, at the one picture it names. Free of Qt.
#pragma once

#include <string>

namespace cli {

// The one PICTURE the command line names, when it names exactly one input
// and that is a file beginning as JPEG files do (FF D8 FF); empty otherwise.
// Only a guess: the options are not checked here, so the caller compares it
// with the inputs the real parsing finds.
std::string SingleJpegArgument(int argc, char** argv);

}  // namespace cli
