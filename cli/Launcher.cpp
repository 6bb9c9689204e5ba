// glyphorizer-cli: the conversion engine for scripts, servers and terminals.
//
// This small front program does what needs no Qt, then loads the rest of the
// tool (libglyphorizer-cli-main.so, beside it) and hands over. Loading Qt and
// its libraries takes about as long as decoding a large photo, so a single
// JPEG picture starts decoding on a thread of its own first, and the two
// overlap.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/EarlyStart.h"
#include "cli/JpegCapture.h"

namespace {

using EntryPoint = int(int* argc, char** argv, cli::JpegCapture* early);

// The folder this program lives in.
std::string OwnFolder(const char* argv0) {
    std::vector<char> buffer(4096);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    std::string path = n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string(argv0);
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<cli::JpegCapture> early;
    if (cli::EarlyGuess guess = cli::GuessSingleJpeg(argc, argv); !guess.Picture.empty())
        early = std::make_unique<cli::JpegCapture>(std::move(guess.Picture), guess.Columns, true);

    const std::string library = OwnFolder(argv[0]) + "/libglyphorizer-cli-main.so";
    void* handle = dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "glyphorizer-cli: cannot load the tool's main part: %s\n", dlerror());
        return 1;
    }
    auto* entry = reinterpret_cast<EntryPoint*>(dlsym(handle, "GlyphorizerCliMain"));
    if (entry == nullptr) {
        std::fprintf(stderr, "glyphorizer-cli: %s\n", dlerror());
        return 1;
    }
    return entry(&argc, argv, early.get());
}
