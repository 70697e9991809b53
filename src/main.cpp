// The console program: reads its command line, then runs the interactive session or a script
// file on the interpreter thread, whose stack takes 511 levels of nested explicit definitions.
#include <malloc.h>
#include <csignal>
#include <cstdio>
#include "core/state.h"
#include "session/command_line.h"
#include "session/interpreter_thread.h"
#include "session/script_runner.h"
#include "session/session.h"

namespace {

void blockInterruptKey() {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_BLOCK, &interrupt, nullptr);
}

int runInterpreter(const CommandLine& options) {
    return options.mode == ProgramMode::Script ? runScriptFile(options.scriptPath) : runSession();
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
    session.maxValueBytes = options.maxValueBytes;
    // Verbs take and give back scratch space all the time: keep freed host memory instead of
    // returning it to the system after every call.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    int status = 0;
    InterpreterThread thread;
    // The interrupt key goes to the interpreter's thread, where it wakes a sleep or a read.
    if (thread.start()) blockInterruptKey();  // when the host refuses the thread, run() uses this one
    thread.run([&] { status = runInterpreter(options); });
    return status;
}
