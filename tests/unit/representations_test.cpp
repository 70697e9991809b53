// Atomic and boxed representations, their conversion back to values, and text records, on
// functions built directly (the representations dispatch on the id and the operands only).
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "arrays/constructors.h"
#include "functions/primitives.h"
#include "host/representations.h"
#include "words/symbols.h"
#include "workspace_environment.h"

namespace {

// Converts nouns and functions to their atomic, boxed, tree and text record forms, and converts
// the atomic and text forms back. The functions are made with null code pointers, so they can be
// inspected but not applied; what matters is the id, the class and the operands f, g and h. Small
// helpers build such functions and unpack nested boxes, and the tests compare the text found at
// each level. Parsing a text record also assigns its value to the name in the record, which the
// tests read back through the symbol lookup. A second fixture further down covers the tree
// drawings.
class Representations : public WorkspaceTest {};

std::string text(Value v) {
    // An ASSERT macro returns without a value and cannot be used in a function that returns one,
    // so the failure is recorded here and null is handled by hand.
    EXPECT_NE(v, nullptr);
    if (!v) return "<null>";
    EXPECT_EQ(v->type, T_CHAR);
    // The length comes from the count, since an array's characters need not end in a zero byte.
    return std::string(charsOf(v), size_t(v->count));
}

// Returns the stored pointer itself and not a copy, so callers can also test that a value was
// passed through unchanged. The index is not checked and must be below the count.
Value item(Value boxed, int32_t i) {
    EXPECT_EQ(boxed->type, T_BOX);
    return boxesOf(boxed)[i];
}

// The three operands fill f, g and h in order, and the unused ones stay null. All ranks are 127.
Value derived(uint8_t id, uint32_t type, Value f, Value g = nullptr, Value h = nullptr) {
    return makeFunction(id, type, nullptr, nullptr, f, g, h, 127, 127, 127);
}

Value sumReduce() { return derived('/', T_VERB, primitiveValue('+')); }

TEST_F(Representations, AtomicOfNounsAndPrimitives) {
    Value three = scalarInt(3);
    Value rep = atomicRep(three);
    // A noun is represented by a pair: the text 0 as a marker, then the noun itself, compared here
    // by pointer. A primitive has no pair and is just its spelling, which may take two characters.
    ASSERT_NE(rep, nullptr);
    ASSERT_EQ(rep->count, 2);
    EXPECT_EQ(rep->rank, 1);
    EXPECT_EQ(text(item(rep, 0)), "0");
    EXPECT_EQ(item(rep, 1), three);
    EXPECT_EQ(text(atomicRep(primitiveValue('+'))), "+");
    EXPECT_EQ(text(atomicRep(primitiveValue(0x8c))), "-.");
}

TEST_F(Representations, AtomicOfDerivedFunction) {
    Value rep = atomicRep(sumReduce());
    ASSERT_NE(rep, nullptr);
    ASSERT_EQ(rep->count, 2);
    EXPECT_EQ(text(item(rep, 0)), "/");
    // Operands come as a boxed list even when there is a single one, so the reduction is the pair
    // of / and a list of one item.
    Value operands = item(rep, 1);
    ASSERT_EQ(operands->type, T_BOX);
    ASSERT_EQ(operands->count, 1);
    EXPECT_EQ(operands->rank, 1);
    EXPECT_EQ(text(item(operands, 0)), "+");
}

TEST_F(Representations, AtomicOfTrainAndNamedReference) {
    // A fork has no spelling of its own and is marked with the digit 3, followed by its three
    // parts.
    Value fork = derived(ID_FORK, T_VERB, sumReduce(), primitiveValue('%'), primitiveValue('#'));
    Value rep = atomicRep(fork);
    EXPECT_EQ(text(item(rep, 0)), "3");
    ASSERT_EQ(item(rep, 1)->count, 3);
    EXPECT_EQ(text(item(item(rep, 1), 2)), "#");
    // A function with id ~ and a literal operand refers to another by name. The name is a noun, so
    // inside the operand list it appears as the pair of 0 and the text.
    Value named = derived('~', T_VERB, charListFromC("mean"));
    Value nrep = atomicRep(named);
    EXPECT_EQ(text(item(nrep, 0)), "~");
    Value inner = item(item(nrep, 1), 0);
    EXPECT_EQ(text(item(inner, 0)), "0");
    EXPECT_EQ(text(item(inner, 1)), "mean");
}

TEST_F(Representations, BoxedOfDerivedFunctions) {
    // The boxed form follows the written order: operand then adverb, or left operand, conjunction,
    // right operand. The atomic form puts the symbol first.
    Value rep = boxedRep(sumReduce());
    ASSERT_EQ(rep->count, 2);
    EXPECT_EQ(text(item(rep, 0)), "+");
    EXPECT_EQ(text(item(rep, 1)), "/");
    Value three = scalarInt(3);
    Value bond = boxedRep(derived('&', T_VERB, primitiveValue('+'), three));
    ASSERT_EQ(bond->count, 3);
    EXPECT_EQ(text(item(bond, 0)), "+");
    EXPECT_EQ(text(item(bond, 1)), "&");
    EXPECT_EQ(item(bond, 2), three);
}

TEST_F(Representations, BoxedOfTrainsShowsOnlyTheirParts) {
    Value fork = boxedRep(derived(ID_FORK, T_VERB, sumReduce(), primitiveValue('%'), primitiveValue('#')));
    ASSERT_EQ(fork->count, 3);
    // The first part is a derived verb and so is a nested box, while primitives are plain text.
    EXPECT_EQ(item(fork, 0)->type, T_BOX);
    EXPECT_EQ(text(item(item(fork, 0), 1)), "/");
    EXPECT_EQ(text(item(fork, 1)), "%");
    EXPECT_EQ(text(item(fork, 2)), "#");
    Value hook = boxedRep(derived(ID_HOOK, T_VERB, primitiveValue(','), primitiveValue('#')));
    ASSERT_EQ(hook->count, 2);
    EXPECT_EQ(text(item(hook, 0)), ",");
    EXPECT_EQ(text(item(hook, 1)), "#");
}

TEST_F(Representations, BoxedOfNamesAndPrimitives) {
    EXPECT_EQ(text(boxedRep(primitiveValue('+'))), "+");
    EXPECT_EQ(text(boxedRep(derived('~', T_VERB, charListFromC("mean")))), "mean");
    // A reference may also hold a single byte in place of a name; 0xce is shown by its spelling.
    EXPECT_EQ(text(boxedRep(derived('~', T_VERB, scalarChar(0xce)))), "y.");
    // A reference inside a derived function is shown by its name too.
    Value outer = boxedRep(derived('/', T_VERB, derived('~', T_VERB, charListFromC("f"))));
    EXPECT_EQ(text(item(outer, 0)), "f");
    Value noun = intProgression(3, 0, 1);
    // A noun is its own boxed form, and the same pointer comes back.
    EXPECT_EQ(boxedRep(noun), noun);
}

TEST_F(Representations, BoxedOfAgendaShowsTheGerundsFunctions) {
    // The gerund in f holds atomic forms and the list in h holds the matching functions. For the
    // second item the two can be told apart: its atomic form starts with /, while the boxed form
    // checked below has / at index 1.
    Value gerund = allocList(T_BOX, 2);
    boxesOf(gerund)[0] = atomicRep(primitiveValue('+'));
    boxesOf(gerund)[1] = atomicRep(sumReduce());
    Value functions = allocList(T_BOX, 2);
    boxesOf(functions)[0] = primitiveValue('+');
    boxesOf(functions)[1] = sumReduce();
    Value agenda = derived(0xa2, T_VERB, gerund, primitiveValue(0xe0), functions);
    Value rep = boxedRep(agenda);
    ASSERT_EQ(rep->count, 3);
    Value shown = item(rep, 0);
    ASSERT_EQ(shown->count, 2);
    EXPECT_EQ(text(item(shown, 0)), "+");
    EXPECT_EQ(text(item(item(shown, 1), 1)), "/");
    EXPECT_EQ(text(item(rep, 1)), "@.");
    EXPECT_EQ(text(item(rep, 2)), "0:");
}

TEST_F(Representations, FromAtomicOfNounsAndPrimitives) {
    Value three = scalarInt(3);
    // The round trip returns the very value that was wrapped, not a copy of it.
    EXPECT_EQ(atomicToValue(atomicRep(three)), three);
    Value plus = atomicToValue(charListFromC("+"));
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(plus->type, T_VERB);
    EXPECT_EQ(idOf(plus), '+');
    // A single character atom is accepted like a list of one character.
    Value fromScalar = atomicToValue(scalarChar('#'));
    ASSERT_NE(fromScalar, nullptr);
    EXPECT_EQ(idOf(fromScalar), '#');
    // A primitive can have more than one spelling; this one leads to the same id as #.
    Value alternate = atomicToValue(charListFromC("NO."));
    ASSERT_NE(alternate, nullptr);
    EXPECT_EQ(idOf(alternate), '#');
    // The text 0 alone marks a noun, but with the colon it is a word of its own and gives a verb.
    Value zeroVerb = atomicToValue(charListFromC("0:"));
    ASSERT_NE(zeroVerb, nullptr);
    EXPECT_EQ(idOf(zeroVerb), 0xe0);
}

TEST_F(Representations, FromAtomicErrors) {
    // The null check guards the input, so that a failed allocation cannot pass for the expected
    // error. The error is cleared at the end because each case must set its own code.
    auto expectError = [](Value r, int code, const char* what) {
        ASSERT_NE(r, nullptr) << what;
        EXPECT_EQ(atomicToValue(r), nullptr) << what;
        EXPECT_EQ(session.errorCode, code) << what;
        clearError();
    };
    auto pair = [](Value a, Value b) {
        Value z = allocList(T_BOX, 2);
        boxesOf(z)[0] = a;
        boxesOf(z)[1] = b;
        return z;
    };
    expectError(charListFromC("abc"), E_SPELLING, "a name");
    expectError(charListFromC("+ -"), E_SPELLING, "two words");
    expectError(charListFromC(""), E_SPELLING, "no word");
    expectError(charListFromC("7"), E_SPELLING, "a number");
    expectError(charListFromC("0"), E_LENGTH, "noun without its value");
    expectError(intProgression(2, 0, 1), E_DOMAIN, "not literal");
    expectError(pair(scalarInt(1), scalarInt(2)), E_DOMAIN, "first item not literal");
    // The shape 1 2 gives the two items a pair would have, so the rank alone is what gets refused.
    int32_t shape[2] = {1, 2};
    Value table = allocArray(T_BOX, 2, 2, shape);
    boxesOf(table)[0] = charListFromC("0");
    boxesOf(table)[1] = scalarInt(1);
    expectError(table, E_RANK, "boxed table");
    // One list of three valid operands serves two cases: too many for a hook, and too many for an
    // adverb.
    Value ops = allocList(T_BOX, 3);
    for (int i = 0; i < 3; ++i) boxesOf(ops)[i] = charListFromC("+");
    expectError(pair(charListFromC("2"), ops), E_LENGTH, "hook of three");
    expectError(pair(charListFromC("/"), ops), E_LENGTH, "adverb with three operands");
    // A primitive verb takes no operand list, not even an empty one.
    expectError(pair(charListFromC("+"), allocList(T_BOX, 0)), E_DOMAIN, "verb with operands");
    Value one = allocList(T_BOX, 1);
    // The operand is well formed by itself, but an adverb cannot be the operand of another adverb.
    boxesOf(one)[0] = charListFromC("/");
    expectError(pair(charListFromC("/"), one), E_DOMAIN, "adverb operand");
    expectError(pair(charListFromC("/"), charListFromC("+")), E_DOMAIN, "operands not boxed");
}

TEST_F(Representations, TextRecordOfLiteralAndBoxed) {
    // A record is a length, a type letter, the name, the rank, the shape and the atoms. The length
    // counts what follows its own digits: the ten characters of cc 1 3 abc.
    EXPECT_EQ(text(textRecord(charListFromC("c"), charListFromC("abc"))), "10cc 1 3 abc");
    // A null name is written as a dash, and an atom has rank 0 and no shape.
    EXPECT_EQ(text(textRecord(nullptr, scalarChar('z'))), "6c- 0 z");
    int32_t shape[2] = {2, 2};
    Value table = allocArray(T_CHAR, 4, 2, shape);
    std::memcpy(charsOf(table), "abcd", 4);
    EXPECT_EQ(text(textRecord(charListFromC("t"), table)), "13ct 2 2 2 abcd");
    Value boxed = allocList(T_BOX, 2);
    boxesOf(boxed)[0] = charListFromC("ab");
    boxesOf(boxed)[1] = allocList(T_CHAR, 0);
    // Boxed items follow as complete unnamed records with no blank between them. The header takes
    // 8 characters and the items 10 and 8, which makes 26. The empty item still ends with the
    // blank after its shape.
    EXPECT_EQ(text(textRecord(charListFromC("b"), boxed)), "26xbb 1 2 9c- 1 2 ab7c- 1 0 ");
    EXPECT_EQ(text(textRecord(charListFromC("p"), primitiveValue('+'))), "9xvp 1 1 +");
    // A function is written with the letters xv and its atomic form as the contents: 8 characters
    // of header, 9 for the symbol and 19 for the operand list, 36 in all.
    EXPECT_EQ(text(textRecord(charListFromC("s"), sumReduce())), "36xvs 1 2 8c- 1 1 /17xb- 1 1 8c- 1 1 +");
    EXPECT_EQ(text(textRecord(scalarChar(0xcd), charListFromC("q"))), "9cx. 1 1 q");
}

TEST_F(Representations, ParsingRecordsAssignsAndReturnsTheLast) {
    Value v = parseRecords(charListFromC("10cc 1 3 abc"));
    EXPECT_EQ(text(v), "abc");
    EXPECT_EQ(text(lookupName(charListFromC("c"))), "abc");
    // Blanks before, between and after records are skipped. The first record has no name, and the
    // value of the last one is returned.
    Value last = parseRecords(charListFromC("  6c- 0 z  13ct 2 2 2 abcd "));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->rank, 2);
    EXPECT_EQ(shapeData(last)[0], 2);
    EXPECT_EQ(std::string(charsOf(last), 4), "abcd");
    Value scalar = lookupName(charListFromC("t"));
    ASSERT_NE(scalar, nullptr);
    // Text without a record gives the shared empty list and not an error.
    EXPECT_EQ(parseRecords(charListFromC("   ")), constants.emptyList);
    Value boxed = parseRecords(charListFromC("26xbb 1 2 9c- 1 2 ab7c- 1 0 "));
    ASSERT_NE(boxed, nullptr);
    ASSERT_EQ(boxed->type, T_BOX);
    EXPECT_EQ(text(item(boxed, 0)), "ab");
    EXPECT_EQ(item(boxed, 1)->count, 0);
    EXPECT_EQ(item(boxed, 1)->type, T_CHAR);
    Value plus = parseRecords(charListFromC("9xvp 1 1 +"));
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(plus->type, T_VERB);
    EXPECT_EQ(idOf(plus), '+');
    EXPECT_EQ(lookupName(charListFromC("p"))->type, T_VERB);
}

TEST_F(Representations, ParsingErrors) {
    // Each case pairs a malformed text with the error it must raise. In 10cc 1 4 abc, for example,
    // the length is right, but the shape asks for four atoms and three are left.
    struct Case {
        const char* text;
        int error;
    } cases[] = {
        {"5cc 1 3", E_LENGTH},           // L below 6
        {"20cc 1 3 abc", E_LENGTH},      // L past the end
        {"10qc 1 3 abc", E_DOMAIN},      // type letter
        {"10xqc 1 3 ab", E_DOMAIN},      // second type letter
        {"abc", E_DOMAIN},               // no length
        {"_6c- 0 z", E_DOMAIN},          // negative length
        {"10cc 1 4 abc", E_LENGTH},      // shape and body disagree
        {"8cabc1234", E_ILL_NAME},     // no blank after the name
        {"8c 1 3 ab", E_ILL_NAME},       // empty name
        {"7c1a 0 z", E_ILL_NAME},        // not a name
        {"6c- 0z ", E_DOMAIN},           // blank missing after the rank
        {"8c- 200 z", E_LIMIT},          // rank above 127
        {"18xb- 1 1 9xv- 1 1 +", E_DOMAIN},  // a function nested in a box
        {"17xb- 1 2 8c- 1 1 a", E_LENGTH},   // fewer nested records than atoms
        {"9xvp 1 1 /", E_DOMAIN},        // a verb record holding an adverb
    };
    // The text labels a failure, and clearing the error keeps one case's code from satisfying the
    // next.
    for (const Case& c : cases) {
        EXPECT_EQ(parseRecords(charListFromC(c.text)), nullptr) << c.text;
        EXPECT_EQ(session.errorCode, c.error) << c.text;
        clearError();
    }
    EXPECT_EQ(parseRecords(intProgression(2, 0, 1)), nullptr);
    EXPECT_EQ(session.errorCode, E_DOMAIN);
}

TEST_F(Representations, FailedParseKeepsEarlierAssignments) {
    // Records are assigned as they are read. The bad type letter in the second one stops the
    // parse, but the first assignment is not undone.
    EXPECT_EQ(parseRecords(charListFromC("9ckept 0 k 10qc 1 3 abc")), nullptr);
    EXPECT_EQ(session.errorCode, E_DOMAIN);
    clearError();
    Value kept = lookupName(charListFromC("kept"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(charsOf(kept)[0], 'k');
}

}  // namespace

namespace {

class TreeRepresentation : public WorkspaceTest {};

// The rows of a literal table, box-drawing bytes written as letters: H horizontal bar,
// < top-left, L bottom-left, | vertical bar, + cross, } right tee, { left tee, ^ bottom tee.
std::vector<std::string> rowsOf(Value table) {
    EXPECT_NE(table, nullptr);
    std::vector<std::string> rows;
    if (!table) return rows;
    EXPECT_EQ(table->rank, 2);
    int32_t h = shapeData(table)[0], w = shapeData(table)[1];
    for (int32_t r = 0; r < h; ++r) {
        // The rows lie one after another without separators, so row r starts at r * w.
        std::string row(charsOf(table) + size_t(r) * size_t(w), size_t(w));
        for (char& c : row) {
            // Plain char may be signed, and a byte such as 0xC4 would then be negative and match
            // no case; the cast prevents that.
            switch (uint8_t(c)) {
            case 0xC4: c = 'H'; break;
            case 0xDA: c = '<'; break;
            case 0xC0: c = 'L'; break;
            case 0xB3: c = '|'; break;
            case 0xC5: c = '+'; break;
            case 0xB4: c = '}'; break;
            case 0xC3: c = '{'; break;
            case 0xC1: c = '^'; break;
            default: break;
            }
        }
        rows.push_back(row);
    }
    return rows;
}

Value verb(uint8_t id, Value f, Value g = nullptr, Value h = nullptr) {
    return makeFunction(id, T_VERB, nullptr, nullptr, f, g, h, 127, 127, 127);
}

TEST_F(TreeRepresentation, NounIsOneLine) {
    EXPECT_EQ(rowsOf(treeRep(charListFromC("a"), scalarInt(7))), std::vector<std::string>{"H a HH 7"});
    EXPECT_EQ(rowsOf(treeRep(charListFromC("t"), charListFromC("xyz"))), std::vector<std::string>{"H t HH xyz"});
}

TEST_F(TreeRepresentation, ForkOfMean) {
    // The fork has no symbol to draw, so the name leads straight into the branches, on the row of
    // the middle child. Rows are padded with blanks to equal width.
    Value mean = verb(ID_FORK, verb('/', primitiveValue('+')), primitiveValue('%'), primitiveValue('#'));
    std::vector<std::string> expected = {
        "         <H / HHH +",
        "H mean HH+H %      ",
        "         LH #      ",
    };
    EXPECT_EQ(rowsOf(treeRep(charListFromC("mean"), mean)), expected);
}

TEST_F(TreeRepresentation, TwoChildrenJoinOnTheSecondBranch) {
    // With two children there is no middle row. The label takes the lower one, and its joint is a
    // bottom tee.
    Value bond = verb('&', primitiveValue('+'), scalarInt(3));
    std::vector<std::string> expected = {
        "          <H +",
        "H f HH & H^H 3",
    };
    EXPECT_EQ(rowsOf(treeRep(charListFromC("f"), bond)), expected);
}

TEST_F(TreeRepresentation, NestedNodesAreSeparated) {
    // (+/) & (-/): each child is a node of its own, drawn one above the other.
    Value bond = verb('&', verb('/', primitiveValue('+')), verb('/', primitiveValue('-')));
    std::vector<std::string> expected = {
        "          <H / HHH +",
        "H g HH & H^H / HHH -",
    };
    EXPECT_EQ(rowsOf(treeRep(charListFromC("g"), bond)), expected);
}

TEST_F(TreeRepresentation, TallNounsBranchFromTheirMiddleRowAndTheLabelFollowsTheBranches) {
    int32_t shape[2] = {3, 1};
    Value column = allocArray(T_INT, 3, 2, shape);
    for (int i = 0; i < 3; ++i) intsOf(column)[i] = i;
    // The children branch at rows 0 and 2, the second being the middle of the column's rows 1 to
    // 3. The label goes halfway between, on row 1.
    Value bond = verb('&', primitiveValue('+'), column);
    std::vector<std::string> expected = {
        "          <H +",
        "H h HH & H}  0",
        "          LH 1",
        "             2",
    };
    EXPECT_EQ(rowsOf(treeRep(charListFromC("h"), bond)), expected);
}

TEST_F(TreeRepresentation, ABlankLineSeparatesChildrenWhoseBranchesWouldTouch) {
    // Each child is two rows high, and the lower branch of one would meet the upper branch of the
    // next. With the separating row, the children's labels stand on rows 1 and 4, and the parent's
    // on row 3, the half row being rounded down the page.
    Value plus3 = verb('&', primitiveValue('+'), scalarInt(3));
    Value minus4 = verb('&', primitiveValue('-'), scalarInt(4));
    std::vector<std::string> expected = {
        "                <H +",
        "          <H & H^H 3",
        "          |         ",
        "H q HH & H}     <H -",
        "          LH & H^H 4",
    };
    EXPECT_EQ(rowsOf(treeRep(charListFromC("q"), verb('&', plus3, minus4))), expected);
}

Value gerundOf(std::initializer_list<Value> functions) {
    Value z = allocList(T_BOX, int32_t(functions.size()));
    int32_t i = 0;
    // Stores the atomic form of each function, as a gerund does, in the order given.
    for (Value f : functions) boxesOf(z)[i++] = atomicRep(f);
    return z;
}

TEST_F(TreeRepresentation, TiedGerundShowsItsFunctions) {
    // The tie sits in f and its right operand, the gerund, in g. The gerund node has no label, so
    // a plain bar leads to its two functions.
    Value tied = makeFunction(ID_CURRY, T_ADVERB, nullptr, nullptr, primitiveValue('`'),
                              gerundOf({primitiveValue('+'), primitiveValue('-')}), nullptr, 0, 0, 0);
    std::vector<std::string> expected = {
        "      <H `    ",
        "H c HH}   <H +",
        "      LHHH^H -",
    };
    EXPECT_EQ(rowsOf(treeRep(charListFromC("c"), tied)), expected);
}

TEST_F(TreeRepresentation, AgendaShowsTheFunctionsOfItsGerund) {
    Value functions = allocList(T_BOX, 2);
    boxesOf(functions)[0] = primitiveValue('+');
    boxesOf(functions)[1] = primitiveValue('-');
    // The function list in h gets no branch of its own; the drawing has two children, the gerund
    // and the selecting verb.
    Value agenda = verb(0xa2, gerundOf({primitiveValue('+'), primitiveValue('-')}), primitiveValue(0xe0), functions);
    std::vector<std::string> expected = {
        "                <H +",
        "           <HHHH^H -",
        "H a HH @. H^H 0:    ",
    };
    EXPECT_EQ(rowsOf(treeRep(charListFromC("a"), agenda)), expected);
}

TEST_F(TreeRepresentation, NamedReferencesAreLeaves) {
    // The reference is drawn as the bare name, with no node for ~, and the hook, like the fork,
    // has no label.
    Value hook = verb(ID_HOOK, verb('~', charListFromC("f")), primitiveValue('#'));
    std::vector<std::string> expected = {
        "      <H f",
        "H k HH^H #",
    };
    EXPECT_EQ(rowsOf(treeRep(charListFromC("k"), hook)), expected);
}

}  // namespace
