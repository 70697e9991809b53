// The library's life and its sentences: create, execute with the display captured, interrupt,
// destroy. Every call that touches the workspace runs on the interpreter thread.
#include <atomic>
#include <csignal>
#include <string>
#include "api/library_state.h"
#include "api/quarn.h"
#include "arrays/workspace.h"
#include "core/errors.h"
#include "core/state.h"
#include "format/display.h"
#include "session/console.h"
#include "session/interrupt.h"
#include "session/session.h"

namespace {

enum class Life { NotCreated, Running, Destroyed };
Life life = Life::NotCreated;
std::atomic<bool> sentenceRunning{false};
static_assert(std::atomic<bool>::is_always_lock_free, "quarnInterrupt runs in signal handlers");
static_assert(int(QUARN_WS_FULL) == int(E_WS_FULL) && int(QUARN_LIMIT_ERROR) == int(E_LIMIT), "the library hands over the interpreter's codes");

// Never destroyed: at process exit a sentence may still be running, and joining its thread
// would hold the exit up for ever.
InterpreterThread& interpreterThread = *new InterpreterThread;

struct Captured {
    CapturedText output;
    CapturedText frames;
    std::string message;
};
Captured captured;

// Start-up installs the console's break handler; a library leaves the client's handler alone.
bool buildWorkspace() {
    struct sigaction clientHandler {};
    sigaction(SIGINT, nullptr, &clientHandler);
    bool built = initialiseWorkspace();
    sigaction(SIGINT, &clientHandler, nullptr);
    if (built) session.sessionBaseMark = tempMark();
    return built;
}

int finishCall() {
    int status = session.errorCode;
    clearError();
    return status;
}

}  // namespace

bool libraryRunning() { return life == Life::Running; }

void appendToCaptured(void* context, const char* bytes, size_t n) {
    auto& text = *static_cast<CapturedText*>(context);
    if (!text.refused && !text.bytes.append(bytes, n)) text.refused = true;
}

void runOnInterpreter(const std::function<void()>& job) { interpreterThread.run(job); }

int statusOfCall(const std::function<void()>& job) {
    if (!libraryRunning()) return QUARN_NOT_CREATED;
    int status = QUARN_OK;
    runOnInterpreter([&] {
        clearError();
        job();
        status = finishCall();
    });
    return status;
}

extern "C" {

int quarnCreate(void) {
    if (life != Life::NotCreated) return QUARN_ALREADY_CREATED;
    life = Life::Destroyed;  // one attempt per process, successful or not
    interpreterThread.start();
    bool built = false;
    interpreterThread.run([&built] { built = buildWorkspace(); });
    if (!built) {
        interpreterThread.stop();
        return QUARN_NO_WORKSPACE;
    }
    life = Life::Running;
    return QUARN_OK;
}

int quarnExecute(const char* sentence, size_t length, QuarnOutcome* outcome) {
    if (!outcome || (!sentence && length > 0) || length > size_t(INT32_MAX)) return QUARN_BAD_ARGUMENT;
    *outcome = QuarnOutcome{QUARN_NOT_CREATED, quarnStatusText(QUARN_NOT_CREATED), "", 0, nullptr, nullptr};
    if (!libraryRunning()) return QUARN_NOT_CREATED;
    const QuarnValue* shownValue = nullptr;
    int status = QUARN_OK;
    size_t outputLength = 0;  // no output is handed over without its map of frames
    runOnInterpreter([&] {
        // Everything the sentence writes is its output: what scripts it runs show, then its result.
        captured.output.clear();
        setOutputSink(appendToCaptured, &captured.output);
        sentenceRunning = true;
        Value result = executeLine(sentence ? sentence : "", int32_t(length));
        size_t displayStart = captured.output.size();
        Value shown = session.errorCode == 0 && !session.noDisplay ? displayValue(result) : nullptr;
        sentenceRunning = false;
        setOutputSink(nullptr, nullptr);
        captured.frames.clear();
        bool framesMade = !captured.output.refused && captured.frames.bytes.allocate(captured.output.size(), '\0');
        if (framesMade && shown && (shown->type & (T_BOX | FUNCTION_MASK)))
            markFrames(shown, captured.output, displayStart, captured.frames);
        if (framesMade) outputLength = captured.output.size();
        status = finishCall();
        if (status == QUARN_OK && shown && shown->type != T_MARK) shownValue = asHandle(shown);
    });
    captured.message = quarnStatusText(status);
    *outcome = QuarnOutcome{status,
                            captured.message.c_str(),
                            captured.output.data(),
                            outputLength,
                            reinterpret_cast<const unsigned char*>(captured.frames.data()),
                            shownValue};
    return status;
}

void quarnInterrupt(void) {
    if (sentenceRunning) requestBreak();
}

void quarnDestroy(void) {
    if (!libraryRunning()) return;
    life = Life::Destroyed;
    interpreterThread.stop();
}

const char* quarnStatusText(int status) {
    switch (status) {
    case QUARN_OK: return "";
    case QUARN_NOT_CREATED: return "no interpreter: quarnCreate has not succeeded";
    case QUARN_ALREADY_CREATED: return "interpreter already created: one per process";
    case QUARN_BAD_ARGUMENT: return "bad argument";
    case QUARN_NO_WORKSPACE: return "the workspace could not be built";
    default: {
        const char* message = errorMessage(status);
        return message ? message : "unknown status";
    }
    }
}

}  // extern "C"
