// What the parts of the library share: whether it runs, the interpreter thread, and handles.
#pragma once
#include <functional>
#include <string>
#include "api/quarn.h"
#include "arrays/array.h"
#include "arrays/scratch.h"
#include "session/interpreter_thread.h"

bool libraryRunning();
void runOnInterpreter(const std::function<void()>& job);
// Runs job on the interpreter thread with no error pending; the status is the error it left.
int statusOfCall(const std::function<void()>& job);

// Output captured in scratch space, by a sink that appends to the CapturedText its context points
// to. Once the host refuses the room, "ws full" is pending and the rest is dropped, so what was
// captured is always a prefix of the output.
struct CapturedText {
    ScratchArray<char> bytes;
    bool refused = false;

    void clear() {
        bytes.clear();
        refused = false;
    }
    size_t size() const { return bytes.size(); }
    bool empty() const { return bytes.empty(); }
    const char* data() const { return bytes.empty() ? "" : bytes.data(); }
    char& operator[](size_t i) { return bytes[i]; }
    char operator[](size_t i) const { return bytes[i]; }
};
void appendToCaptured(void* context, const char* bytes, size_t n);

inline const QuarnValue* asHandle(Value v) { return reinterpret_cast<const QuarnValue*>(v); }
inline Value fromHandle(const QuarnValue* h) { return reinterpret_cast<Value>(const_cast<QuarnValue*>(h)); }

// Marks in frames (as long as output) the bytes of the result displayed from displayStart on
// that are box frames.
void markFrames(Value result, const CapturedText& output, size_t displayStart, CapturedText& frames);
