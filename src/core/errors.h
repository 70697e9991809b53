// Error codes: the first failure of a sentence records its code; the session loop alone
// turns the code into a message.
#pragma once
#include <cstdint>

enum ErrorCode : uint8_t {
    E_NONE = 0,
    E_BREAK = 1,
    E_DEFN = 2,
    E_DOMAIN = 3,
    E_ILL_NAME = 4,
    E_ILL_NUMBER = 5,
    E_INDEX = 6,
    E_INTERFACE = 7,
    E_LENGTH = 8,
    E_LIMIT = 9,
    E_NONCE = 10,
    E_NOT_REASSIGNABLE = 11,
    E_OPEN_QUOTE = 12,
    E_RANK = 13,
    E_SPELLING = 14,
    E_SYNTAX = 15,
    E_SYSTEM = 16,
    E_VALUE = 17,
    E_WS_FULL = 18,
};
constexpr int ERROR_CODE_COUNT = 18;

// The message of code 1..18, or nullptr.
const char* errorMessage(int code);

void signalError(int code);
// The "bp" diagnostic written with "system error" for a type code outside the table.
void reportSystemFault();
bool errorPending();
void clearError();

// Signals the code and returns null: `return fail(E_DOMAIN);`
#include "arrays/array.h"
[[nodiscard]] inline Value fail(int code) {
    signalError(code);
    return nullptr;
}
