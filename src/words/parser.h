// The table-driven sentence parser.
#pragma once
#include "arrays/array.h"
#include "core/state.h"

// Reduces a word queue to one value: a noun, a function, or the mark value. The queue is left as
// it was.
[[nodiscard]] Value parseSentence(Value queue);
// The same for count words held anywhere (the last four of them marks); the words are left as
// they were.
[[nodiscard]] Value parseWords(const Value* words, int32_t count);

constexpr int32_t MAX_RECURSION_DEPTH = 511;
// "limit error" for an application one level beyond the limit.
[[gnu::cold]] bool refuseRecursion();
// Raises the recursion depth for one more nested application; false (with "limit error") at the
// limit. In line, as every call of a named function passes here.
[[nodiscard]] inline bool enterRecursion() {
    if (session.recursionDepth + 1 > MAX_RECURSION_DEPTH) return refuseRecursion();
    ++session.recursionDepth;
    return true;
}
inline void leaveRecursion() { --session.recursionDepth; }

// One level of recursion for the lifetime of the object, when the limit allows it (`entered`).
class RecursionLevel {
public:
    RecursionLevel() : entered_(enterRecursion()) {}
    RecursionLevel(const RecursionLevel&) = delete;
    RecursionLevel& operator=(const RecursionLevel&) = delete;
    ~RecursionLevel() {
        if (entered_) leaveRecursion();
    }
    bool entered() const { return entered_; }
private:
    bool entered_;
};
