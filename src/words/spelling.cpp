// Primitive ids: one-character words are their own ids; a base character followed by `.` or
// `:` takes its id from two rows indexed by the base character's position; a few letter pairs
// give alternate spellings for keyboards that lack some graphic characters.
#include "words/spelling.h"
#include <cstring>
#include "arrays/constructors.h"

namespace {

// The position of a character here is its index in both rows below, so the three arrays must keep
// the same order and length. `+` is at 4, which gives `+.` the id 136 and `+:` the id 137.
constexpr char kBaseChars[] = "=<>_+*-%^$~|.:,;#@/\\[]{}`\"&!?aAbcCeEfijoprxy01";
constexpr int kBaseCount = 46;
static_assert(sizeof(kBaseChars) - 1 == kBaseCount, "46 base characters");

// Id of base-character spelling with `.` and with `:`; 1 marks a spelling without an id.
// clang-format off
constexpr uint8_t kDotRow[kBaseCount] = {
    128, 130, 132, 1,   136, 138, 140, 142, 144, 146, 148, 150, 152, 154,
    156, 158, 160, 162, 164, 166, 168, 170, 172, 174, 176, 178, 180, 182,
    1,   192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206,
    1,   1};
constexpr uint8_t kColonRow[kBaseCount] = {
    129, 131, 133, 135, 137, 139, 141, 143, 145, 147, 149, 151, 153, 1,
    157, 159, 161, 163, 165, 167, 1,   1,   173, 175, 177, 179, 181, 183,
    1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,
    224, 225};
// clang-format on

struct AlternateSpelling {
    char pair[3];
    uint8_t ids[3];  // pair then `.`, pair then `1.`, pair then `2.`
};
// The first id of each entry is the code of the graphic character itself, and the other two are
// the ids that character has with `.` and `:`. `AT.` gives 64, the code of `@`, while `AT1.` gives
// 162, the same as `@.`.
constexpr AlternateSpelling kAlternates[] = {
    {"AT", {64, 162, 163}},  {"BS", {92, 166, 167}},  {"CA", {94, 144, 145}},  {"GR", {96, 176, 177}},
    {"LB", {91, 168, 169}},  {"LC", {123, 172, 173}}, {"NO", {35, 160, 161}},  {"RB", {93, 170, 171}},
    {"RC", {125, 174, 175}}, {"SH", {36, 146, 147}},  {"ST", {124, 150, 151}}, {"TI", {126, 148, 149}},
};

// NUL is turned away first because strchr would match the terminator and return position 46, one
// past the end of both rows.
int basePosition(char ch) {
    const char* p = ch ? std::strchr(kBaseChars, ch) : nullptr;
    return p ? int(p - kBaseChars) : -1;
}

}  // namespace

CharClass charClass(uint8_t ch) {
    if (ch == ' ' || ch == '\t') return CC_BLANK;
    // N and B must be tested before the letter range, which contains them too.
    if (ch == 'N') return CC_N;
    if (ch == 'B') return CC_B;
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) return CC_LETTER;
    // An underscore counts as a digit, so a name may contain one but not start with one.
    if ((ch >= '0' && ch <= '9') || ch == '_') return CC_DIGIT;
    if (ch == '.') return CC_DOT;
    if (ch == ':') return CC_COLON;
    if (ch == '\'') return CC_QUOTE;
    return CC_OTHER;
}

CharClass wordClass(uint8_t ch) {
    CharClass c = charClass(ch);
    return c == CC_N || c == CC_B ? CC_LETTER : c;
}

int spellingToId(int32_t length, const char* s) {
    // The cast keeps bytes of 128 and above positive, so a primitive's id held as one character
    // maps to itself.
    if (length == 1) return uint8_t(s[0]);
    if (length == 2) {
        int pos = basePosition(s[0]);
        if (pos < 0) return 0;
        if (s[1] == '.') return kDotRow[pos];
        if (s[1] == ':') return kColonRow[pos];
        return 0;
    }
    if (length == 3 || length == 4) {
        if (s[length - 1] != '.') return 0;
        // A three-character spelling has its final dot at index 2 and takes column 0; a
        // four-character one needs 1 or 2 there, so `LB2.` gives 169 and `LB..` gives 0.
        int column = s[2] == '.' ? 0 : s[2] == '1' ? 1 : s[2] == '2' ? 2 : -1;
        if (column < 0 || (length == 3 && column != 0) || (length == 4 && column == 0)) return 0;
        for (const AlternateSpelling& alt : kAlternates)
            if (s[0] == alt.pair[0] && s[1] == alt.pair[1]) return alt.ids[column];
        return 0;
    }
    return 0;
}

void idSpellingText(uint8_t id, char* buf) {
    // These ids stand in neither row, so they are spelled before the search: 0xe2 to 0xe6 as the
    // digits 2 to 6, and 0xe7 as a dot.
    if (id >= 0xe2 && id <= 0xe7) {
        buf[0] = id == 0xe7 ? '.' : char('2' + (id - 0xe2));
        buf[1] = 0;
        return;
    }
    // This also catches id 1, so the filler entries of the rows are never matched below.
    if (id < 128) {
        buf[0] = char(id);
        buf[1] = 0;
        return;
    }
    for (int pos = 0; pos < kBaseCount; ++pos) {
        if (kDotRow[pos] == id) {
            buf[0] = kBaseChars[pos], buf[1] = '.', buf[2] = 0;
            return;
        }
    }
    for (int pos = 0; pos < kBaseCount; ++pos) {
        if (kColonRow[pos] == id) {
            buf[0] = kBaseChars[pos], buf[1] = ':', buf[2] = 0;
            return;
        }
    }
    // An id of 128 or more that neither row holds, such as 134, ends here; the text still fits the
    // three bytes.
    std::strcpy(buf, "??");
}

Value idToSpelling(uint8_t id) {
    char buf[3];
    idSpellingText(id, buf);
    return charListFromC(buf);
}

bool isValidName(int32_t length, const char* s) {
    if (length == 0) return false;
    uint8_t first = uint8_t(s[0]);
    // These three ids are names although their bytes are not letters; they are accepted only as a
    // single character.
    if (length == 1 && (first == ID_X || first == ID_Y || first == ID_DOLLAR_DOT)) return true;
    if (wordClass(first) != CC_LETTER) return false;
    for (int32_t i = 1; i < length; ++i) {
        CharClass c = wordClass(uint8_t(s[i]));
        bool nameChar = c == CC_LETTER || c == CC_DIGIT;
        // A colon is accepted in the last position only: `ab:` passes, `a:b` does not.
        if (!nameChar && !(i == length - 1 && c == CC_COLON)) return false;
    }
    return true;
}
