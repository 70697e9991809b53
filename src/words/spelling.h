// Primitive ids and their spellings.
#pragma once
#include "arrays/array.h"

// The id of a spelling; 0 when it is not well formed, 1 when well formed but without an id.
int spellingToId(int32_t length, const char* chars);
// The spelling of an id as a literal list.
[[nodiscard]] Value idToSpelling(uint8_t id);
// The spelling of an id into buf (at least 3 bytes), NUL-terminated.
void idSpellingText(uint8_t id, char* buf);
bool isValidName(int32_t length, const char* chars);

// Word-formation character classes.
enum CharClass : uint8_t { CC_OTHER, CC_BLANK, CC_LETTER, CC_N, CC_B, CC_DIGIT, CC_DOT, CC_COLON, CC_QUOTE };
CharClass charClass(uint8_t ch);
// The same with N and B taken as letters.
CharClass wordClass(uint8_t ch);

constexpr uint8_t ID_X = 0xcd;
constexpr uint8_t ID_Y = 0xce;
constexpr uint8_t ID_DOLLAR_DOT = 0x92;
