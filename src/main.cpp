// The console program: reads its command line, then runs the interactive session or a script
// file on a thread with a large stack, so that 511 levels of nested explicit definitions never
// overflow the host stack.
#include <malloc.h>
#include <pthread.h>
#include <cstdio>
#include "session/command_line.h"
#include "session/script_runner.h"
#include "session/session.h"

namespace {

constexpr size_t kInterpreterStackBytes = size_t(1) << 30;

struct Run {
    const CommandLine* options;
    int status;
};

int runInterpreter(const CommandLine& options) {
    return options.mode == ProgramMode::Script ? runScriptFile(options.scriptPath) : runSession();
}

void* interpreterThread(void* run) {
    Run* r = static_cast<Run*>(run);
    r->status = runInterpreter(*r->options);
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine options = parseCommandLine(argc, argv);
    switch (options.mode) {
    case ProgramMode::Help: writeHelp(stdout); return 0;
    case ProgramMode::Version: writeVersion(stdout); return 0;
    case ProgramMode::UsageError: writeUsageProblem(stderr, options.problem); return kExitUsage;
    case ProgramMode::Session: case ProgramMode::Script: break;
    }
    // Verbs take and give back scratch space all the time: keep freed host memory instead of
    // returning it to the system after every call.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    Run run{&options, 0};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kInterpreterStackBytes);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, interpreterThread, &run) != 0) return runInterpreter(options);
    pthread_join(thread, nullptr);
    return run.status;
}
