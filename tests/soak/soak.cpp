// The soak test: a million random sentences (or the count given) against one session with the
// host services off. At the end every name is erased and the settings restored, and then the
// workspace counters must be exactly at their baseline, and the resident memory of the process
// must not have grown beyond a small allowance since the first tenth of the run.
//   quarn_soak [SENTENCES] [SEED]
//   quarn_soak --print SENTENCES SEED   writes the sentences, one a line, and runs none (a corpus
//                                       for scripts/compare_workspace_figures.py)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include "../fuzz/fuzz_session.h"
#include "arrays/block_allocator.h"
#include "arrays/workspace.h"
#include "session/interpreter_thread.h"
#include "sentence_generator.h"

namespace {

// Growth of the resident set after the warm-up tenth that still counts as no growth: the host
// allocator's free lists and the temporaries stack settle in steps of a few pages.
constexpr long kRssAllowanceKb = 8 * 1024;

long residentKb() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Run {
    long total;
    uint64_t seed;
    int status;
};

int soak(long total, uint64_t seed) {
    fuzz::startSession();
    SentenceGenerator generator(seed);
    long warmRss = 0, failed = 0;
    long report = total / 10 > 0 ? total / 10 : 1;
    for (long i = 1; i <= total; ++i) {
        std::string sentence = generator.next();
        if (!fuzz::runLine(sentence)) ++failed;
        if (i % report == 0) {
            if (!warmRss) warmRss = residentKb();
            std::printf("%ld sentences (%ld failed), 7!:0 %lld, blocks %lld, allocator %zu KB, RSS %ld KB\n", i,
                        failed, (long long)counters.bytesInUse, (long long)liveBlockCount(), blockHostBytes() / 1024,
                        residentKb());
            std::fflush(stdout);
        }
    }
    fuzz::resetSession();
    long endRss = residentKb();
    const char* difference = fuzz::differenceFromBaseline();
    std::printf("after erasing every name: %s; RSS %ld KB after warm-up, %ld KB at the end\n",
                difference ? difference : "7!:0 and the block count are back at their baseline", warmRss, endRss);
    bool grew = warmRss && endRss - warmRss > kRssAllowanceKb;
    if (grew) std::printf("resident memory grew by %ld KB\n", endRss - warmRss);
    return difference || grew ? 1 : 0;
}

}  // namespace

// The session runs on a thread with the console program's large stack, as it does there.
int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--print") {
        SentenceGenerator generator(std::strtoull(argv[3], nullptr, 10));
        for (long i = std::atol(argv[2]); i > 0; --i) std::printf("%s\n", generator.next().c_str());
        return 0;
    }
    Run run = {argc > 1 ? std::atol(argv[1]) : 1000000, argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1, 1};
    InterpreterThread thread;
    thread.start();
    thread.run([&run] { run.status = soak(run.total, run.seed); });
    return run.status;
}
