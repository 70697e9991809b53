/*
 * Builds random sentences of the interpreter's language as text, from random draws that start at
 * the seed. The constructor sorts the spellings in the primitive table by type; after that next()
 * picks a sentence form and fills it through noun() and verb(), which call each other with a
 * growing depth until they fall back to a single word. Nothing checks that a sentence makes sense,
 * so names may be unset and arguments may not fit. Adding, removing or moving a draw changes what
 * a given seed produces from there on.
 */
#include "sentence_generator.h"
#include "functions/primitives.h"
#include "words/spelling.h"

namespace {

constexpr int kMaxDepth = 4;
constexpr const char* kNames[] = {"a", "b", "c", "f", "g", "x.", "y.", "n0", "n1", "k:"};
constexpr const char* kLiterals[] = {"'abc'", "''", "'a'", "'it''s'", "'y. + 1'", "'$. =. 1'", "'1 2 3'", "a."};
constexpr int kFamilies[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 128};

// The text as a literal constant: in quotes, its own quotes doubled.
std::string quoted(const std::string& text) {
    // The text 'it''s', quotes included, becomes '''it''''s''': each of its four quotes is
    // doubled, then one is added at each end.
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("''") : std::string(1, c);
    return q + "'";
}

}  // namespace

SentenceGenerator::SentenceGenerator(uint64_t seed) : random_(seed) {
    // The vocabulary is the primitive table itself, so every primitive is reached.
    for (int id = 1; id < 256; ++id) {
        // Both ends of this range are left out, even where the table has an entry for them.
        if (id >= ID_HOOK && id <= ID_MATRIX_PRODUCT) continue;
        const PrimitiveEntry* entry = primitiveEntry(uint8_t(id));
        if (!entry) continue;
        // Room for three characters and the terminating NUL that the conversion to std::string
        // relies on.
        char spelling[4];
        idSpellingText(uint8_t(id), spelling);
        switch (entry->type) {
        case T_VERB: verbs_.push_back(spelling); break;
        case T_ADVERB: adverbs_.push_back(spelling); break;
        case T_CONJ: conjunctions_.push_back(spelling); break;
        // Words that are neither verb, adverb nor conjunction go here; only the random run of
        // words in next() draws from them.
        default: others_.push_back(spelling); break;
        }
    }
}

bool SentenceGenerator::chance(int percent) { return int(random_() % 100) < percent; }

// The list must not be empty, since the remainder would then divide by zero.
const std::string& SentenceGenerator::pick(const std::vector<std::string>& words) {
    return words[random_() % words.size()];
}

std::string SentenceGenerator::name() { return kNames[random_() % std::size(kNames)]; }

std::string SentenceGenerator::atom() {
    switch (random_() % 8) {
    case 0: return std::to_string(int(random_() % 7));
    case 1: return "_" + std::to_string(int(random_() % 100));
    case 2: return std::to_string(int(random_() % 10)) + "." + std::to_string(int(random_() % 100));
    case 3: return std::to_string(int(random_() % 5)) + "j" + std::to_string(int(random_() % 5) - 2);
    case 4: {
        static const char* const special[] = {"_", "__", "_.", "1e300", "2147483647", "_2147483648", "1e_5", "0"};
        return special[random_() % std::size(special)];
    }
    case 5: return kLiterals[random_() % std::size(kLiterals)];
    case 6: {
        std::string list;
        // The draw of 0 to 5 counts down through zero, giving one to six digits: a draw of 2 gives
        // three.
        for (int i = int(random_() % 6); i >= 0; --i) list += std::to_string(int(random_() % 10)) + " ";
        return list;
    }
    default: return name();
    }
}

std::string SentenceGenerator::verb(int depth) {
    // At depth 4 a bare primitive ends the recursion, which keeps every sentence finite.
    if (depth >= kMaxDepth) return pick(verbs_);
    switch (random_() % 10) {
    case 0: return pick(verbs_) + " " + pick(adverbs_);
    case 1: return "(" + verb(depth + 1) + " " + pick(conjunctions_) + " " + verb(depth + 1) + ")";
    case 2: return "(" + noun(depth + 1) + " " + pick(conjunctions_) + " " + verb(depth + 1) + ")";
    case 3: return "(" + verb(depth + 1) + " " + pick(conjunctions_) + " " + noun(depth + 1) + ")";
    case 4: return "(" + verb(depth + 1) + " " + verb(depth + 1) + " " + verb(depth + 1) + ")";
    case 5: return "(" + verb(depth + 1) + " " + verb(depth + 1) + ")";
    case 6: {
        int family = kFamilies[random_() % std::size(kFamilies)];
        return "(" + std::to_string(family) + "!:" + std::to_string(int(random_() % 13)) + ")";
    }
    case 7: return "(" + verb(depth + 1) + " \" " + std::to_string(int(random_() % 3)) + ")";
    // These are the names next() defines as verbs, though its noun assignments can rebind them.
    case 8: return chance(50) ? "f" : "g";
    default: return pick(verbs_);
    }
}

std::string SentenceGenerator::noun(int depth) {
    if (depth >= kMaxDepth) return atom();
    switch (random_() % 9) {
    case 0: return verb(depth + 1) + " " + noun(depth + 1);
    case 1: return noun(depth + 1) + " " + verb(depth + 1) + " " + noun(depth + 1);
    case 2: return "(" + noun(depth + 1) + ")";
    case 3: return "<" + noun(depth + 1);
    case 4: return noun(depth + 1) + " ; " + noun(depth + 1);
    // Lengths run from 0 to 3 and 0 to 4, so empty arrays occur and the shape written here holds
    // at most 12 atoms.
    case 5: return "i. " + std::to_string(int(random_() % 4)) + " " + std::to_string(int(random_() % 5));
    case 6: return "(" + name() + " =. " + noun(depth + 1) + ")";
    default: return atom();
    }
}

std::string SentenceGenerator::next() {
    switch (random_() % 12) {
    case 0: {
        // A random run of words: anything the vocabulary can spell, in any order.
        std::string words;
        for (int i = int(random_() % 8); i >= 0; --i) {
            const std::vector<std::string>* lists[] = {&verbs_, &adverbs_, &conjunctions_, &others_};
            words += (chance(30) ? atom() : pick(*lists[random_() % 4])) + " ";
        }
        return words;
    }
    case 1: return name() + " =: " + noun(0);
    case 2: return (chance(50) ? "f =: " : "g =: ") + verb(0);
    case 3: return "f =: (" + std::string(kLiterals[random_() % std::size(kLiterals)]) + ") : ''";
    // Starts at depth 1, so the quoted sentence nests one level less than a plain one.
    case 4: return "\". " + quoted(noun(1));
    default: return noun(0);
    }
}
