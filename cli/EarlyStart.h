// What the tool can start before Qt is loaded: a guess, from the raw command
// line, at the one picture it names. Free of Qt.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

struct EarlyGuess {
    std::string Picture;        // empty: no guess
    std::uint32_t Columns = 0;  // --letters-per-row as given, else its default
};

// The one PICTURE the command line names, when it names exactly one input
// and that is a file beginning as JPEG files do (FF D8 FF), with the letters
// per row it asks for (a plain decimal number from 8 to 15000); no guess
// otherwise. Only a guess: the options are not checked here, so the caller
// compares it with what the real parsing finds.
EarlyGuess GuessSingleJpeg(int argc, char** argv);

}  // namespace cli
