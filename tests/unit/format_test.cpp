// Number formatting, the format verb and the display of arrays and boxes, checked by their
// exact text.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>
#include "arrays/constructors.h"
#include "format/display.h"
#include "format/number_format.h"
#include "functions/function.h"
#include "functions/primitive_entries.h"
#include "functions/primitives.h"
#include "core/errors.h"
#include "core/state.h"
#include "workspace_environment.h"

namespace {

using Rows = std::vector<std::string>;
constexpr double kInf = std::numeric_limits<double>::infinity();

using FormatTest = WorkspaceTest;

Value shaped(uint32_t type, std::vector<int32_t> shape) {
    // The product starts at 1, so an empty shape makes a scalar with one atom, and a zero in any
    // axis makes an empty array: 2 0 3 gives no atoms.
    int32_t count = 1;
    for (int32_t n : shape) count *= n;
    return allocArray(type, count, int32_t(shape.size()), shape.data());
}

// Atoms are stored in ravel order, with the last axis moving fastest. The loop goes by the atoms
// given, so there must not be more of them than the shape holds.
Value ints(std::vector<int32_t> shape, std::vector<int32_t> atoms) {
    Value z = shaped(T_INT, shape);
    for (size_t i = 0; i < atoms.size(); ++i) intsOf(z)[i] = atoms[i];
    return z;
}
Value intList(std::vector<int32_t> atoms) { return ints({int32_t(atoms.size())}, atoms); }

Value floats(std::vector<int32_t> shape, std::vector<double> atoms) {
    Value z = shaped(T_FLOAT, shape);
    for (size_t i = 0; i < atoms.size(); ++i) floatsOf(z)[i] = atoms[i];
    return z;
}
Value floatList(std::vector<double> atoms) { return floats({int32_t(atoms.size())}, atoms); }

Value bools(std::vector<int32_t> shape, std::vector<uint8_t> atoms) {
    Value z = shaped(T_BOOL, shape);
    // Booleans take one byte per atom, unlike the four bytes of an integer.
    for (size_t i = 0; i < atoms.size(); ++i) bytesOf(z)[i] = atoms[i];
    return z;
}

Value boxes(std::vector<int32_t> shape, std::vector<Value> items) {
    Value z = shaped(T_BOX, shape);
    // The boxes hold the given arrays themselves; no copy is made here.
    for (size_t i = 0; i < items.size(); ++i) boxesOf(z)[i] = items[i];
    return z;
}
Value text(const char* s) { return charListFromC(s); }

std::vector<int32_t> shapeOf(Value a) { return std::vector<int32_t>(shapeData(a), shapeData(a) + a->rank); }

// The length comes from the array's count, so zero bytes inside a text are kept and no terminator
// is needed.
std::string chars(Value a) { return std::string(charsOf(a), size_t(a->count)); }

// The rows of a literal array: runs of its last axis, in ravel order.
Rows rowsOf(Value a) {
    // A scalar counts as one row of width 1. When the last axis is 0 there are no rows at all,
    // whatever the other axes say, so tests of such arrays compare shapes instead.
    int32_t width = a->rank ? shapeData(a)[a->rank - 1] : 1;
    Rows rows;
    for (int32_t i = 0; width > 0 && i < a->count; i += width) rows.emplace_back(charsOf(a) + i, size_t(width));
    return rows;
}

std::string floatText(double d) {
    char cell[FLOAT_CELL];
    formatFloatAtom(cell, &d);
    // The conversion to a string stops at the first zero byte, so these helpers rely on the atom
    // writers to terminate their text.
    return cell;
}

std::string complexText(double re, double im) {
    char cell[COMPLEX_CELL];
    Complex c{re, im};
    formatComplexAtom(cell, &c);
    return cell;
}

std::string integerText(int32_t v) {
    char cell[INT_CELL];
    formatIntegerAtom(cell, &v);
    return cell;
}

// Box-drawing characters written as Unicode, turned into the code page 437 bytes printed.
std::string cp437(const std::string& utf8) {
    // Each drawing character takes three bytes in UTF-8 but one in code page 437. Expected shapes
    // count bytes, so the pictures have to be converted before they can be compared.
    static const std::pair<const char*, char> kMap[] = {
        {"┌", '\xDA'}, {"┬", '\xC2'}, {"┐", '\xBF'}, {"├", '\xC3'}, {"┼", '\xC5'}, {"┤", '\xB4'},
        {"└", '\xC0'}, {"┴", '\xC1'}, {"┘", '\xD9'}, {"│", '\xB3'}, {"─", '\xC4'}};
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        bool mapped = false;
        for (const auto& [from, to] : kMap) {
            size_t n = std::strlen(from);
            if (utf8.compare(i, n, from) == 0) {
                out += to;
                i += n;
                mapped = true;
                break;
            }
        }
        // A byte that starts no drawing character, such as a digit or a blank, is copied as it is.
        if (!mapped) out += utf8[i++];
    }
    return out;
}

Rows cp437Rows(std::initializer_list<const char*> lines) {
    Rows rows;
    for (const char* line : lines) rows.push_back(cp437(line));
    return rows;
}

// Everything displayValue writes to standard output.
std::string displayed(Value y, Value* result = nullptr) {
    // Text still buffered from earlier output has to leave now, or it would land in the capture
    // file.
    std::fflush(stdout);
    char path[] = "/tmp/quarn_display_XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    // This duplicate is the only way back to the real standard output once the next step has
    // redirected it.
    int saved = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    Value shown = displayValue(y);
    // The stream must be flushed while the descriptor still points at the file. After the switch
    // back, buffered text would go to the real output and be missing from the capture.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string out;
    // Writing through the duplicated descriptor moved the shared file position to the end, so
    // reading has to start again from the front.
    lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    // Each block is appended by the number of bytes read, which keeps zero bytes in the captured
    // text.
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
    close(fd);
    unlink(path);
    if (result) *result = shown;
    return out;
}

// These helpers call the entries directly and so bypass the ranks that applyMonad and applyDyad go
// by. The test of the primitive table covers the route through the verb.
Value format(Value y) { return formatMonad(y, nullptr); }
Value format(Value x, Value y) { return formatDyad(x, y, nullptr); }

// ---- atom writers

TEST_F(FormatTest, FloatTextUsesUnderscoresAndShortExponents) {
    EXPECT_EQ(floatText(0.0), "0");
    EXPECT_EQ(floatText(-0.0), "0");
    // A million needs seven digits, one more than the default precision of six, so it switches to
    // an exponent. The exponent has no plus sign and no leading zero, where C would print 1e+06.
    EXPECT_EQ(floatText(1e6), "1e6");
    EXPECT_EQ(floatText(1e-5), "1e_5");
    EXPECT_EQ(floatText(-1.5e-7), "_1.5e_7");
    EXPECT_EQ(floatText(-3.25), "_3.25");
    EXPECT_EQ(floatText(123456), "123456");
    // The seven digits are rounded to six, so 1234567 becomes 1.23457e6, while 123456 just fits
    // and stays as it is.
    EXPECT_EQ(floatText(1234567), "1.23457e6");
    EXPECT_EQ(floatText(1e100), "1e100");
    EXPECT_EQ(floatText(2.5e-300), "2.5e_300");
    // This is the smallest power of ten still written without an exponent; 1e-5 above already has
    // one.
    EXPECT_EQ(floatText(0.0001), "0.0001");
    EXPECT_EQ(floatText(1.0 / 3), "0.333333");
}

TEST_F(FormatTest, FloatTextSpellsInfinityAndNaN) {
    EXPECT_EQ(floatText(kInf), "_");
    EXPECT_EQ(floatText(-kInf), "__");
    EXPECT_EQ(floatText(std::nan("")), "_.");
    // The sign of a NaN is dropped, whereas the sign of an infinity is shown by a second
    // underscore.
    EXPECT_EQ(floatText(-std::nan("")), "_.");
}

TEST_F(FormatTest, PrintPrecisionSetsSignificantDigits) {
    session.printPrecision = 10;
    EXPECT_EQ(floatText(1.0 / 3), "0.3333333333");
    session.printPrecision = 1;
    // With one significant digit, 26 has more digits before the point than the precision allows,
    // so it is rounded to 3 and given an exponent.
    EXPECT_EQ(floatText(26), "3e1");
    // The widest texts still fit their cells.
    session.printPrecision = 20;
    EXPECT_LT(floatText(-1.2345678901234567e-308).size(), size_t(FLOAT_CELL));
    EXPECT_LT(floatText(-0.00012345678901234567).size(), size_t(FLOAT_CELL));
    EXPECT_LT(complexText(-1.2345678901234567e-308, -1.2345678901234567e-308).size(), size_t(COMPLEX_CELL));
    // The precision is session state, so it goes back to six digits, and the last check shows that
    // the change takes effect at once.
    session.printPrecision = 6;
    EXPECT_EQ(floatText(1.0 / 3), "0.333333");
}

TEST_F(FormatTest, IntegerAndBooleanText) {
    EXPECT_EQ(integerText(0), "0");
    EXPECT_EQ(integerText(-42), "_42");
    // The smallest integer has no positive counterpart in 32 bits, so a writer that simply negated
    // its value would overflow here.
    EXPECT_EQ(integerText(INT32_MIN), "_2147483648");
    EXPECT_EQ(integerText(INT32_MAX), "2147483647");
    // The same digits as the host's "%d" across the whole range.
    for (int64_t v = INT32_MIN; v <= INT32_MAX; v += 9876543) {
        // The loop counter has 64 bits because its last step goes past INT32_MAX, which would
        // overflow a 32-bit counter and keep the loop from ending properly.
        char host[16];
        std::snprintf(host, sizeof host, "%d", int(v));
        if (host[0] == '-') host[0] = '_';
        ASSERT_EQ(integerText(int32_t(v)), host);
    }
    char cell[BOOL_CELL];
    uint8_t b = 1;
    formatBooleanAtom(cell, &b);
    EXPECT_STREQ(cell, "1");
}

TEST_F(FormatTest, ComplexTextShowsImaginaryPartOnlyWhenNotZero) {
    EXPECT_EQ(complexText(1, 2), "1j2");
    EXPECT_EQ(complexText(3, 0), "3");
    // A negative zero counts as zero, so the imaginary part is left out. A zero real part is still
    // written, as 0j1e6 shows.
    EXPECT_EQ(complexText(3, -0.0), "3");
    EXPECT_EQ(complexText(-1.5, -2), "_1.5j_2");
    EXPECT_EQ(complexText(0, 1e6), "0j1e6");
}

// ---- the monad

TEST_F(FormatTest, MonadAlignsColumnsToTheRight) {
    Value z = format(ints({2, 2}, {1, 100, -5, 2}));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->type, T_CHAR);
    // Each column is as wide as its widest text, with one blank between columns: _5 needs 2 and
    // 100 needs 3, so a row has 2 + 1 + 3 = 6 characters.
    EXPECT_EQ(shapeOf(z), (std::vector<int32_t>{2, 6}));
    EXPECT_EQ(rowsOf(z), (Rows{" 1 100", "_5   2"}));
    // In a list each atom is a column of its own, so there is nothing to align and no padding
    // appears.
    EXPECT_EQ(chars(format(intList({1, -2, 30}))), "1 _2 30");
    EXPECT_EQ(chars(format(floatList({1.5, -2, 1e6}))), "1.5 _2 1e6");
    EXPECT_EQ(chars(format(floatList({kInf, -kInf}))), "_ __");
}

TEST_F(FormatTest, MonadOnAScalarGivesAList) {
    Value z = format(scalarInt(0));
    ASSERT_NE(z, nullptr);
    // A scalar still gives a list, here of length 1, so callers can rely on a last axis.
    EXPECT_EQ(shapeOf(z), (std::vector<int32_t>{1}));
    EXPECT_EQ(chars(z), "0");
    EXPECT_EQ(chars(format(scalarFloat(-0.0))), "0");
    EXPECT_EQ(chars(format(scalarComplex(1, 2))), "1j2");
    EXPECT_EQ(chars(format(scalarComplex(3, 0))), "3");
    EXPECT_EQ(chars(format(constants.one)), "1");
}

TEST_F(FormatTest, MonadOnBooleansGivesColumnsOfWidthOne) {
    Value z = format(bools({2, 2}, {0, 1, 1, 0}));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(shapeOf(z), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(rowsOf(z), (Rows{"0 1", "1 0"}));
}

TEST_F(FormatTest, MonadSharesColumnWidthsAcrossPlanes) {
    Value z = format(ints({2, 1, 2}, {1, 2, 300, 4}));
    ASSERT_NE(z, nullptr);
    // The 300 in the second plane widens the first column of both planes, which makes each row 3 +
    // 1 + 1 = 5 characters.
    EXPECT_EQ(shapeOf(z), (std::vector<int32_t>{2, 1, 5}));
    EXPECT_EQ(rowsOf(z), (Rows{"  1 2", "300 4"}));
}

TEST_F(FormatTest, MonadOnEmptyArrays) {
    Value z = format(constants.emptyList);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->type, T_CHAR);
    EXPECT_EQ(shapeOf(z), (std::vector<int32_t>{0}));
    // An empty numeric array keeps its shape. An empty boxed array has no picture, so its last two
    // axes become 0 while the leading ones stay: 2 0 3 gives 2 0 0, and even a list gives a table.
    EXPECT_EQ(shapeOf(format(ints({0, 3}, {}))), (std::vector<int32_t>{0, 3}));
    Value boxedTable = format(shaped(T_BOX, {0, 3}));
    ASSERT_NE(boxedTable, nullptr);
    EXPECT_EQ(boxedTable->type, T_CHAR);
    EXPECT_EQ(shapeOf(boxedTable), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(shapeOf(format(shaped(T_BOX, {0}))), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(shapeOf(format(shaped(T_BOX, {2, 0, 3}))), (std::vector<int32_t>{2, 0, 0}));
}

TEST_F(FormatTest, MonadOnLiteralsGivesACopy) {
    Value y = text("hello");
    Value z = format(y);
    ASSERT_NE(z, nullptr);
    // Text is already formatted, but the result must still be a separate array and not the
    // argument itself.
    EXPECT_NE(z, y);
    EXPECT_EQ(chars(z), "hello");
}

TEST_F(FormatTest, MonadOnAPrimitiveFunctionFramesItsSpelling) {
    Value verb = primitiveValue(0x2b);
    ASSERT_NE(verb, nullptr);
    Value z = format(verb);
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(z->rank, 2);
    EXPECT_EQ(shapeData(z)[0], 3);
    EXPECT_EQ(shapeData(z)[1], 3);
    // The nine characters are the three rows of the frame in ravel order, with the one-character
    // spelling in the middle.
    EXPECT_EQ(chars(z), "\xDA\xC4\xBF\xB3+\xB3\xC0\xC4\xD9");
}

TEST_F(FormatTest, FormatIsInThePrimitiveTable) {
    Value verb = primitiveValue(0xb3);
    ASSERT_NE(verb, nullptr);
    EXPECT_EQ(monadicRankOf(verb), RANK_INFINITE);
    EXPECT_EQ(leftRankOf(verb), 1);
    EXPECT_EQ(rightRankOf(verb), 1);
    EXPECT_EQ(chars(applyMonad(intList({1, -2, 30}), verb)), "1 _2 30");
    EXPECT_EQ(chars(applyDyad(scalarInt(5), intList({1, 2, 3}), verb)), "    1    2    3");
}

// ---- the dyad

std::string dyad(double spec, Value y) {
    Value z = format(scalarFloat(spec), y);
    EXPECT_NE(z, nullptr) << "spec " << spec;
    // Returning a marker text avoids reading through a null result, so the comparison in the
    // caller fails with a readable message and the test goes on.
    if (!z) return "<null>";
    EXPECT_EQ(z->type, T_CHAR);
    EXPECT_EQ(z->rank, 1);
    return chars(z);
}

TEST_F(FormatTest, DyadFixedNotation) {
    // The whole part of the specification is the field width and its first decimal the number of
    // decimals: 8.2 gives 3.14 right-aligned in 8 characters.
    EXPECT_EQ(dyad(8.2, scalarFloat(3.14159)), "    3.14");
    EXPECT_EQ(dyad(0.2, scalarFloat(3.14159)), "3.14");
    EXPECT_EQ(dyad(5, intList({1, 2, 3})), "    1    2    3");
    // A width of 0 makes each field as wide as its text and puts one blank between fields. With a
    // fixed width no blank is added, since the width has to include it.
    EXPECT_EQ(dyad(0, intList({1, 2, 3})), "1 2 3");
    EXPECT_EQ(dyad(0.2, floatList({1, 2.5})), "1.00 2.50");
    EXPECT_EQ(dyad(6.1, scalarFloat(-2.5)), "  _2.5");
    // Only the real part of a complex number is formatted; the 4 is dropped without an error.
    EXPECT_EQ(dyad(4, scalarComplex(3, 4)), "   3");
    EXPECT_EQ(dyad(2, bools({2}, {1, 0})), " 1 0");
}

TEST_F(FormatTest, DyadFieldTooNarrowIsAsterisks) {
    EXPECT_EQ(dyad(4, scalarInt(123456)), "****");
    EXPECT_EQ(dyad(3, scalarInt(12345)), "***");
    // The negative sign needs a place too: _3 has two characters and does not fit in a field of
    // one.
    EXPECT_EQ(dyad(1, scalarInt(-3)), "*");
}

TEST_F(FormatTest, DyadExponentNotation) {
    // A negative specification asks for an exponent, with its size as the width. The mantissa has
    // one decimal more than the digit given: .3 yields four decimals here, and .2 yields three
    // below.
    EXPECT_EQ(dyad(-10.3, scalarFloat(1234.5)), "  1.2345e3");
    // An exponent of zeros keeps one digit; the field ends in blanks to keep its width.
    EXPECT_EQ(dyad(-12.2, scalarFloat(1.5)), "  1.500e0   ");
    EXPECT_EQ(dyad(-11.3, scalarFloat(-0.00012345)), " _1.2345e_4");
    // The text _1.2345e_4 has exactly ten characters, yet a field of ten is refused and one of
    // eleven, as above, accepts it. The negative number with a one-digit exponent below does fit
    // in ten.
    EXPECT_EQ(dyad(-10.3, scalarFloat(-0.00012345)), "**********");
    EXPECT_EQ(dyad(-10.3, floatList({1234.5, -1234.5})), "  1.2345e3 _1.2345e3");
}

TEST_F(FormatTest, DyadSpellsInfinityAndNaN) {
    EXPECT_EQ(dyad(5, scalarFloat(-kInf)), "   __");
    EXPECT_EQ(dyad(5, scalarFloat(kInf)), "    _");
    EXPECT_EQ(dyad(5, scalarFloat(std::nan(""))), "   _.");
    // Infinity is one underscore and fits a field of one. Negative infinity takes two, so it turns
    // into an asterisk like any other text that is too wide.
    EXPECT_EQ(dyad(1, scalarFloat(kInf)), "_");
    EXPECT_EQ(dyad(1, scalarFloat(-kInf)), "*");
    EXPECT_EQ(dyad(0, floatList({kInf, 1, -kInf})), "_ 1 __");
    EXPECT_EQ(dyad(-10.3, scalarFloat(-kInf)), "        __");
}

TEST_F(FormatTest, DyadTakesOneSpecificationPerField) {
    Value z = format(floatList({8.2, 3, 0.1}), floatList({1.5, 2, 3.25}));
    ASSERT_NE(z, nullptr);
    // The three fields are 8, 3 and 4 characters long: the last has width 0 and gets a blank in
    // front of its text. 3.25 is exact in binary and lies halfway, so it rounds to the even digit,
    // 3.2.
    EXPECT_EQ(chars(z), "    1.50  2 3.2");
    // A scalar on the right is repeated for each specification: 7 in a field of 3, then 7 in a
    // field of 1.
    z = format(intList({3, 1}), scalarInt(7));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(chars(z), "  77");
}

TEST_F(FormatTest, DyadWithNoAtomsGivesAnEmptyList) {
    Value z = format(scalarInt(5), constants.emptyList);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->type, T_CHAR);
    EXPECT_EQ(z->count, 0);
    z = format(constants.emptyList, scalarInt(5));
    ASSERT_NE(z, nullptr);
    // An empty list of specifications makes the result empty even though the right argument has an
    // atom.
    EXPECT_EQ(z->count, 0);
}

TEST_F(FormatTest, DyadErrors) {
    EXPECT_EQ(format(intList({1, 2}), intList({1, 2, 3})), nullptr);
    EXPECT_EQ(session.errorCode, E_LENGTH);
    // The error is cleared after each case, so the code checked next comes from its own call.
    clearError();
    EXPECT_EQ(format(scalarInt(5), text("abc")), nullptr);
    EXPECT_EQ(session.errorCode, E_DOMAIN);
    clearError();
    EXPECT_EQ(format(text("a"), scalarInt(5)), nullptr);
    EXPECT_EQ(session.errorCode, E_DOMAIN);
    clearError();
    // A complex specification whose imaginary part is not zero cannot be a width, which makes it a
    // domain error.
    EXPECT_EQ(format(scalarComplex(5, 1), scalarInt(5)), nullptr);
    EXPECT_EQ(session.errorCode, E_DOMAIN);
    clearError();
    // A width of 500 is the first whole width refused, as 499 is accepted at the end of the test.
    // Infinite and NaN widths give the same limit error.
    EXPECT_EQ(format(scalarInt(500), scalarInt(5)), nullptr);
    EXPECT_EQ(session.errorCode, E_LIMIT);
    clearError();
    EXPECT_EQ(format(scalarFloat(-kInf), scalarInt(5)), nullptr);
    EXPECT_EQ(session.errorCode, E_LIMIT);
    clearError();
    EXPECT_EQ(format(scalarFloat(std::nan("")), scalarInt(5)), nullptr);
    EXPECT_EQ(session.errorCode, E_LIMIT);
    clearError();
    // A later specification that is too wide fails the whole result.
    EXPECT_EQ(format(intList({5, 600}), intList({1, 2})), nullptr);
    EXPECT_EQ(session.errorCode, E_LIMIT);
    clearError();
    Value widest = format(scalarFloat(499), scalarInt(1));
    ASSERT_NE(widest, nullptr);
    EXPECT_EQ(widest->count, 499);
}

TEST_F(FormatTest, DyadGrowsItsBufferForWideFields) {
    Value y = shaped(T_INT, {100});
    for (int32_t i = 0; i < 100; ++i) intsOf(y)[i] = i;
    Value z = format(scalarInt(100), y);
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(z->count, 10000);
    // A hundred fields of 100 characters make 10000 in all. The last starts at 9900 and holds 98
    // blanks and 99, which shows that the text is intact up to the very end.
    EXPECT_EQ(chars(z).substr(9900), std::string(98, ' ') + "99");
}

// ---- tables and display

TEST_F(FormatTest, ToTableOfListsAndScalars) {
    Value z = toTable(text("abc"));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(shapeOf(z), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(chars(z), "abc");
    z = toTable(scalarChar('q'));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(shapeOf(z), (std::vector<int32_t>{1, 1}));
    z = toTable(text(""));
    ASSERT_NE(z, nullptr);
    // An empty list becomes one row of no characters and not a table without rows, which is why it
    // still displays as one empty line.
    EXPECT_EQ(shapeOf(z), (std::vector<int32_t>{1, 0}));
}

TEST_F(FormatTest, ToTableSeparatesPlanesWithBlankLines) {
    Value z = formatTable(ints({2, 2, 3}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    ASSERT_NE(z, nullptr);
    // The row between planes is filled with blanks to the table's full width, here 2 + 1 + 2 + 1 +
    // 2 = 8 characters.
    EXPECT_EQ(rowsOf(z), (Rows{" 1  2  3", " 4  5  6", "        ", " 7  8  9", "10 11 12"}));
    z = formatTable(ints({2, 2, 1, 1}, {1, 2, 3, 4}));
    ASSERT_NE(z, nullptr);
    // With four axes, planes within a block are one blank row apart and the two blocks are two
    // apart.
    EXPECT_EQ(rowsOf(z), (Rows{"1", " ", "2", " ", " ", "3", " ", "4"}));
    // Planes without rows give no blank lines.
    z = formatTable(ints({3, 0, 2}, {}));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(shapeOf(z), (std::vector<int32_t>{0, 2}));
}

TEST_F(FormatTest, BlankLinesBeforePlanes) {
    const int32_t shape[] = {2, 3, 4, 5, 6};
    // Each axis before the last two adds a blank line where it starts anew. Blocks here hold 4
    // planes and larger blocks 12, so plane 4 gets two lines, plane 12 gets three and plane 13 is
    // back to one.
    EXPECT_EQ(blankLinesBefore(1, 5, shape), 1);
    EXPECT_EQ(blankLinesBefore(4, 5, shape), 2);
    EXPECT_EQ(blankLinesBefore(12, 5, shape), 3);
    EXPECT_EQ(blankLinesBefore(13, 5, shape), 1);
}

TEST_F(FormatTest, DisplayWritesEveryRow) {
    EXPECT_EQ(displayed(scalarInt(5)), "5\n");
    EXPECT_EQ(displayed(text("")), "\n");
    EXPECT_EQ(displayed(ints({0, 3}, {})), "");
    EXPECT_EQ(displayed(ints({3, 0, 2}, {})), "");
    EXPECT_EQ(displayed(ints({2, 2}, {1, 100, -5, 2})), " 1 100\n_5   2\n");
    EXPECT_EQ(displayed(text("a b ")), "a b \n");
    std::string withNul("a\0b", 3);
    // The zero byte must reach the output, so rows have to be written by their length and not as C
    // strings.
    EXPECT_EQ(displayed(charList(3, withNul.data())), withNul + "\n");
}

TEST_F(FormatTest, DisplaySeparatesPlanesAndBlocks) {
    // Display leaves the lines between planes empty, while formatTable fills them with blanks.
    EXPECT_EQ(displayed(ints({2, 2, 3}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})),
              " 1  2  3\n 4  5  6\n\n 7  8  9\n10 11 12\n");
    EXPECT_EQ(displayed(ints({2, 2, 1, 1}, {1, 2, 3, 4})), "1\n\n2\n\n\n3\n\n4\n");
}

TEST_F(FormatTest, DisplayReturnsItsArgument) {
    Value y = intList({1, 2});
    Value shown = nullptr;
    displayed(y, &shown);
    // The result is compared by pointer: the argument itself comes back, not a copy or its
    // formatted text.
    EXPECT_EQ(shown, y);
    Value verb = primitiveValue(0x2b);
    EXPECT_EQ(displayed(verb, &shown), "\xDA\xC4\xBF\n\xB3+\xB3\n\xC0\xC4\xD9\n");
    EXPECT_EQ(shown, verb);
}

TEST_F(FormatTest, TheMarkOfAnEmptyLineShowsNothing) {
    // The variable starts out non-null, so the null found afterwards must have come from
    // displayValue. That null is not a failure, as no error is pending.
    Value shown = constants.mark;
    EXPECT_EQ(displayed(constants.mark, &shown), "");
    EXPECT_EQ(shown, nullptr);
    EXPECT_FALSE(errorPending());
}

TEST_F(FormatTest, DisplayReleasesItsTemporaries) {
    Value y = ints({2, 2}, {1, 2, 3, 4});
    // The argument is made before both readings are taken, so any difference afterwards comes from
    // arrays that display created and did not release.
    int32_t depth = tempMark();
    int32_t bytes = counters.bytesInUse;
    displayed(y);
    EXPECT_EQ(tempMark(), depth);
    EXPECT_EQ(counters.bytesInUse, bytes);
}

// ---- boxed pictures

TEST_F(FormatTest, BoxedPictureOfTwoBoxes) {
    Value z = format(boxes({2}, {intList({1, 2, 3}), text("ab")}));
    ASSERT_NE(z, nullptr);
    // The width is made up of contents of 5 and 2 characters and three upright lines, which gives
    // 10.
    EXPECT_EQ(shapeOf(z), (std::vector<int32_t>{3, 10}));
    EXPECT_EQ(rowsOf(z), cp437Rows({"┌─────┬──┐", "│1 2 3│ab│", "└─────┴──┘"}));
}

TEST_F(FormatTest, BoxedScalarOfAnEmptyList) {
    Value z = format(scalarBox(constants.emptyList));
    ASSERT_NE(z, nullptr);
    // The empty list still takes up one row of no characters, so the frame has three rows and only
    // its two side lines.
    EXPECT_EQ(shapeOf(z), (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(rowsOf(z), cp437Rows({"┌┐", "││", "└┘"}));
}

TEST_F(FormatTest, BoxedTableCellsTakeTheLargestContents) {
    Value y = boxes({2, 2}, {scalarInt(1), text("abc"), ints({2, 2}, {1, 2, 3, 4}), scalarChar('x')});
    Value z = format(y);
    ASSERT_NE(z, nullptr);
    // Columns take their widest contents and rows their tallest: the 2 by 2 table makes the first
    // column 3 wide and the second row 2 high. Smaller contents sit at the top left and are padded
    // with blanks.
    EXPECT_EQ(rowsOf(z), cp437Rows({"┌───┬───┐", "│1  │abc│", "├───┼───┤", "│1 2│x  │", "│3 4│   │", "└───┴───┘"}));
}

TEST_F(FormatTest, NestedBoxesDrawFramesWithinFrames) {
    Value y = boxes({2}, {scalarBox(scalarInt(1)), text("a")});
    Value z = format(y);
    ASSERT_NE(z, nullptr);
    // The inner box is first drawn as a 3 by 3 picture, which then counts as ordinary contents and
    // sets the height of the outer row.
    EXPECT_EQ(rowsOf(z), cp437Rows({"┌───┬─┐", "│┌─┐│a│", "││1││ │", "│└─┘│ │", "└───┴─┘"}));
}

TEST_F(FormatTest, BoxedArrayOfRankThreeDrawsAGridPerPlane) {
    Value y = boxes({2, 1, 2}, {scalarInt(1), text("ab"), intList({10, 20}), scalarInt(3)});
    Value z = format(y);
    ASSERT_NE(z, nullptr);
    // The leading axis is kept, with one picture of 3 by 10 for each plane. Column widths are
    // shared, so the 10 20 of the second plane also widens the first one.
    EXPECT_EQ(shapeOf(z), (std::vector<int32_t>{2, 3, 10}));
    EXPECT_EQ(rowsOf(z), cp437Rows({"┌─────┬──┐", "│1    │ab│", "└─────┴──┘",
                                    "┌─────┬──┐", "│10 20│3 │", "└─────┴──┘"}));
    EXPECT_EQ(displayed(y), cp437("┌─────┬──┐\n│1    │ab│\n└─────┴──┘\n\n┌─────┬──┐\n│10 20│3 │\n└─────┴──┘\n"));
}

TEST_F(FormatTest, BoxContentsOfHigherRankAreStackedPlanes) {
    Value z = format(scalarBox(ints({2, 1, 1}, {1, 2})));
    ASSERT_NE(z, nullptr);
    // Inside a box the planes are stacked with a blank row between them, because the contents have
    // to form a single table.
    EXPECT_EQ(rowsOf(z), cp437Rows({"┌─┐", "│1│", "│ │", "│2│", "└─┘"}));
}

TEST_F(FormatTest, BoxLayoutGivesHeightsAndWidths) {
    // The contents are turned into tables beforehand, because boxLayout takes its sizes from their
    // rows and columns.
    Value b = boxes({2, 2}, {toTable(text("abc")), toTable(text("")), formatTable(ints({2, 2}, {1, 2, 3, 4})),
                             toTable(text("x"))});
    Value layout = boxLayout(b);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->type, T_BOX);
    EXPECT_EQ(layout->count, 2);
    Value heights = boxesOf(layout)[0], widths = boxesOf(layout)[1];
    // Each size includes one more for a border line: row heights of 1 and 2 become 2 and 3, and
    // column widths of 3 and 1 become 4 and 2.
    EXPECT_EQ(std::vector<int32_t>(intsOf(heights), intsOf(heights) + heights->count), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(std::vector<int32_t>(intsOf(widths), intsOf(widths) + widths->count), (std::vector<int32_t>{4, 2}));
}

TEST_F(FormatTest, PicturesUseTheSessionBoxCharacters) {
    uint8_t saved[11];
    std::memcpy(saved, session.boxChars, sizeof saved);
    std::memcpy(session.boxChars, "+++++++++|-", 11);
    Value z = format(boxes({2}, {scalarInt(1), scalarInt(22)}));
    // The characters are put back before anything is checked, since a failed assertion would leave
    // the test at once and the session with the changed ones.
    std::memcpy(session.boxChars, saved, sizeof saved);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(rowsOf(z), (Rows{"+-+--+", "|1|22|", "+-+--+"}));
}

Value nested(int32_t depth) {
    // A depth of 0 gives the bare scalar; each step wraps the value in one more box.
    Value v = scalarInt(1);
    for (int32_t i = 0; i < depth; ++i) v = scalarBox(v);
    return v;
}

TEST_F(FormatTest, DeepNestingEndsInLimitError) {
    Value z = format(nested(127));
    ASSERT_NE(z, nullptr);
    // Each level adds a border on both sides of the single digit, so 127 levels give 1 + 2 * 127 =
    // 255 rows and columns.
    EXPECT_EQ(shapeOf(z), (std::vector<int32_t>{255, 255}));
    releaseTo(mark_);
    // One level more passes the nesting limit, so the allowed depth ends at exactly 127.
    EXPECT_EQ(format(nested(128)), nullptr);
    EXPECT_EQ(session.errorCode, E_LIMIT);
    clearError();
    releaseTo(mark_);
    // Nesting this deep must also stop at the limit. Following all of it by recursion could use up
    // the call stack before an error was reported.
    EXPECT_EQ(format(nested(100000)), nullptr);
    EXPECT_EQ(session.errorCode, E_LIMIT);
}

}  // namespace
