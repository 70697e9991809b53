// Workspace files: the bytes as a workspace file in a private folder, read by every service
// that reads one (2!:0, 2!:1, 2!:4, 2!:5), then updated by a save and an erase and read again.
// Files are kept below a size limit so that a file which claims huge positions cannot fill
// the disk: a write beyond it fails, which the services report as "interface error".
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <filesystem>
#include <unistd.h>
#include "fuzz_session.h"

namespace {

constexpr rlim_t kFileSizeLimit = 64 << 20;

// The name ws holds the boxed name of the file.
const char* const kLines[] = {
    "2!:1 ws",
    "(2!:1 ws) 2!:0 ws",
    "2!:5 ws",
    "2!:4 ws",
    "(2!:1 ws) 2!:4 ws",
    "saved =: 1 2 3 ; 'abc'",
    "tacit =: +/ % #",
    "('saved';'tacit') 2!:2 ws",
    "(2!:1 ws) 2!:0 ws",
    "(<'saved') 2!:55 ws",
    "(2!:1 ws) 2!:4 ws",
};

std::string folder, file;

// A private folder, made once, so that the file the harness writes is its own.
void makePrivateFolder() {
    if (!folder.empty()) return;
    char pattern[] = "/tmp/quarn_fuzz_wsXXXXXX";
    if (!mkdtemp(pattern)) fuzz::fault("no private folder");
    folder = pattern;
    file = folder + "/fuzz.ws";
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    rlimit limit = {kFileSizeLimit, kFileSizeLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::startSession(true);
    makePrivateFolder();
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out || (size && std::fwrite(data, 1, size, out) != size) || std::fclose(out) != 0)
        fuzz::fault("cannot write the workspace file");
    (void)fuzz::runLine("ws =: <'" + file + "'");
    for (const char* line : kLines) (void)fuzz::runLine(line);
    fuzz::endInput();
    return 0;
}
