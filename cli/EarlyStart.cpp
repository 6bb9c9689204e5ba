/*
 * Walks the raw arguments once to find a lone JPEG input and the letters per row. Inputs are told
 * from options by the handling of "-", "--" and attached values. The number is checked next, and
 * the file is touched last, for its first three bytes. When a check fails the guess comes back
 * empty, and the caller merely goes without the early start.
 */
#include "cli/EarlyStart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace cli {

namespace {

// The options that take a value, as the real parser knows them (a test holds
// the two lists together).
constexpr std::string_view kLongWithValue[] = {
    "letters-per-row", "height-ratio", "charset", "font",   "style", "style2", "size", "font-color", "back-color",
    "format",          "pixel-format", "quality", "output", "name",  "prefix", "masks", "jobs",      "seed"};
constexpr std::string_view kShortWithValue = "wrcfqoj";

bool TakesNextArgument(std::string_view arg) {
    if (arg.substr(0, 2) == "--") {
        const std::string_view name = arg.substr(2);
        // With "=" the value is in the same word, so the next argument is free to be an input.
        return name.find('=') == std::string_view::npos &&
               std::find(std::begin(kLongWithValue), std::end(kLongWithValue), name) != std::end(kLongWithValue);
    }
    return arg.size() == 2 && kShortWithValue.find(arg[1]) != std::string_view::npos;
}

// Only a regular file is opened (a named pipe would wait for a writer).
bool BeginsLikeJpeg(const char* path) {
    struct stat st {};
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char head[3] = {};
    // The type is checked again on the open descriptor, as the path may name something else by
    // now.
    const bool jpeg = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::read(fd, head, 3) == 3 && head[0] == 0xFF &&
                      head[1] == 0xD8 && head[2] == 0xFF;
    ::close(fd);
    return jpeg;
}

}  // namespace

EarlyGuess GuessSingleJpeg(int argc, char** argv) {
    std::vector<const char*> inputs;
    std::string_view columns = "200";
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            inputs.push_back(argv[i]);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (TakesNextArgument(arg)) {
            // The increment passes over the value, or "-o out.txt" would add an input.
            if (++i < argc && (arg == "-w" || arg == "--letters-per-row")) columns = argv[i];
        } else if (arg.substr(0, 2) == "-w") {
            columns = arg.substr(2);
        } else if (arg.substr(0, 18) == "--letters-per-row=") {
            columns = arg.substr(18);
        }
    }
    EarlyGuess guess;
    std::uint32_t perRow = 0;
    // A character that is no digit, or a further digit once the value is above 15000, gives 99999,
    // which then sticks. Long numbers cannot overflow, and an empty text leaves 0, below the
    // minimum of 8.
    for (const char c : columns) perRow = c >= '0' && c <= '9' && perRow <= 15000 ? perRow * 10 + (c - '0') : 99999;
    if (inputs.size() != 1 || perRow < 8 || perRow > 15000 || !BeginsLikeJpeg(inputs.front())) return guess;
    guess.Picture = inputs.front();
    guess.Columns = perRow;
    return guess;
}

}  // namespace cli
