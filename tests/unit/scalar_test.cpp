// Unit tests of the scalar subsystem: tolerant comparisons, tolerant floor and ceiling,
// integer arguments of operators, and the scalar verbs through tables of cases.
//
// Values in the tables are written as  <type>[<shape>]:<atoms>  where the type is b (boolean),
// i (integer), f (floating), c (complex, re j im) or s (literal, the atoms are the characters);
// the shape may be left out for a list. Negative numbers may be written with _ as in the
// language. An expected result starting with ! is an error message.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "arrays/constructors.h"
#include "functions/primitive_entries.h"
#include "scalar/atomic.h"
#include "core/errors.h"
#include "session/session.h"
#include "core/state.h"
#include "workspace_environment.h"

namespace {

// Each underscore turns into a minus before anything is compared, so the language's infinity signs
// arrive here as bare minuses: "_" becomes "-" and gives plus infinity, "__" becomes "--" and
// gives minus infinity. "_4" becomes "-4" and goes on to strtod, which also reads "nan" and
// exponents such as "1e300". An atom that strtod cannot read comes out as 0.
double number(std::string text) {
    for (char& c : text)
        if (c == '_') c = '-';
    if (text == "-") return INFINITY;
    if (text == "--") return -INFINITY;
    return std::strtod(text.c_str(), nullptr);
}

// There is no letter for boxes here, although letterOfType below can name them, so the tests with
// boxed arguments build them by hand.
uint32_t typeOfLetter(char c) {
    switch (c) {
    case 'b': return T_BOOL;
    case 'i': return T_INT;
    case 'f': return T_FLOAT;
    case 'c': return T_COMPLEX;
    case 's': return T_CHAR;
    default: return 0;
    }
}

char letterOfType(uint32_t t) {
    switch (t) {
    case T_BOOL: return 'b';
    case T_INT: return 'i';
    case T_FLOAT: return 'f';
    case T_COMPLEX: return 'c';
    case T_CHAR: return 's';
    case T_BOX: return 'x';
    default: return '?';
    }
}

// The second character decides the shape: "i:1" is a list of one atom, while "i[]:1" is a scalar,
// and several verbs treat the two differently. The value is allocated with the final type, then
// filled atom by atom.
Value make(const std::string& text) {
    uint32_t type = typeOfLetter(text[0]);
    size_t colon = text.find(':');
    std::string atoms = text.substr(colon + 1);
    std::vector<std::string> words;
    // Literal atoms are split by character, not by blanks, so a space after the colon would count
    // as an atom. "s:" gives no atoms and so an empty list.
    if (type == T_CHAR) {
        for (char c : atoms) words.push_back(std::string(1, c));
    } else {
        std::istringstream in(atoms);
        for (std::string w; in >> w;) words.push_back(w);
    }
    // Without brackets the shape is a single axis as long as the number of atoms found.
    std::vector<int32_t> shape{int32_t(words.size())};
    if (text[1] == '[') {
        shape.clear();
        // For "i[2 3]:..." the bracket closes at position 5, so three characters from position 2
        // are read, "2 3". For "i[]:10" the length is 0, no number is read and the rank stays 0.
        std::istringstream in(text.substr(2, text.find(']') - 2));
        for (int32_t n; in >> n;) shape.push_back(n);
    }
    // The product starts at 1, so an empty shape asks for exactly one atom, as a scalar must have,
    // and a shape such as [0 3] asks for none.
    int32_t count = 1;
    for (int32_t n : shape) count *= n;
    // This is EXPECT and not ASSERT because the fatal form returns without a value and so needs a
    // void function. The case text is streamed so that a miscounted table entry can be found.
    EXPECT_EQ(size_t(count), words.size()) << text;
    Value z = allocArray(type, count, int32_t(shape.size()), shape.data());
    for (int32_t i = 0; i < count; ++i) {
        const std::string& w = words[size_t(i)];
        switch (type) {
        case T_BOOL: bytesOf(z)[i] = uint8_t(number(w)); break;
        // Passing through a double loses nothing, since a double holds each 32-bit integer
        // exactly, including _2147483648.
        case T_INT: intsOf(z)[i] = int32_t(number(w)); break;
        case T_FLOAT: floatsOf(z)[i] = number(w); break;
        case T_CHAR: charsOf(z)[i] = w[0]; break;
        case T_COMPLEX: {
            size_t j = w.find('j');
            // Without a j, find returns npos, the first substr takes the whole word and the
            // imaginary part is 0. With one, both halves go through number(), so "_3j_4" gives -3
            // and -4.
            complexesOf(z)[i] = {number(w.substr(0, j)), j == std::string::npos ? 0 : number(w.substr(j + 1))};
            break;
        }
        }
    }
    return z;
}

// Thirteen significant digits hide the last rounding differences: 1.00000000000001 prints as 1.
// Expected texts without a shape pass through the same function, so they may be written with more
// digits than are compared. Infinities and NaN are spelled out here so that the text does not
// depend on the C library.
std::string formatNumber(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char text[40];
    // Negative zero equals 0 and is replaced by positive zero, so a result of -0.0 prints as "0"
    // and not as "-0".
    std::snprintf(text, sizeof text, "%.13g", v == 0 ? 0.0 : v);
    return text;
}

// Turns a result into text that can be compared with a table entry. A null result becomes "!" and
// the message of the session's current error, so it must be rendered before that error is cleared.
std::string render(Value z) {
    if (!z) {
        const char* message = errorMessage(session.errorCode);
        return std::string("!") + (message ? message : "null without an error");
    }
    // A value returned while an error is pending breaks the convention that a verb gives either a
    // result or an error. This text equals no expected entry, so such a case fails.
    if (errorPending()) return "result with an error pending";
    std::string s(1, letterOfType(z->type));
    s += '[';
    // The shape is printed even for lists, which is why normalised() has to add it to entries that
    // leave it out.
    for (int32_t i = 0; i < z->rank; ++i) s += (i ? " " : "") + std::to_string(shapeData(z)[i]);
    s += "]:";
    for (int32_t i = 0; i < z->count; ++i) {
        // Characters are joined without blanks, as make() reads them: two letters give "s[2]:ab",
        // two integers "i[2]:1 2".
        if (i && z->type != T_CHAR) s += ' ';
        switch (z->type) {
        case T_BOOL: s += std::to_string(bytesOf(z)[i]); break;
        case T_INT: s += std::to_string(intsOf(z)[i]); break;
        case T_FLOAT: s += formatNumber(floatsOf(z)[i]); break;
        case T_CHAR: s += charsOf(z)[i]; break;
        case T_COMPLEX:
            s += formatNumber(complexesOf(z)[i].re) + "j" + formatNumber(complexesOf(z)[i].im);
            break;
        default: s += "?";
        }
    }
    return s;
}

// The expected text with a list's shape filled in, so tables may leave it out.
std::string normalised(const std::string& expected) {
    // Errors and entries with a shape are returned untouched, so they must be spelled as render()
    // prints them: "-9" and not "_9", with no more than thirteen digits. Other entries go through
    // make() and render(): "i:1 _2" becomes "i[2]:1 -2".
    if (expected[0] == '!' || expected[1] == '[') return expected;
    Value v = make(expected);
    return render(v);
}

// Tables look verbs up with at(), so a misspelled symbol throws instead of quietly adding a null
// entry. The same symbol can stand for different functions here and in monads(): "*" is multiply
// with two arguments and signum with one.
const std::map<std::string, DyadFn>& dyads() {
    static const std::map<std::string, DyadFn> table{
        {"+", plus},        {"-", minus},         {"*", multiply},   {"%", divide},     {"|", residue},
        {"<.", lesserOf},   {">.", greaterOf},    {"<", lessThan},   {"<:", lessEqual}, {">", greaterThan},
        {">:", greaterEqual}, {"=", equal},       {"~:", notEqual},  {"+.", gcd},       {"*.", lcm},
        {"+:", notOr},      {"*:", notAnd},       {"-:", match},     {"^", power},      {"^.", logarithm},
        {"%:", root},       {"o.", circle},       {"j.", complexOf}, {"r.", polar},     {"!", binomial},
        {"c.", characteristicDyad}, {"p.", polynomialDyad},
    };
    return table;
}

const std::map<std::string, MonadFn>& monads() {
    static const std::map<std::string, MonadFn> table{
        {"+", conjugate},   {"-", negate},       {"*", signum},     {"%", reciprocal},  {"|", magnitude},
        {"<.", floorVerb},  {">.", ceilingVerb}, {"<:", decrement}, {">:", increment},  {"-.", notVerb},
        {"+:", doubleVerb}, {"*:", square},      {"-:", halve},     {"^", exponential}, {"^.", naturalLog},
        {"%:", squareRoot}, {"o.", piTimes},     {"j.", imaginary}, {"r.", unitPolar},  {"!", factorial},
        {"?", roll},        {"c.", characteristicMonad}, {"p.", polynomialMonad},
    };
    return table;
}

// The fields are in the order in which the sentence is read, left argument, verb, right argument,
// so a table row looks like the expression it tests.
struct DyadCase {
    const char* x;
    const char* verb;
    const char* y;
    const char* expected;
};

struct MonadCase {
    const char* verb;
    const char* y;
    const char* expected;
};

class Scalar : public WorkspaceTest {
protected:
    // A test may leave the tolerance at 0, as TolerantEquality does. It is put back to 2^-44 while
    // the session is still up, before the base class tears down.
    void TearDown() override {
        session.comparisonTolerance = std::ldexp(1.0, -44);
        WorkspaceTest::TearDown();
    }
    // The rendering of what compute() returns, made and rendered with no error pending before
    // or after.
    template <class Compute>
    std::string renderedClean(Compute compute) {
        // An error left from earlier would make render() report a pending error for a good result.
        // compute() builds its arguments after this point, so a failure while making them is seen
        // too. The second clear comes after rendering, because the text of a failed case is read
        // from the session's error code.
        clearError();
        std::string text = render(compute());
        clearError();
        return text;
    }
    std::string applyDyadCase(const DyadCase& c) {
        return renderedClean([&] { return dyads().at(c.verb)(make(c.x), make(c.y), nullptr); });
    }
    std::string applyMonadCase(const MonadCase& c) {
        return renderedClean([&] { return monads().at(c.verb)(make(c.y), nullptr); });
    }
    // EXPECT lets the remaining rows run after a failure, and the streamed sentence tells which
    // row it was.
    void runDyads(const std::vector<DyadCase>& cases) {
        for (const DyadCase& c : cases)
            EXPECT_EQ(applyDyadCase(c), normalised(c.expected)) << c.x << "  " << c.verb << "  " << c.y;
    }
    void runMonads(const std::vector<MonadCase>& cases) {
        for (const MonadCase& c : cases)
            EXPECT_EQ(applyMonadCase(c), normalised(c.expected)) << c.verb << "  " << c.y;
    }
};

// About 5.7e-14, the value that TearDown restores. It serves to build test values near the limit;
// changing it does not change the session's tolerance.
const double kTolerance = std::ldexp(1.0, -44);

}  // namespace

TEST_F(Scalar, TolerantEquality) {
    // The difference, 2^-45, is half the tolerance, so the two count as equal.
    EXPECT_TRUE(tolerantEqual(1, 1 + std::ldexp(1.0, -45)));
    // The tolerance is relative to the size of the arguments, so nothing but zero equals zero,
    // however small the other number is.
    EXPECT_FALSE(tolerantEqual(0, 1e-300));
    // A tolerance scaled by an infinite argument would itself be infinite and accept each finite
    // number, so infinities have to be compared exactly.
    EXPECT_FALSE(tolerantEqual(INFINITY, 1e308));
    EXPECT_TRUE(tolerantEqual(INFINITY, INFINITY));
    EXPECT_FALSE(tolerantEqual(1e-20, -1e-20));
    EXPECT_FALSE(tolerantEqual(NAN, NAN));
    // Half a tolerance lies inside the limit and four tolerances lie outside. The distance from
    // the limit itself keeps the rounding of the products from deciding the outcome.
    EXPECT_TRUE(tolerantEqual(100, 100 * (1 + kTolerance / 2)));
    EXPECT_FALSE(tolerantEqual(100, 100 * (1 + 4 * kTolerance)));
    // With tolerance 0 the comparison is exact, so the pair that was equal at the top of this test
    // now differs.
    session.comparisonTolerance = 0;
    EXPECT_FALSE(tolerantEqual(1, 1 + std::ldexp(1.0, -45)));
    EXPECT_TRUE(tolerantEqual(3, 3));
}

// Order follows tolerant equality: two numbers that count as equal are not less than each other,
// yet each is less than or equal to the other. nearOne is half a tolerance above 1, while 1.001 is
// far outside it.
TEST_F(Scalar, TolerantOrder) {
    double nearOne = 1 + std::ldexp(1.0, -45);
    EXPECT_FALSE(tolerantLess(1, nearOne));
    EXPECT_TRUE(tolerantLessEqual(nearOne, 1));
    EXPECT_TRUE(tolerantLess(1, 1.001));
    EXPECT_FALSE(tolerantLessEqual(1.001, 1));
}

// 2.9999999999999996 and 3.0000000000000004 are the doubles next to 3 on either side, so floor and
// ceiling both have to give 3. The negative halves tell floor from truncation: -2.5 goes down to
// -3 and up to -2. Infinities come back unchanged.
TEST_F(Scalar, TolerantFloorAndCeiling) {
    EXPECT_EQ(tolerantFloor(2.9999999999999996), 3);
    EXPECT_EQ(tolerantFloor(-0.5), -1);
    EXPECT_EQ(tolerantFloor(2.5), 2);
    EXPECT_EQ(tolerantFloor(-2.5), -3);
    EXPECT_EQ(tolerantFloor(2.9), 2);
    EXPECT_EQ(tolerantCeiling(3.0000000000000004), 3);
    EXPECT_EQ(tolerantCeiling(2.5), 3);
    EXPECT_EQ(tolerantCeiling(-2.5), -2);
    EXPECT_EQ(tolerantCeiling(3.1), 4);
    EXPECT_EQ(tolerantFloor(INFINITY), INFINITY);
    EXPECT_EQ(tolerantFloor(-INFINITY), -INFINITY);
    EXPECT_EQ(tolerantCeiling(INFINITY), INFINITY);
    EXPECT_EQ(tolerantCeiling(-INFINITY), -INFINITY);
}

TEST_F(Scalar, IntegerArgument) {
    auto limited = [this](int32_t limit, const char* y) {
        return renderedClean([&] { return integerArgument(limit, make(y)); });
    };
    // Floating arguments beyond the limit are clamped to it with their sign kept, and the
    // infinities further down follow the same rule.
    EXPECT_EQ(limited(127, "f[]:1e9"), "i[]:127");
    EXPECT_EQ(limited(127, "f[]:_1e9"), "i[]:-127");
    EXPECT_EQ(limited(127, "f[]:2.5"), "!domain error");
    // An argument that is already integer is not clamped: 1000 passes although the limit is 127.
    EXPECT_EQ(limited(127, "i[]:1000"), "i[]:1000");
    EXPECT_EQ(limited(127, "f:3 _ __"), "i[3]:3 127 -127");
    // A floating value need only be tolerantly integral, so the double just below 3 gives 3, while
    // 2.5 above is a domain error.
    EXPECT_EQ(limited(127, "f:2.9999999999999996"), "i[1]:3");
    EXPECT_EQ(limited(2147483647, "f:_"), "i[1]:2147483647");
    EXPECT_EQ(limited(127, "b:1 0"), "i[2]:1 0");
    EXPECT_EQ(limited(127, "s:ab"), "!domain error");
    // A complex argument is accepted when its imaginary part is zero, and then follows the rules
    // for real numbers; 2j1 is refused.
    EXPECT_EQ(limited(127, "c:2j0"), "i[1]:2");
    EXPECT_EQ(limited(127, "c:2j1"), "!domain error");
}

// The two arguments are passed by reference and replaced by converted values, so callers must go
// on with the variables and not with older copies of them. The third argument is the lowest type
// the verb can work in.
TEST_F(Scalar, ResolveDyadTypesConvertsInPlace) {
    Value x = make("b:1 0"), y = make("f:2.5 3");
    EXPECT_EQ(resolveDyadTypes(x, y, T_BOOL), T_FLOAT);
    EXPECT_EQ(render(x), "f[2]:1 0");
    // An empty literal has no characters to object to, so it takes the type of the other argument;
    // here e itself becomes integer.
    Value e = make("s:"), n = make("i:1 2");
    EXPECT_EQ(resolveDyadTypes(e, n, T_BOOL), T_INT);
    EXPECT_EQ(e->type, T_INT);
    // When both are empty the result is the lowest type asked for, boolean here and complex in the
    // next pair, and e1 keeps its literal type.
    Value e1 = make("s:"), e2 = make("f:");
    EXPECT_EQ(resolveDyadTypes(e1, e2, T_BOOL), T_BOOL);
    EXPECT_EQ(e1->type, T_CHAR);
    Value e3 = make("s:"), e4 = make("f:");
    EXPECT_EQ(resolveDyadTypes(e3, e4, T_COMPLEX), T_COMPLEX);
    Value s = make("s:a"), i = make("i:1");
    EXPECT_EQ(resolveDyadTypes(s, i, T_BOOL), 0u);
    EXPECT_EQ(session.errorCode, E_DOMAIN);
    // The refused pair above returned type 0 and left a domain error. It must be cleared, or the
    // render() at the end would report a result with an error pending.
    clearError();
    Value m = make("f:2.5");
    EXPECT_EQ(resolveMonadType(m, T_COMPLEX), T_COMPLEX);
    EXPECT_EQ(render(m), "c[1]:2.5j0");
}

// Demotion is all or nothing. 1.00000000000001 is 1e-14 from 1 and within the tolerance, so the
// first list becomes integer. 2147483648 is one more than the largest 32-bit integer, so the
// second stays floating as a whole, its 3 included.
TEST_F(Scalar, DemoteToInteger) {
    EXPECT_EQ(render(demoteToInteger(make("f:3 _4 1.00000000000001"))), "i[3]:3 -4 1");
    EXPECT_EQ(render(demoteToInteger(make("f:3 2147483648"))), "f[2]:3 2147483648");
    EXPECT_EQ(render(demoteToInteger(make("f:2.5"))), "f[1]:2.5");
}

// The shorter shape must equal the last axes of the longer one, and is repeated along the leading
// ones. So 1 2 3 is added to both rows of a 2 by 3 table: 0+1 1+2 2+3 gives 1 3 5 and 3+1 4+2 5+3
// gives 4 6 8. A list of 2 fails on that table although the first axis is 2, and so do 2 by 3 and
// 3 by 2 despite equal counts. Scalars go with each shape, empty ones included.
TEST_F(Scalar, Agreement) {
    runDyads({
        {"i:1 2 3", "+", "i[2 3]:0 1 2 3 4 5", "i[2 3]:1 3 5 4 6 8"},
        {"i[2 3]:0 1 2 3 4 5", "+", "i:1 2 3", "i[2 3]:1 3 5 4 6 8"},
        {"i:1 2", "+", "i[2 3]:0 1 2 3 4 5", "!length error"},
        {"i[2 3]:0 1 2 3 4 5", "-", "i[3 2]:0 1 2 3 4 5", "!length error"},
        {"i[]:10", "-", "i[2 2]:1 2 3 4", "i[2 2]:9 8 7 6"},
        {"i[2 2]:1 2 3 4", "-", "i[]:10", "i[2 2]:-9 -8 -7 -6"},
        {"i[2 3]:1 2 3 4 5 6", "*", "i[2 2 3]:1 1 1 1 1 1 2 2 2 2 2 2", "i[2 2 3]:1 2 3 4 5 6 2 4 6 8 10 12"},
        {"i:1 2 3", "+", "i[0 3]:", "i[0 3]:"},
        {"i[]:3", "+", "s:", "i[0]:"},
        {"s:", "+", "s:", "i[0]:"},
        {"s:", "*", "f:", "b[0]:"},
        {"s:a", "+", "i:1", "!domain error"},
        {"i:1", "+", "s:a", "!domain error"},
    });
}

// If one atom leaves the 32-bit range the whole result turns floating: _2147483648 5 minus 1 0
// gives -2147483649 and a floating 5. The pairs around the limit check both sides: -65536 times
// 32768 is -2147483648 and still fits, -65536 times -32768 is 2147483648 and does not. Zero times
// infinity is 0 here, where IEEE arithmetic gives NaN.
TEST_F(Scalar, PlusMinusTimes) {
    runDyads({
        {"b:1 1 0", "+", "b:1 0 0", "i:2 1 0"},
        {"b:0 1", "-", "b:1 1", "i:-1 0"},
        {"b:1 1 0", "*", "b:1 0 0", "b:1 0 0"},
        {"i[]:3", "+", "i[]:4", "i[]:7"},
        {"i[]:2147483647", "+", "b[]:1", "f[]:2147483648"},
        {"i:_2147483648 5", "-", "b:1 0", "f:-2147483649 5"},
        {"i:_2147483647 5", "-", "b:1 0", "i:-2147483648 5"},
        {"i[]:65536", "*", "i[]:65536", "f[]:4294967296"},
        {"i:3 _4", "*", "i:4 5", "i:12 -20"},
        {"i:46341", "*", "i:46341", "f:2147488281"},
        {"i:_2147483648 2147483647 _1", "*", "i:1 1 _2147483647", "i:-2147483648 2147483647 2147483647"},
        {"i:_2147483648 3", "*", "i:_1 2", "f:2147483648 6"},
        {"i:_65536 3", "*", "i:32768 2", "i:-2147483648 6"},
        {"i:_65536", "*", "i:_32768", "f:2147483648"},
        {"i:2147483647", "-", "i:_1", "f:2147483648"},
        {"i:_2147483647", "+", "i:_1", "i:-2147483648"},
        {"f:0 1.5", "*", "f:_ _2", "f:0 -3"},
        {"f:1.5", "+", "i:2", "f:3.5"},
        {"c:1j2", "+", "i:3", "c:4j2"},
        {"c:1j2", "*", "c:3j4", "c:-5j10"},
        {"c:0j0", "*", "f:_", "c:0j0"},
        {"c:1j2", "-", "b:1", "c:0j2"},
    });
}

// Zero divided by zero is 0, and other numbers divided by zero give an infinity with the sign of
// the dividend. Booleans stay boolean while no divisor is 0. For complex dividends the infinity
// goes into one part and the other becomes 0: 3j1 gives infj0, 1j1 gives 0jinf.
TEST_F(Scalar, Division) {
    runDyads({
        {"b:1 0", "%", "b:1 1", "b:1 0"},
        {"b:1 0", "%", "b:0 0", "f:inf 0"},
        {"i:0 _3 6", "%", "i:0 0 4", "f:0 -inf 1.5"},
        {"f:1", "%", "f:4", "f:0.25"},
        {"c:3j1", "%", "i:0", "c:infj0"},
        {"c:1j1", "%", "i:0", "c:0jinf"},
        {"c:0j0", "%", "i:0", "c:0j0"},
        {"c:_5j10", "%", "c:3j4", "c:1j2"},
        {"c:1j0", "%", "c:0j2", "c:0j-0.5"},
    });
    runMonads({
        {"%", "b[]:1", "b[]:1"},
        {"%", "b:1 0", "f:1 inf"},
        {"%", "i:0 4", "f:inf 0.25"},
        {"-:", "b:1", "f:0.5"},
        {"-:", "i:3", "f:1.5"},
        {"-:", "c:2j4", "c:1j2"},
    });
}

// The result takes the sign of the left argument: 3 | _7 is 2 and _3 | 7 is -2; with 0 on the left
// the right argument comes back. _1 | _2147483648 is included because the C++ remainder of that
// pair overflows. 0.3 divided by 0.1 is 2.9999999999999996 in doubles, and a tolerant floor makes
// it 3 and the residue 0. In the last row the quotient 2.5j0.5 has complex floor 3, and 2j3 minus
// 3j3 leaves -1.
TEST_F(Scalar, Residue) {
    runDyads({
        {"i:3 _3 0 3 _1", "|", "i:_7 7 5 6 _2147483648", "i:2 -2 5 0 0"},
        {"b:1 1 0 0", "|", "b:1 0 1 0", "b:0 0 1 0"},
        {"f:2.5 0.1 0", "|", "f:7.5 0.3 1.5", "f:0 0 1.5"},
        {"f:2", "|", "f:_3.5", "f:0.5"},
        {"f:_2", "|", "f:3.5", "f:-0.5"},
        {"c:0j0 2j0", "|", "c:1j1 4j2", "c:1j1 0j0"},
        {"c:1j1", "|", "c:2j3", "c:-1j0"},
    });
}

// The gcd of real numbers comes out non-negative, even 0 +. _5, while the lcm carries a sign: _4
// *. 6 is -12. On booleans the two are "or" and "and". 65536 *. 65537 is 4295032832 and needs
// floating, as does the gcd of _2147483648 and 0. With 0.3 and 0.2 the divisions end at 0.1 only
// if a tiny remainder counts as zero.
TEST_F(Scalar, GcdAndLcm) {
    runDyads({
        {"i:12 0 _4 0", "+.", "i:18 _5 6 0", "i:6 5 2 0"},
        {"i:_2147483648", "+.", "i:0", "f:2147483648"},
        {"b:1 1 0 0", "+.", "b:1 0 1 0", "b:1 1 1 0"},
        {"b:1 1 0 0", "*.", "b:1 0 1 0", "b:1 0 0 0"},
        {"i:4 _4 0 3", "*.", "i:6 6 5 7", "i:12 -12 0 21"},
        {"i:65536", "*.", "i:65537", "f:4295032832"},
        {"f:0.3 0 2.5", "+.", "f:0.2 3 0", "f:0.1 3 2.5"},
        {"f:1.5 _1.5", "*.", "f:2 2", "f:6 -6"},
        {"c:3j4", "+.", "c:0j0", "c:3j4"},
        {"c:0j0 _3j_4", "+.", "c:_3j_4 0j0", "c:3j4 3j4"},
        {"c:4j0", "+.", "c:6j0", "c:2j0"},
        {"c:4j0", "*.", "c:6j0", "c:12j0"},
    });
}

// The lesser of booleans stays boolean but the greater becomes integer. A complex argument is
// ordered if its imaginary part is zero, so 1j0 can be compared with 0.5, and 1j1 is a domain
// error.
TEST_F(Scalar, LesserAndGreater) {
    runDyads({
        {"b:1 1 0", "<.", "b:1 0 0", "b:1 0 0"},
        {"b:1 1 0", ">.", "b:1 0 0", "i:1 1 0"},
        {"i:3 _5", "<.", "i:4 _6", "i:3 -6"},
        {"i:3 _5", ">.", "i:4 _6", "i:4 -5"},
        {"i:_2147483648 1", ">.", "i:5 3", "f:5 3"},
        {"f:1.5 _2", ">.", "i:1 _3", "f:1.5 -2"},
        {"c:1j0", "<.", "f:0.5", "f:0.5"},
        {"c:1j1", "<.", "f:0.5", "!domain error"},
    });
}

// 1 and 1.00000000000001 are within the tolerance, so neither is less than the other. Ordering
// characters is a domain error, although testing them for equality is allowed.
TEST_F(Scalar, Comparisons) {
    runDyads({
        {"b:0 0 1 1", "<", "b:0 1 0 1", "b:0 1 0 0"},
        {"b:0 0 1 1", "<:", "b:0 1 0 1", "b:1 1 0 1"},
        {"b:0 0 1 1", ">", "b:0 1 0 1", "b:0 0 1 0"},
        {"b:0 0 1 1", ">:", "b:0 1 0 1", "b:1 0 1 1"},
        {"i:1 2 3", "<", "i:2 2 2", "b:1 0 0"},
        {"i:1 2 3", ">:", "i:2 2 2", "b:0 1 1"},
        {"f:1", "<", "f:1.00000000000001", "b:0"},
        {"f:1", "<:", "f:0.99999999999999", "b:1"},
        {"f:1", ">", "f:0.99999999999999", "b:0"},
        {"f:1", "<", "f:1.001", "b:1"},
        {"i:1", "<", "c:1j2", "!domain error"},
        {"i:1", "<", "c:2j0", "b:1"},
        {"s:a", "<", "s:b", "!domain error"},
    });
}

// A character and a number are unequal rather than an error, even "a" against its own code 97. The
// shapes must still agree, so lists of 2 and 3 characters give a length error.
TEST_F(Scalar, Equality) {
    runDyads({
        {"s:a", "=", "i:97", "b:0"},
        {"s:abc", "=", "s:abd", "b:1 1 0"},
        {"s:abc", "~:", "s:abd", "b:0 0 1"},
        {"b:1 0", "=", "i:1 2", "b:1 0"},
        {"f:1", "=", "f:1.00000000000001", "b:1"},
        {"f:0", "=", "f:1e-300", "b:0"},
        {"c:1j1", "=", "c:1j1.00000000000001", "b:1"},
        {"c:1j0", "=", "i:1", "b:1"},
        {"s:ab", "=", "s:abc", "!length error"},
        {"s:", "=", "i:", "b:"},
        {"s:ab", "=", "b:1 0", "b:0 0"},
        {"s:ab", "~:", "b:1 0", "b:1 1"},
    });
}

// Boxes are equal when their contents match, whatever numeric type holds them: 1 2 as integers
// equals 1 2 as floats, but 1 3 does not equal 1 2. A box against a character is simply unequal.
TEST_F(Scalar, EqualityOfBoxesMatchesContents) {
    Value a = make("i:1 2"), b = make("f:1 2"), c = make("i:1 3");
    Value boxes1 = allocList(T_BOX, 2), boxes2 = allocList(T_BOX, 2);
    boxesOf(boxes1)[0] = a;
    boxesOf(boxes1)[1] = c;
    boxesOf(boxes2)[0] = b;
    boxesOf(boxes2)[1] = a;
    EXPECT_EQ(render(equal(boxes1, boxes2, nullptr)), "b[2]:1 0");
    EXPECT_EQ(render(equal(scalarBox(a), scalarBox(b), nullptr)), "b[]:1");
    EXPECT_EQ(render(equal(boxes1, make("s:ab"), nullptr)), "b[2]:0 0");
}

// Match compares whole values and answers with one boolean scalar, so different shapes give 0
// where "=" would give a length error. Rank counts, so a scalar 1 does not match a list of one.
// Two empty lists match even when one is literal and the other integer.
TEST_F(Scalar, Match) {
    runDyads({
        {"i:1 2 3", "-:", "f:1 2 3.0000000000001", "b[]:1"},
        {"s:", "-:", "i:", "b[]:1"},
        {"i[2 3]:0 1 2 3 4 5", "-:", "i[3 2]:0 1 2 3 4 5", "b[]:0"},
        {"i:1 2", "-:", "i:1 2 3", "b[]:0"},
        {"i[]:1", "-:", "i:1", "b[]:0"},
        {"s:ab", "-:", "i:97 98", "b[]:0"},
        {"s:ab", "-:", "s:ab", "b[]:1"},
        {"c:1j0 2j0", "-:", "b:1 0", "b[]:0"},
    });
    Value x = make("i:1 2");
    // The pointers are compared: match returns the shared constant one itself, not a fresh
    // boolean.
    EXPECT_EQ(match(x, x, nullptr), constants.one);
    // Matching goes down through nested boxes: two levels around 1 2 match two levels around the
    // same floating numbers. One level against two does not match, because a box then meets an
    // integer list.
    Value inner1 = scalarBox(scalarBox(make("i:1 2"))), inner2 = scalarBox(scalarBox(make("f:1 2")));
    EXPECT_TRUE(matchValues(inner1, inner2));
    EXPECT_FALSE(matchValues(inner1, scalarBox(make("i:1 2"))));
}

// Arguments may be of another numeric type as long as they are tolerantly 0 or 1: 1.00000000000001
// is taken as 1, while 2 and characters are domain errors.
TEST_F(Scalar, BooleanOnlyDyads) {
    runDyads({
        {"b:0 0 1 1", "+:", "b:0 1 0 1", "b:1 0 0 0"},
        {"b:0 0 1 1", "*:", "b:0 1 0 1", "b:1 1 1 0"},
        {"i:1", "*:", "i:1", "b:0"},
        {"f:1.00000000000001", "*:", "b:0", "b:1"},
        {"i:2", "+:", "i:1", "!domain error"},
        {"s:a", "+:", "b:1", "!domain error"},
    });
}

// Negation, magnitude and increment leave the integer range at its ends and then turn floating; in
// the square of 3 _46341 the 9 turns floating as well, because 2147488281 does not fit. Unlike
// equality, signum treats a number smaller than the tolerance as zero: 1e-20 gives 0 but _1e-10
// gives -1. The signum of a complex number is the unit number in its direction, 3j4 giving
// 0.6j0.8.
TEST_F(Scalar, ArithmeticMonads) {
    runMonads({
        {"+", "i:1 _2", "i:1 -2"},
        {"+", "c:1j2", "c:1j-2"},
        {"+", "s:", "s[0]:"},
        {"-", "b:1 0", "i:-1 0"},
        {"-", "i:_2147483648", "f:2147483648"},
        {"-", "f:2.5", "f:-2.5"},
        {"*", "b:1 0", "b:1 0"},
        {"*", "i:5 0 _7", "i:1 0 -1"},
        {"*", "f:1e-20 _1e-10 3", "i:0 -1 1"},
        {"*", "c:3j4 1e-20j0", "c:0.6j0.8 0j0"},
        {"|", "b:1 0", "i:1 0"},
        {"|", "i:_3 4", "i:3 4"},
        {"|", "i:_2147483648 _3", "f:2147483648 3"},
        {"|", "f:_2.5", "f:2.5"},
        {"|", "c:3j4", "f:5"},
        {"<:", "b:1 0", "i:0 -1"},
        {">:", "i:2147483647", "f:2147483648"},
        {"-.", "b:1 0", "b:0 1"},
        {"-.", "f:0.25", "f:0.75"},
        {"+:", "i:3", "i:6"},
        {"+:", "b:1", "i:2"},
        {"*:", "i:3 _46341", "f:9 2147488281"},
        {"*:", "c:0j1", "c:-1j0"},
        {"-", "s:a", "!domain error"},
    });
}

// Floating results become integer when all atoms fit: _2147483647.6 goes down to -2147483648 and
// fits, while 2147483648.5 keeps its list floating, as NaN and infinity do. A complex floor moves
// up by one in the real part when the two fractions sum to 1: 1.5j1.5 gives 2j1, but _0.5j0.25,
// with fractions 0.5 and 0.25, gives -1j0. The ceiling is the negated floor of the negated number,
// so 1.5j1.5 gives 1j2.
TEST_F(Scalar, FloorAndCeiling) {
    runMonads({
        {"<.", "f:2.9999999999999996 _0.5 2.5", "i:3 -1 2"},
        {"<.", "f:1e10", "f:10000000000"},
        {"<.", "f:2147483647.4 _2147483647.6 0", "i:2147483647 -2147483648 0"},
        {"<.", "f:2147483648.5 0", "f:2147483648 0"},
        {"<.", "f:_2147483648.6 0", "f:-2147483649 0"},
        {"<.", "f:nan 1", "f:nan 1"},
        {"<.", "f:4503599627370497 _4503599627370497 1e300", "f:4503599627370498 -4503599627370496 1e300"},
        {"<.", "f:_", "f:inf"},
        {"<.", "b:1 0", "b:1 0"},
        {"<.", "i:_4", "i:-4"},
        {"<.", "c:1.5j1.5 0.2j0.3 _0.5j0.25", "c:2j1 0j0 -1j0"},
        {">.", "f:_0.5 3.0000000000000004 2.1", "i:0 3 3"},
        {">.", "b:1 0", "i:1 0"},
        {">.", "i:_2147483648", "f:-2147483648"},
        {">.", "f:_2147483648", "f:-2147483648"},
        {">.", "f:2147483647 _2147483647", "i:2147483647 -2147483647"},
        {">.", "f:2147483647.5", "f:2147483648"},
        {">.", "c:1.5j1.5", "c:1j2"},
        {"<.", "s:a", "!domain error"},
    });
}

// Logarithms and roots of negative numbers go over to complex instead of failing: the logarithm of
// _1 is 0j3.14159 and the root of _4 is 0j2.
TEST_F(Scalar, Exponentials) {
    runMonads({
        {"^", "b:0", "f:1"},
        {"^", "c:0j3.141592653589793", "c:-1j1.22464679914735e-16"},
        {"^.", "b:0", "f:-inf"},
        {"^.", "i:_1", "c:0j3.14159265358979"},
        {"^.", "f:1", "f:0"},
        {"%:", "i:4", "f:2"},
        {"%:", "i:_4", "c:0j2"},
        {"%:", "c:0j2", "c:1j1"},
        {"%:", "b:0", "f:0"},
        {"%:", "c:3j_4", "c:2j-1"},
    });
    // A scalar integer exponent can keep the result integer, 2 ^ 3 giving an integer 8, while a
    // one-atom list exponent gives floating 4 for _2 ^ 2. A negative base with a fractional
    // exponent yields the principal complex value, so _8 to the power of one third is 1j1.732 and
    // not -2. In "^." and "%:" the left argument is the base or the degree.
    runDyads({
        {"i:2", "^", "f:0.5", "f:1.4142135623731"},
        {"b:0", "^", "b:0", "f:1"},
        {"b:0", "^", "i[]:_1", "f:inf"},
        {"b:0", "^", "f:_1", "f:inf"},
        {"i:2", "^", "i[]:3", "i:8"},
        {"i:2", "^", "i[]:10", "i:1024"},
        {"i:2", "^", "i[]:_1", "f:0.5"},
        {"i:2 3", "^", "i[]:0", "b:1 1"},
        {"i:_8", "^", "f:0.333333333333333", "c:1j1.73205080756888"},
        {"i:_4", "^", "f:0.5", "c:0j2"},
        {"i:_2", "^", "i:2", "f:4"},
        {"i:10", "^.", "i:1000", "f:3"},
        {"i:2", "%:", "i:16", "f:4"},
        {"s:a", "^", "i[]:2", "!domain error"},
    });
}

// The left argument picks the function and must be an integer; 13, 1.5 and 1j1 are domain errors.
// The real rows can be checked by hand: 0 gives the root of 1 - 0.25, and 4 the root of 1 + 0.25.
// In the row for _5 _6 _7 the middle argument is 2, because arccosh is real from 1 upwards and a
// complex atom would change the type of the whole list. Similarly _1 with 2, an arcsine outside
// its real range, gives a complex result.
TEST_F(Scalar, Circle) {
    runDyads({
        {"i:1", "o.", "b:0", "f:0"},
        {"i:_1", "o.", "i:2", "c:1.5707963267949j-1.31695789692482"},
        {"i:13", "o.", "i:1", "!domain error"},
        {"f:1.5", "o.", "i:1", "!domain error"},
        {"c:1j1", "o.", "i:1", "!domain error"},
        {"i:0 1 2 3", "o.", "f[]:0.5", "f:0.866025403784439 0.479425538604203 0.877582561890373 0.54630248984379"},
        {"i:4 5 6 7", "o.", "f[]:0.5", "f:1.11803398874989 0.521095305493747 1.12762596520638 0.46211715726001"},
        {"i:_1 _2 _3", "o.", "f[]:0.5", "f:0.523598775598299 1.0471975511966 0.463647609000806"},
        {"i:_5 _6 _7", "o.", "f:0.5 2 0.5", "f:0.481211825059603 1.31695789692482 0.549306144334055"},
        {"i:_4", "o.", "f:2", "f:1.73205080756888"},
        {"i:8", "o.", "f:0", "c:0j1"},
        {"i:_8", "o.", "f:0", "c:0j-1"},
        {"i:9 10 11 12", "o.", "c[]:3j4", "f:3 5 4 0.927295218001612"},
        {"i:_9 _10 _11", "o.", "c[]:3j4", "c:3j4 3j-4 -4j3"},
        {"i:_12", "o.", "f:0", "f:1"},
        {"i[]:12", "o.", "i:0 _1", "f:0 3.14159265358979"},
    });
    runMonads({{"o.", "i:1", "f:3.14159265358979"}});
}

TEST_F(Scalar, ComplexConstructors) {
    runMonads({
        {"j.", "i:2", "c:0j2"},
        {"r.", "b:0", "c:1j0"},
    });
    runDyads({
        {"i:3", "j.", "i:4", "c:3j4"},
        {"i:2", "r.", "b:0", "c:2j0"},
    });
}

// Factorial is extended by gamma. At negative integers it gives infinities of alternating sign,
// inf for _1 and -inf for _2, and 171 overflows to inf since 170! is the last that a double holds.
TEST_F(Scalar, Factorial) {
    runMonads({
        {"!", "i:5 0 _1 _2 171", "f:120 1 inf -inf inf"},
        // The rational approximation of gamma is good to about 1e-9.
        {"!", "f:0.5 _0.5 4.5", "f:0.8862269247929858 1.7724538495859716 52.342777745585"},
        {"!", "c:1j1", "!nonce error"},
        {"!", "s:a", "!domain error"},
    });
    // The left argument is the number chosen: 2 ! 4 is 6. Negative integers follow the extended
    // definition, so 2 ! _3 is _3 times _4 divided by 2, again 6. 3 ! 1000000 exceeds the integer
    // range and is floating; 1000 ! 2000 exceeds even that of doubles and gives inf.
    runDyads({
        {"i:2 0 5 2 _3 _2", "!", "i:4 0 3 _3 _2 _3", "f:6 1 0 6 -2 0"},
        {"i:1", "!", "f:0.5", "f:0.5"},
        {"f:0.5", "!", "i:_2", "!domain error"},
        {"f:0.5", "!", "f:_0.5", "f:0"},
        {"i:3", "!", "i:1000000", "f:166666166667000000"},
        {"i:1000", "!", "i:2000", "f:inf"},
        {"c:1j1", "!", "i:1", "!nonce error"},
    });
}

TEST_F(Scalar, BinomialOfLargeNonIntegralArguments) {
    // The reduction leaves 170.5! and 198! to overflow; the result must still be finite.
    Value z = binomial(make("f[]:2.5"), make("f[]:200.5"), nullptr);
    // The checks for null are fatal, because the following line reads the atoms of z.
    ASSERT_NE(z, nullptr);
    EXPECT_NEAR(floatsOf(z)[0], 169681.62279511773, 1e-6);
    z = binomial(make("f[]:0.5"), make("f[]:1e12"), nullptr);
    ASSERT_NE(z, nullptr);
    // Dividing by the expected value, about 1e6 / 0.886227, turns the bound into a relative error
    // of 1e-9.
    EXPECT_NEAR(floatsOf(z)[0] / 1128379.1670955126, 1, 1e-9);  // sqrt(y) / gamma(1.5)
    z = binomial(make("f[]:_0.5"), make("f[]:1e12"), nullptr);
    ASSERT_NE(z, nullptr);
    // The result is near 1e-6 / gamma(0.5), about 5.6e-7, so a plain difference would say little.
    // Multiplying by 1e6 times gamma(0.5) brings it to 1.
    EXPECT_NEAR(floatsOf(z)[0] * 1772453.8509055160, 1, 1e-9);
    z = binomial(make("f[]:1000"), make("f[]:2000.5"), nullptr);
    ASSERT_NE(z, nullptr);
    // Here the true result is itself beyond the range of a double, so infinity is the right answer
    // and not a failed reduction.
    EXPECT_EQ(floatsOf(z)[0], INFINITY);
}

TEST_F(Scalar, NonceVerbs) {
    runMonads({{"c.", "i:1", "!nonce error"}, {"p.", "i:1", "!nonce error"}});
    runDyads({{"i:1", "c.", "i:1", "!nonce error"}, {"i:1", "p.", "i:1", "!nonce error"}});
}

TEST_F(Scalar, RollFollowsTheGenerator) {
    // One step multiplies the seed by 16807 modulo 2147483647. From 16807 that is 282475249, still
    // below the modulus, and 6 * 282475249 / 2147483647 is about 0.79, so the roll of 6 is 0.
    session.randomSeed = 16807;
    EXPECT_EQ(render(roll(make("i[]:6"), nullptr)), "i[]:0");
    EXPECT_EQ(session.randomSeed, 282475249);
    session.randomSeed = 16807;
    Value z = roll(make("i:1000 1000 1000"), nullptr);
    double seed = 16807;
    for (int i = 0; i < 3; ++i) {
        // The product stays below about 3.7e13, far inside the 53 bits of a double, so fmod gives
        // the exact next seed.
        seed = std::fmod(16807.0 * seed, 2147483647.0);
        EXPECT_EQ(intsOf(z)[i], int32_t(std::floor(1000 * seed / 2147483647.0)));
    }
    EXPECT_EQ(session.randomSeed, int32_t(seed));
    // The first atom, 5, is valid and the second is not. The seed must be as before, so a failed
    // roll uses up no random numbers.
    int32_t before = session.randomSeed;
    EXPECT_EQ(render(roll(make("i:5 0"), nullptr)), "!domain error");
    EXPECT_EQ(session.randomSeed, before);
    clearError();
    EXPECT_EQ(render(roll(make("f:2.5"), nullptr)), "!domain error");
}

TEST_F(Scalar, DealIsAPartialShuffle) {
    session.randomSeed = 16807;
    Value z = deal(make("i[]:5"), make("i[]:5"), nullptr);
    ASSERT_NE(z, nullptr);
    // A deal of 5 from 5 has to hold each number once; the counts show both repeats and gaps.
    std::vector<int> seen(5, 0);
    for (int i = 0; i < 5; ++i) seen[size_t(intsOf(z)[i])]++;
    EXPECT_EQ(seen, std::vector<int>(5, 1));
    // The same swaps done on a real list.
    std::vector<int32_t> p{4, 3, 2, 1, 0};
    double seed = 16807;
    for (int i = 0; i < 5; ++i) {
        seed = std::fmod(16807.0 * seed, 2147483647.0);
        // Position i is swapped with one at or after it; the offset is at most 4 - i, since seed /
        // 2147483648 is below 1. The divisor is 2^31, not the modulus used for roll. The first
        // seed, 282475249, gives offset 0 and keeps 4 in front; the second, 1622650073, gives
        // offset 3 and swaps positions 1 and 4, leaving 4 0 2 1 3.
        std::swap(p[size_t(i)], p[size_t(i) + size_t(std::floor((5 - i) * seed / 2147483648.0))]);
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(intsOf(z)[i], p[size_t(i)]);
    EXPECT_EQ(render(deal(make("i[]:0"), make("i[]:5"), nullptr)), "i[0]:");
    EXPECT_EQ(render(deal(make("i[]:3"), make("i[]:2"), nullptr)), "!domain error");
    clearError();
    EXPECT_EQ(render(deal(make("i[]:_1"), make("i[]:2"), nullptr)), "!domain error");
    clearError();
    // A list of two thousand million integers would take 8 GB, so three numbers have to be dealt
    // without laying out the whole range.
    Value big = deal(make("i[]:3"), make("i[]:2000000000"), nullptr);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->count, 3);
}

TEST_F(Scalar, SumItems) {
    // The sum runs over the first axis: in a 2 by 3 table the rows are added, giving 5 7 9. No
    // items give boolean zeros in the shape of an item. A single item is returned as it is, so
    // "s:a" succeeds although adding two characters is a domain error. Floating sums stay floating
    // even when integral.
    auto sum = [this](const char* y) { return renderedClean([&] { return sumItems(make(y)); }); };
    EXPECT_EQ(sum("b:1 0 1"), "i[]:2");
    EXPECT_EQ(sum("i:2147483647 1"), "f[]:2147483648");
    EXPECT_EQ(sum("f:1.5 2"), "f[]:3.5");
    EXPECT_EQ(sum("f:1 2"), "f[]:3");
    EXPECT_EQ(sum("i[2 3]:1 2 3 4 5 6"), "i[3]:5 7 9");
    EXPECT_EQ(sum("c:1j1 2j_3"), "c[]:3j-2");
    EXPECT_EQ(sum("i[0 3]:"), "b[3]:0 0 0");
    EXPECT_EQ(sum("i[]:7"), "i[]:7");
    EXPECT_EQ(sum("b:1"), "b[]:1");
    EXPECT_EQ(sum("s:ab"), "!domain error");
    EXPECT_EQ(sum("s:a"), "s[]:a");
    // Floating sums run from the last item to the first.
    EXPECT_EQ(sum("f:1e16 1 _1e16"), "f[]:0");
    // 0 to 15999 add up to 15999 * 16000 / 2 = 127992000, which fits an integer, so the long sum
    // must not turn floating.
    Value big = allocList(T_INT, 16000);
    for (int32_t i = 0; i < 16000; ++i) intsOf(big)[i] = i;
    EXPECT_EQ(render(sumItems(big)), "i[]:127992000");
}

TEST_F(Scalar, WideIntermediatesNeverHitTheValueLimit) {
    // 16000 integers fit in a value; as doubles they would not.
    Value a = allocList(T_INT, 16000), b = allocList(T_INT, 16000);
    // With b all 3, the last product is 15999 * 3 = 47997, and item 4 of the lcm further down is 4
    // *. 3 = 12.
    for (int32_t i = 0; i < 16000; ++i) intsOf(a)[i] = i, intsOf(b)[i] = 3;
    Value product = multiply(a, b, nullptr);
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->type, T_INT);
    EXPECT_EQ(intsOf(product)[15999], 47997);
    // The comparison mixes integers with a floating scalar, so a has to be compared as doubles
    // without being stored as a value of doubles. 100.5 puts the change between items 100 and 101.
    Value less = lessThan(a, scalarFloat(100.5), nullptr);
    ASSERT_NE(less, nullptr);
    EXPECT_EQ(bytesOf(less)[100], 1);
    EXPECT_EQ(bytesOf(less)[101], 0);
    Value l = lcm(a, b, nullptr);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->type, T_INT);
    EXPECT_EQ(intsOf(l)[4], 12);
}

TEST_F(Scalar, VerbsReleaseTheirTemporaries) {
    Value x = make("c:1j0 2j0"), y = make("f:0.5 0.25"), base = make("i:_8"), exponent = make("f:0.5");
    // The mark is taken after the arguments exist, so what is counted from here on comes from the
    // verbs alone.
    int32_t before = tempMark();
    Value z = lesserOf(x, y, nullptr);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(tempMark(), before + 1);  // the converted copy of x is gone, the result stays
    // A negative base with exponent 0.5 needs a complex result although both arguments are real,
    // so power has to switch type on the way. The mark is then two higher because both results are
    // still held.
    z = power(base, exponent, nullptr);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->type, T_COMPLEX);
    EXPECT_EQ(tempMark(), before + 2);
}
