// Word formation: a state machine over character classes finds the word boundaries; each word
// then becomes a primitive, a name, a numeric constant or a literal constant in the word queue.
#include "words/word_formation.h"
#include <algorithm>
#include <vector>
#include "arrays/scratch.h"
#include "arrays/constructors.h"
#include "functions/primitive_entries.h"
#include "functions/primitives.h"
#include "functions/rank.h"
#include "core/errors.h"
#include "core/state.h"
#include "words/numbers.h"
#include "words/spelling.h"

namespace {

// The states double as row numbers of kTransitions, so the two orders must match. S_N and S_NB
// exist to spot NB. at the start of a word: in xNB. the N arrives in S_NAME and stays there.
// S_NBDOT is undecided, because another dot or a colon makes the word a primitive and anything
// else makes it a comment.
enum WordState : uint8_t { S_BETWEEN, S_PRIMITIVE, S_NAME, S_N, S_NB, S_NBDOT, S_NUMBER, S_QUOTE, S_QUOTE_QUOTE, S_COMMENT };
// END_AND_START closes the word before the current character and marks a new start there; START
// only marks the start. A blank after a word also takes END_AND_START, but the start it marks is
// replaced when the next word begins.
enum Action : uint8_t { CONTINUE, END_AND_START, START };

struct Transition {
    uint8_t state;
    uint8_t action;
};

// Rows: states; columns: other, blank, letter, N, B, digit, dot, colon, quote.
// clang-format off
constexpr Transition kTransitions[10][9] = {
    /* between   */ {{1,2},{0,0},{2,2},{3,2},{2,2},{6,2},{1,2},{1,2},{7,2}},
    /* primitive */ {{1,1},{0,1},{2,1},{3,1},{2,1},{6,1},{1,0},{1,0},{7,1}},
    /* name      */ {{1,1},{0,1},{2,0},{2,0},{2,0},{2,0},{1,0},{1,0},{7,1}},
    /* N         */ {{1,1},{0,1},{2,0},{2,0},{4,0},{2,0},{1,0},{1,0},{7,1}},
    /* NB        */ {{1,1},{0,1},{2,0},{2,0},{2,0},{2,0},{5,0},{1,0},{7,1}},
    /* NB.       */ {{9,0},{9,0},{9,0},{9,0},{9,0},{9,0},{1,0},{1,0},{9,0}},
    /* number    */ {{1,1},{0,1},{6,0},{6,0},{6,0},{6,0},{6,0},{1,0},{7,1}},
    /* quote     */ {{7,0},{7,0},{7,0},{7,0},{7,0},{7,0},{7,0},{7,0},{8,0}},
    /* quote'    */ {{1,1},{0,1},{2,1},{3,1},{2,1},{6,1},{1,1},{1,1},{7,0}},
    /* comment   */ {{9,0},{9,0},{9,0},{9,0},{9,0},{9,0},{9,0},{9,0},{9,0}},
};
// clang-format on

Value wordValue(const char* w, int32_t length) {
    uint8_t first = uint8_t(w[0]);
    uint8_t last = uint8_t(w[length - 1]);
    // A word's id is its first character unless it is an inflected spelling, which is looked up
    // whole. So 0: is looked up, while 1. keeps the id of its digit and can reach parseNumber.
    int id = first;
    if (length > 1) {
        CharClass firstClass = wordClass(first);
        if ((firstClass != CC_DIGIT && last == '.') || (firstClass != CC_LETTER && last == ':')) {
            id = spellingToId(length, w);
            if (id == 0) return fail(E_SPELLING);
        }
    }
    Value v = primitiveValue(uint8_t(id));
    if (!v) return nullptr;
    // The mark means that the id names no primitive, so the word's first character decides what it
    // is; null is a failure.
    if (v != constants.mark) return v;
    switch (wordClass(first)) {
    case CC_DIGIT: return parseNumber(length, w);
    case CC_LETTER: {
        if (!isValidName(length, w)) return fail(E_ILL_NAME);
        Value name = allocList(T_NAME, length);
        if (name) std::memcpy(charsOf(name), w, size_t(length));
        return name;
    }
    case CC_QUOTE: return parseString(length, w);
    default: return fail(E_DOMAIN);
    }
}

}  // namespace

// The word boundaries of a text in host memory: element 0 the signed word count, then the
// (start, length) pairs. False with "open quote" for an unterminated string, or "ws full".
bool findWordBoundaries(Value text, ScratchArray<int32_t>& out) {
    int32_t n = text->count;
    out.clear();
    // The count is known only at the end, so its place is reserved here and filled last.
    bool room = out.push(0);  // false once the host refuses more
    int32_t pairs = 0;
    auto emit = [&](int32_t start, int32_t length) {
        room = room && out.push(start) && out.push(length);
        ++pairs;
    };
    const uint8_t* chars = bytesOf(text);
    int s = S_BETWEEN;
    int32_t j = 0, p = 0, e = 0;
    // Adjacent numbers form one word. While pending, p is the start of such a run and e the end of
    // its last number, held back until another kind of word ends or the text does. In a=: 1 2+b
    // the run has p = 4 and e = 7, and is emitted as (4,3) just before the + at (7,1).
    bool numeric = false, pending = false;
    for (int32_t i = 0; i < n; ++i) {
        Transition t = kTransitions[s][charClass(chars[i])];
        if (t.action == END_AND_START) {
            // The state is tested too because a colon turns a number into a primitive: in 1 0: the
            // 0: is a word of its own, not part of the run.
            if (numeric && s == S_NUMBER) {
                if (!pending) {
                    pending = true;
                    p = j;
                }
                e = i;
            } else {
                if (pending) {
                    emit(p, e - p);
                    pending = false;
                }
                emit(j, i - j);
            }
        }
        s = t.state;
        if (t.action != CONTINUE) {
            j = i;
            numeric = s == S_NUMBER;
        }
    }
    if (s == S_QUOTE) {
        signalError(E_OPEN_QUOTE);
        return false;
    }
    // A final number extends the run to the end of the text. Otherwise the run stops at e, which
    // leaves out trailing blanks, and the last word follows it.
    if (numeric && s == S_NUMBER) {
        if (pending) emit(p, n - p);
        else emit(j, n - j);
    } else {
        if (pending) emit(p, e - p);
        if (s != S_BETWEEN) emit(j, n - j);
    }
    if (!room) return false;
    // A negative count says that the last word is a comment; formWords drops that word and
    // wordsMonad keeps it.
    out[0] = (s == S_NBDOT || s == S_COMMENT) ? -pairs : pairs;
    return true;
}

Value wordBoundaries(Value text) {
    ScratchArray<int32_t> bounds;
    if (!findWordBoundaries(text, bounds)) return nullptr;
    Value z = allocList(T_INT, int32_t(bounds.size()));
    if (z) std::copy(bounds.begin(), bounds.end(), intsOf(z));
    return z;
}

Value formWords(Value text) {
    if (!text) return nullptr;
    TempScope scope;
    ScratchArray<int32_t> bounds;
    if (!findWordBoundaries(text, bounds)) return nullptr;
    int32_t w = bounds[0];
    int32_t k = w < 0 ? -w - 1 : w;
    // The queue is a mark, the k words in text order, then four marks: five words give ten items.
    Value queue = allocList(T_BOX, k + 5);
    if (!queue) return nullptr;
    Value* items = boxesOf(queue);
    items[0] = constants.mark;
    const char* chars = charsOf(text);
    for (int32_t i = 0; i < k; ++i) {
        int32_t start = bounds[size_t(1 + 2 * i)], length = bounds[size_t(2 + 2 * i)];
        Value word = wordValue(chars + start, length);
        if (!word) return nullptr;
        items[1 + i] = word;
    }
    for (int32_t i = k + 1; i < k + 5; ++i) items[i] = constants.mark;
    return scope.keep(queue);
}

// Takes the word with its quotes and makes each doubled quote one character, counting first so
// that the list is allocated at its exact size: 'it''s' gives 4. One character gives a scalar, so
// '''' is a scalar quote, and '' gives an empty list.
Value parseString(int32_t length, const char* s) {
    int32_t n = 0;
    // The bound stops before the closing quote, so s[i + 1] stays within the word.
    for (int32_t i = 1; i < length - 1; ++i, ++n)
        if (s[i] == '\'' && s[i + 1] == '\'') ++i;
    if (n == 1) return scalarChar(uint8_t(s[1]));
    Value z = allocList(T_CHAR, n);
    if (!z) return nullptr;
    char* out = charsOf(z);
    for (int32_t i = 1, k = 0; i < length - 1; ++i) {
        out[k++] = s[i];
        if (s[i] == '\'' && s[i + 1] == '\'') ++i;
    }
    return z;
}

// ;: y — the words of a literal list, each as a boxed literal list, a trailing comment included.
Value wordsMonad(Value y, Value self) {
    APPLY_MONAD_AT_RANK(y, self, 1, wordsMonad);
    // An empty argument of another type is accepted and treated as empty text.
    if (y->count != 0 && y->type != T_CHAR) return fail(E_DOMAIN);
    TempScope scope;
    Value text = y;
    if (y->type != T_CHAR || y->rank == 0) {
        text = allocList(T_CHAR, y->count);
        if (!text) return nullptr;
        // One byte is enough: the argument here is either empty or a single character.
        if (y->count) bytesOf(text)[0] = bytesOf(y)[0];
    }
    ScratchArray<int32_t> bounds;
    if (!findWordBoundaries(text, bounds)) return nullptr;
    int32_t w = bounds[0];
    int32_t k = w < 0 ? -w : w;
    Value z = allocList(T_BOX, k);
    if (!z) return nullptr;
    for (int32_t i = 0; i < k; ++i) {
        Value word = charList(bounds[size_t(2 + 2 * i)], charsOf(text) + bounds[size_t(1 + 2 * i)]);
        if (!word) return nullptr;
        boxesOf(z)[i] = word;
    }
    return scope.keep(z);
}
