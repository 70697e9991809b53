// docs/reference.md against the primitive table: every primitive has exactly one entry line
// ("verb · ranks _ 0 0 · id 0x2b") under a heading that spells it, with its class and, for a
// verb, the ranks the interpreter gives it. The examples of the document run as a transcript.
#include <gtest/gtest.h>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include "functions/primitives.h"
#include "words/spelling.h"

namespace {

struct DocumentedEntry {
    std::string heading;
    std::string className;
    std::string ranks;  // "_ 0 0", empty for a non-verb
    int line;
};

const char* className(uint32_t type) {
    switch (type) {
    case T_VERB: return "verb";
    case T_ADVERB: return "adverb";
    case T_CONJ: return "conjunction";
    case T_COPULA: return "copula";
    case T_NAME: return "name";
    case T_LPAR: case T_RPAR: return "parenthesis";
    case NOUN_MASK: return "noun";
    default: return "?";
    }
}

std::string rankText(uint8_t rank) { return rank >= 127 ? "_" : std::to_string(rank); }

std::multimap<int, DocumentedEntry> readReference() {
    std::ifstream in(QUARN_REFERENCE_DOC);
    EXPECT_TRUE(in) << "cannot read " << QUARN_REFERENCE_DOC;
    const std::regex entryLine(R"(^(\w+) · (ranks (\S+ \S+ \S+) · )?id 0x([0-9a-f]{2})$)");
    std::multimap<int, DocumentedEntry> entries;
    std::string line, heading;
    std::smatch match;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.rfind("### ", 0) == 0) heading = line;
        else if (std::regex_match(line, match, entryLine))
            entries.insert({std::stoi(match[4], nullptr, 16), {heading, match[1], match[3], number}});
    }
    return entries;
}

TEST(ReferenceDocument, DescribesEveryPrimitiveWithItsClassAndRanks) {
    std::multimap<int, DocumentedEntry> entries = readReference();
    int primitives = 0;
    for (int id = 0; id < 256; ++id) {
        const PrimitiveEntry* primitive = primitiveEntry(uint8_t(id));
        const size_t documented = entries.count(id);
        if (!primitive) {
            EXPECT_EQ(documented, 0u) << "the reference describes id " << id << ", which is no primitive";
            continue;
        }
        ++primitives;
        ASSERT_EQ(documented, 1u) << "id " << id << " should have exactly one entry line";
        const DocumentedEntry& entry = entries.find(id)->second;
        SCOPED_TRACE("reference.md:" + std::to_string(entry.line));
        EXPECT_EQ(entry.className, className(primitive->type));
        if (primitive->type == T_VERB) {
            EXPECT_EQ(entry.ranks, rankText(primitive->monadRank) + " " + rankText(primitive->leftRank) + " " +
                                       rankText(primitive->rightRank));
        } else {
            EXPECT_EQ(entry.ranks, "");
        }
        // The matrix product is spelled by no word; every other entry sits under its spelling,
        // written `s`, or `` s `` when it holds a backtick.
        char spelling[4] = {};
        idSpellingText(uint8_t(id), spelling);
        if (id != ID_MATRIX_PRODUCT) {
            const bool named = entry.heading.find(std::string("`") + spelling + "`") != std::string::npos ||
                               entry.heading.find(std::string("`` ") + spelling + " ``") != std::string::npos;
            EXPECT_TRUE(named) << entry.heading << " does not spell " << spelling;
        }
    }
    EXPECT_GT(primitives, 0);
}

}  // namespace
