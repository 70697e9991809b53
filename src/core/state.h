// Everything the session keeps between sentences, in one place.
#pragma once
#include <cstdint>
#include <cstdio>
#include <csignal>
#include "arrays/array.h"
#include "core/linkage.h"

// The box-drawing characters at start-up: code page 437 line characters (corners, tees, cross,
// vertical and horizontal bar).
constexpr int32_t BOX_CHAR_COUNT = 11;
constexpr uint8_t DEFAULT_BOX_CHARS[BOX_CHAR_COUNT] = {0xDA, 0xC2, 0xBF, 0xC3, 0xC5, 0xB4, 0xC0, 0xC1, 0xD9, 0xB3, 0xC4};

struct SessionState {
    volatile sig_atomic_t errorCode = 0;
    volatile sig_atomic_t quitRequestCount = 0;
    bool noDisplay = false;

    double comparisonTolerance = 0;  // 2^-44 after start-up
    double conversionFuzz = 0;       // 2^-44 after start-up
    double infinity = 0;
    double indeterminate = 0;

    int32_t randomSeed = 16807;
    int32_t printPrecision = 6;
    int32_t maxValueBytes = MAX_BLOCK_BYTES;  // the largest value, in logical bytes
    uint8_t boxChars[BOX_CHAR_COUNT] = {DEFAULT_BOX_CHARS[0], DEFAULT_BOX_CHARS[1], DEFAULT_BOX_CHARS[2],
                                        DEFAULT_BOX_CHARS[3], DEFAULT_BOX_CHARS[4], DEFAULT_BOX_CHARS[5],
                                        DEFAULT_BOX_CHARS[6], DEFAULT_BOX_CHARS[7], DEFAULT_BOX_CHARS[8],
                                        DEFAULT_BOX_CHARS[9], DEFAULT_BOX_CHARS[10]};
    bool boxCharsChosen = false;  // set by 9!:7: from then on frames are drawn with these bytes only
    char echoPrefix[64] = "   ";

    Value globalTable = nullptr;
    Value localTable = nullptr;
    Value errorMessages = nullptr;  // boxed list of 19 texts, item 0 empty

    Value selfFunction = nullptr;
    int32_t recursionDepth = 0;

    int32_t sessionBaseMark = 0;

    // When on, every foreign service that reaches outside the session (files, workspace files,
    // host commands, scripts, waiting, ending the program) gives "interface error" instead.
    // Off in the console program; the fuzz harnesses and the soak driver turn it on.
    bool hostServicesOff = false;

    bool screenOutput = true;
    FILE* logFile = nullptr;
    FILE* scriptInput = nullptr;  // null means standard input
    bool startupScriptPending = false;
    double startTime = 0;
};

extern QUARN_HIDDEN SessionState session;

// Permanent constants made at start-up.
struct Constants {
    Value alphabet = nullptr;
    Value emptyList = nullptr;
    Value zero = nullptr;
    Value one = nullptr;
    Value minusSign = nullptr;
    Value imaginaryUnit = nullptr;
    Value boxedEmpty = nullptr;
    Value minusOne = nullptr;
    Value two = nullptr;
    Value mark = nullptr;
    Value pi = nullptr;
    // The names x. y. $. that every explicit call binds, shared by all calls. Each call counts
    // the name block it would have made (see localName).
    Value nameX = nullptr;
    Value nameY = nullptr;
    Value nameDollarDot = nullptr;
};
extern QUARN_HIDDEN Constants constants;
