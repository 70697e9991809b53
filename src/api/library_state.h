// What the parts of the library share: whether it runs, the interpreter thread, and handles.
#pragma once
#include <functional>
#include <string>
#include "api/quarn.h"
#include "arrays/array.h"
#include "session/interpreter_thread.h"

bool libraryRunning();
void runOnInterpreter(const std::function<void()>& job);
// Runs job on the interpreter thread with no error pending; the status is the error it left.
int statusOfCall(const std::function<void()>& job);

// An output sink that appends to the std::string its context points to.
void appendToString(void* context, const char* bytes, size_t n);

inline const QuarnValue* asHandle(Value v) { return reinterpret_cast<const QuarnValue*>(v); }
inline Value fromHandle(const QuarnValue* h) { return reinterpret_cast<Value>(const_cast<QuarnValue*>(h)); }

// Marks in frames (as long as output) the bytes of the result displayed from displayStart on
// that are box frames.
void markFrames(Value result, const std::string& output, size_t displayStart, std::string& frames);
