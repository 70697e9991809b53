// The parser finds the matching rule through per-type rule sets derived from the parse table;
// they must pick, for every combination of type codes, the first rule whose masks all match.
#include <gtest/gtest.h>
#include "words/parse_table.h"

namespace {

constexpr uint32_t kTypeCodes[] = {T_BOOL, T_CHAR, T_INT,  T_FLOAT, T_COMPLEX,  T_BOX,  T_VERB,  T_ADVERB,
                                   T_CONJ, T_NAME, T_LPAR, T_RPAR,  T_COPULA, T_MARK, T_SYMTAB};

int firstRuleByMasks(const uint32_t types[4]) {
    for (int r = 0; r < PARSE_RULE_COUNT; ++r) {
        const uint32_t* masks = parseTable[r].masks;
        if ((types[0] & masks[0]) && (types[1] & masks[1]) && (types[2] & masks[2]) && (types[3] & masks[3]))
            return r;
    }
    return -1;
}

}  // namespace

TEST(ParseRules, EveryCombinationOfTypesFindsTheFirstRuleWhoseMasksMatch) {
    ArrayHeader headers[4] = {};
    Value entries[4] = {&headers[0], &headers[1], &headers[2], &headers[3]};
    int checked = 0, matched = 0;
    for (uint32_t a : kTypeCodes)
        for (uint32_t b : kTypeCodes)
            for (uint32_t c : kTypeCodes)
                for (uint32_t d : kTypeCodes) {
                    uint32_t types[4] = {a, b, c, d};
                    for (int i = 0; i < 4; ++i) headers[i].type = types[i];
                    int expected = firstRuleByMasks(types);
                    ASSERT_EQ(matchRule(entries), expected) << std::hex << a << ' ' << b << ' ' << c << ' ' << d;
                    ++checked;
                    matched += expected >= 0;
                }
    EXPECT_EQ(checked, 15 * 15 * 15 * 15);
    EXPECT_GT(matched, 0);
}

TEST(ParseRules, ExamplesFromTheTable) {
    ArrayHeader headers[4] = {};
    Value entries[4] = {&headers[0], &headers[1], &headers[2], &headers[3]};
    auto match = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        headers[0].type = a, headers[1].type = b, headers[2].type = c, headers[3].type = d;
        return matchRule(entries);
    };
    EXPECT_EQ(match(T_MARK, T_VERB, T_INT, T_MARK), 0);    // monad
    EXPECT_EQ(match(T_MARK, T_INT, T_VERB, T_INT), 2);     // dyad
    EXPECT_EQ(match(T_LPAR, T_VERB, T_VERB, T_VERB), 5);   // fork
    EXPECT_EQ(match(T_NAME, T_COPULA, T_INT, T_MARK), 11); // assignment
    EXPECT_EQ(match(T_LPAR, T_INT, T_RPAR, T_MARK), 12);   // parenthesis
    EXPECT_EQ(match(T_INT, T_VERB, T_INT, T_MARK), -1);    // a monad needs an edge before the verb
}
