// Named ids of the primitives the operators build with or dispatch on. A one-character word is
// its own id; two-character spellings have ids 128 to 225 (see words/spelling.cpp).
#pragma once
#include <cstdint>

namespace pid {
// Verbs
constexpr uint8_t FACTORIAL = '!', TALLY = '#', SHAPE = '$', DIVIDE = '%', TIMES = '*', PLUS = '+',
                  APPEND = ',', MINUS = '-', LINK = ';', BOX = '<', EQUAL = '=', OPEN = '>', LEFT = '[',
                  RIGHT = ']', POWER_VERB = '^', FROM = '{', RESIDUE = '|';
constexpr uint8_t FLOOR = 0x82, DECREMENT = 0x83, CEILING = 0x84, INCREMENT = 0x85, GCD = 0x88, DOUBLE = 0x89,
                  LCM = 0x8a, SQUARE = 0x8b, NOT = 0x8c, HALVE = 0x8d, MATRIX_DIVIDE = 0x8e, SQUARE_ROOT = 0x8f,
                  LOG = 0x90, NUB = 0x94, NOT_EQUAL = 0x95, REVERSE = 0x96, TRANSPOSE = 0x97, RAVEL_ITEMS = 0x9c,
                  LAMINATE = 0x9d, WORDS = 0x9f, BASE = 0xa0, ANTIBASE = 0xa1, GRADE_UP = 0xa5, GRADE_DOWN = 0xa7,
                  HEAD = 0xac, TAIL = 0xad, BEHEAD = 0xae, CURTAIL = 0xaf, EXECUTE = 0xb2, FORMAT = 0xb3,
                  ANAGRAM = 0xc1, CYCLE = 0xc4, MEMBER = 0xc5, INTEGERS = 0xc8, IMAGINARY = 0xc9, CIRCLE = 0xca,
                  POLYNOMIAL = 0xcb, POLAR = 0xcc;
// Adverbs
constexpr uint8_t INSERT = '/', PREFIX = '\\', AMEND = '}', REFLEX = '~', OBLIQUE = 0xa4, SUFFIX = 0xa6,
                  BOOLEAN = 0xc2, FIX = 0xc7;
// Conjunctions
constexpr uint8_t RANK = '"', COMPOSE = '&', DOT = '.', EXPLICIT = ':', ATOP = '@', TIE = '`', POWER = 0x91,
                  EVEN = 0x98, ODD = 0x99, OBVERSE = 0x9a, CUT = 0x9e, AGENDA = 0xa2, AT = 0xa3,
                  LEFT_CONJ = 0xa8, RIGHT_CONJ = 0xaa, EVOKE = 0xb1, UNDER = 0xb4, APPOSE = 0xb5, FIT = 0xb6;
// Trains and the matrix product
constexpr uint8_t HOOK = 0xe2, FORK = 0xe3, CURRY = 0xe4, BIDENT = 0xe5, TRIDENT = 0xe6, MATRIX_PRODUCT = 0xe7;
}  // namespace pid
