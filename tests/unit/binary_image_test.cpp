// The binary image of arrays: exact bytes of the 32-bit little-endian layout, round trips for
// every noun type, and the checks that reading an image makes.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "arrays/constructors.h"
#include "host/representations.h"
#include "functions/primitives.h"
#include "test_values.h"
#include "workspace_environment.h"

namespace {

// Each test builds a noun with the array constructors, takes its image with binaryImage, and
// either compares the bytes with a hand-built vector or changes them and hands them to
// fromBinaryImage. The fields sit at fixed offsets: type at 0, reference count at 4, count at 8,
// rank at 12, then one word per axis from 16, then the data.
class BinaryImage : public WorkspaceTest {};

// Copies exactly image->count bytes, so a terminator stored after the characters would not show up
// in the comparison.
std::vector<uint8_t> bytesOfImage(Value image) {
    return std::vector<uint8_t>(bytesOf(image), bytesOf(image) + image->count);
}

// Each cast keeps the low 8 bits, so the least significant byte comes first: word(0xfffffffe)
// gives fe ff ff ff.
std::vector<uint8_t> word(uint32_t w) {
    return {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)};
}

std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A writable copy of an image, for tampering with its fields.
Value imageCopy(const std::vector<uint8_t>& bytes) {
    return charList(int32_t(bytes.size()), reinterpret_cast<const char*>(bytes.data()));
}

// The null and rank checks are fatal because the lines after them dereference both values and
// index both shapes by a's rank. A fatal failure leaves only this helper, so a calling loop goes
// on to its next value. Reference counts are not compared, since the two arrays are held
// independently.
void expectSameNoun(Value a, Value b) {
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->type, b->type);
    EXPECT_EQ(a->count, b->count);
    ASSERT_EQ(a->rank, b->rank);
    for (int32_t i = 0; i < a->rank; ++i) EXPECT_EQ(shapeData(a)[i], shapeData(b)[i]);
    EXPECT_EQ(0, std::memcmp(dataOf(a), dataOf(b), size_t(a->count) * size_t(storedElementSize(a->type))));
}

TEST_F(BinaryImage, BooleanListLayout) {
    Value y = bools({1, 0, 1});
    Value image = binaryImage(y);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->type, T_CHAR);
    EXPECT_EQ(image->rank, 1);
    // 16 header bytes, 4 for the shape, 3 data bytes and the NUL.
    std::vector<uint8_t> expected =
        concat({word(T_BOOL), word(uint32_t(y->refCount)), word(3), word(1), word(3), {1, 0, 1, 0}});
    EXPECT_EQ(bytesOfImage(image), expected);
}

TEST_F(BinaryImage, IntegerTableLayout) {
    int32_t shape[2] = {2, 2};
    Value y = allocArray(T_INT, 4, 2, shape);
    // 0x01020304 shows the byte order, as its bytes come out 4 3 2 1. The smallest integer is
    // written as a subtraction so that each step fits in an int.
    int32_t values[4] = {1, -2, 0x01020304, -2147483647 - 1};
    for (int i = 0; i < 4; ++i) intsOf(y)[i] = values[i];
    std::vector<uint8_t> expected = concat({word(T_INT), word(uint32_t(y->refCount)), word(4), word(2), word(2),
                                            word(2), word(1), word(0xfffffffe), {4, 3, 2, 1}, word(0x80000000)});
    EXPECT_EQ(bytesOfImage(binaryImage(y)), expected);
}

TEST_F(BinaryImage, FloatScalarLayout) {
    Value y = scalarFloat(1.5);  // 0x3ff8000000000000
    // A scalar has rank 0 and therefore no shape words: the data starts right at offset 16 and the
    // image is 24 bytes long.
    std::vector<uint8_t> expected =
        concat({word(T_FLOAT), word(uint32_t(y->refCount)), word(1), word(0), {0, 0, 0, 0, 0, 0, 0xf8, 0x3f}});
    EXPECT_EQ(bytesOfImage(binaryImage(y)), expected);
}

TEST_F(BinaryImage, ComplexLayoutIsRealThenImaginary) {
    Value y = scalarComplex(-2.0, 0.5);  // 0xc000000000000000, 0x3fe0000000000000
    std::vector<uint8_t> expected = concat({word(T_COMPLEX), word(uint32_t(y->refCount)), word(1), word(0),
                                            {0, 0, 0, 0, 0, 0, 0, 0xc0}, {0, 0, 0, 0, 0, 0, 0xe0, 0x3f}});
    EXPECT_EQ(bytesOfImage(binaryImage(y)), expected);
}

TEST_F(BinaryImage, LiteralPadsToWholeWords) {
    // The count and shape words stay 4; neither the NUL nor the padding is counted in them.
    Value y = charListFromC("abcd");
    // Four characters and the NUL need 5 bytes, rounded to 8.
    std::vector<uint8_t> expected =
        concat({word(T_CHAR), word(uint32_t(y->refCount)), word(4), word(1), word(4), {'a', 'b', 'c', 'd', 0, 0, 0, 0}});
    EXPECT_EQ(bytesOfImage(binaryImage(y)), expected);
}

TEST_F(BinaryImage, ReferenceCountIsTheOneAtTheCopy) {
    Value y = scalarInt(7);
    retain(y);
    retain(y);
    Value image = binaryImage(y);
    // Byte 4 is the low byte of the reference count word. The count must still be 3 after the
    // image is taken, so binaryImage may not keep a reference to its argument.
    EXPECT_EQ(bytesOfImage(image)[4], uint8_t(y->refCount));
    EXPECT_EQ(y->refCount, 3);
    release(y);
    release(y);
}

TEST_F(BinaryImage, BoxesAndFunctionsHaveTheirLogicalSizes) {
    Value boxed = allocList(T_BOX, 3);
    for (int i = 0; i < 3; ++i) boxesOf(boxed)[i] = scalarInt(i);
    Value image = binaryImage(boxed);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->count, arrayBytes(T_BOX, 3, 1));
    // 16 header bytes, 4 for the shape and 4 for each of the three boxes, whatever the size of a
    // pointer on the host.
    EXPECT_EQ(image->count, 32);
    Value plus = primitiveValue('+');
    Value fnImage = binaryImage(plus);
    ASSERT_NE(fnImage, nullptr);
    EXPECT_EQ(fnImage->count, 52);
    std::vector<uint8_t> bytes = bytesOfImage(fnImage);
    // The ranks 127 0 0 and the id follow the five reference words of the body.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 36, bytes.begin() + 49),
              concat({word(127), word(0), word(0), {'+'}}));
    EXPECT_EQ(fromBinaryImage(fnImage), nullptr);
    EXPECT_EQ(session.errorCode, E_DOMAIN);
    // Both refusals give the same code, so without clearing it the second check could pass on the
    // error left by the first.
    clearError();
    EXPECT_EQ(fromBinaryImage(image), nullptr);
    EXPECT_EQ(session.errorCode, E_DOMAIN);
}

TEST_F(BinaryImage, RoundTripsEveryNounTypeAndRank) {
    int32_t shape3[3] = {2, 1, 3};
    std::vector<Value> values = {
        bools({1, 0, 1}),
        bools({}),
        scalarBool(true),
        charListFromC(""),
        scalarChar('q'),
        charListFromC("hello, world"),
        scalarInt(-5),
        intProgression(7, -3, 2),
        allocArray(T_INT, 6, 3, shape3),
        scalarFloat(-0.25),
        allocList(T_FLOAT, 0),
        scalarComplex(1, -1),
    };
    // Index 8 is the 2 by 1 by 3 integer array in the list above; a value inserted before it would
    // shift the index and this fill would hit another array.
    for (int i = 0; i < 6; ++i) intsOf(values[8])[i] = i * 1000;
    Value floats = allocArray(T_FLOAT, 6, 3, shape3);
    // Sevenths have no finite binary form, so the byte comparison would catch any rounding on the
    // way.
    for (int i = 0; i < 6; ++i) floatsOf(floats)[i] = i / 7.0;
    values.push_back(floats);
    for (Value y : values) {
        SCOPED_TRACE(testing::Message() << "type " << y->type << " rank " << y->rank << " count " << y->count);
        expectSameNoun(fromBinaryImage(binaryImage(y)), y);
    }
}

TEST_F(BinaryImage, ChangedCountIsALengthError) {
    std::vector<uint8_t> bytes = bytesOfImage(binaryImage(bools({1, 0, 1})));
    // The low byte of the count goes from 3 to 4 while the shape word still says 3.
    bytes[8] = 4;
    EXPECT_EQ(fromBinaryImage(imageCopy(bytes)), nullptr);
    EXPECT_EQ(session.errorCode, E_LENGTH);
}

TEST_F(BinaryImage, ReadingChecksEachField) {
    std::vector<uint8_t> good = bytesOfImage(binaryImage(intProgression(3, 1, 1)));
    struct Case {
        // Offsets 15 and 19 are the top bytes of the rank and of the only shape entry, so 0x80
        // there sets the sign bit.
        size_t offset;
        uint8_t byte;
        int error;
    } cases[] = {
        {0, 0x20, E_DOMAIN},  // boxed
        {0, 0x03, E_DOMAIN},  // no such type
        {15, 0x80, E_RANK},   // negative rank
        {12, 2, E_LENGTH},    // rank 2: the shape no longer matches the count
        {19, 0x80, E_LENGTH}, // negative shape entry
        {16, 2, E_LENGTH},    // shape 2 with count 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset);
        // Starting from the intact image each time leaves exactly one wrong byte per row, so the
        // error code belongs to that field.
        std::vector<uint8_t> bytes = good;
        bytes[c.offset] = c.byte;
        clearError();
        EXPECT_EQ(fromBinaryImage(imageCopy(bytes)), nullptr);
        EXPECT_EQ(session.errorCode, c.error);
    }
    clearError();
    std::vector<uint8_t> longer = good;
    // One whole extra word, 36 bytes instead of 32, is refused, unlike a last word that is merely
    // cut short.
    longer.insert(longer.end(), {0, 0, 0, 0});
    EXPECT_EQ(fromBinaryImage(imageCopy(longer)), nullptr);
    EXPECT_EQ(session.errorCode, E_LENGTH);
    clearError();
    // Ten bytes end inside the count field, before the 16-byte header is complete.
    EXPECT_EQ(fromBinaryImage(imageCopy(std::vector<uint8_t>(good.begin(), good.begin() + 10))), nullptr);
    EXPECT_EQ(session.errorCode, E_LENGTH);
    clearError();
    // An integer list is not a character list, so it is refused as an image by its type.
    EXPECT_EQ(fromBinaryImage(intProgression(3, 1, 1)), nullptr);
    EXPECT_EQ(session.errorCode, E_DOMAIN);
}

TEST_F(BinaryImage, ShortLastWordReadsAsZeros) {
    // The length is compared in whole words, so dropping the NUL and padding is accepted.
    std::vector<uint8_t> bytes = bytesOfImage(binaryImage(bools({1, 0, 1})));
    bytes.resize(bytes.size() - 1);
    Value z = fromBinaryImage(imageCopy(bytes));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->count, 3);
    // 21 bytes remain: the header, the shape and the first boolean. That still rounds up to the 24
    // of the full image. The third boolean was 1, so reading 0 there shows that the missing bytes
    // are filled in; the second was 0 anyway.
    bytes.resize(bytes.size() - 2);  // the last two booleans missing: they read as 0
    z = fromBinaryImage(imageCopy(bytes));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(bytesOf(z)[0], 1);
    EXPECT_EQ(bytesOf(z)[2], 0);
}

TEST_F(BinaryImage, BooleanDataMustBeZeroOrOne) {
    std::vector<uint8_t> bytes = bytesOfImage(binaryImage(bools({1, 0, 1})));
    // Offset 21 is the second boolean, after 16 header bytes and 4 of shape. Length, count and
    // shape still agree, so only a check of the data itself can refuse this.
    bytes[21] = 2;
    EXPECT_EQ(fromBinaryImage(imageCopy(bytes)), nullptr);
    EXPECT_EQ(session.errorCode, E_DOMAIN);
}

// Functions have codes as well as nouns. The 32 of a box is the 0x20 that ReadingChecksEachField
// writes into the type word.
TEST_F(BinaryImage, TypeCodes) {
    EXPECT_EQ(intsOf(typeCode(intProgression(3, 1, 1)))[0], 4);
    EXPECT_EQ(intsOf(typeCode(scalarChar('a')))[0], 2);
    EXPECT_EQ(intsOf(typeCode(scalarBox(scalarInt(1))))[0], 32);
    EXPECT_EQ(intsOf(typeCode(primitiveValue('/')))[0], 128);
    EXPECT_EQ(intsOf(typeCode(primitiveValue('&')))[0], 256);
}

}  // namespace
