// The type code (3!:0) and the binary image of an array (3!:1) with its inverse (3!:2).
// The image is written field by field in the 32-bit little-endian block layout: header, shape,
// data padded to whole words. References (box elements, operands, entry points) cannot be read
// back and are written as zero words; numeric data is encoded byte by byte, never copied raw.
#include <cstring>
#include "arrays/constructors.h"
#include "arrays/scratch.h"
#include "functions/function_body.h"
#include "functions/rank.h"
#include "host/foreign_services.h"
#include "host/representations.h"
#include "words/parser.h"
#include "words/symbols.h"
#include "core/errors.h"

namespace {

constexpr int32_t HEADER_BYTES = 16;

void putWord(uint8_t* out, uint32_t w) {
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(w >> (8 * i));
}

void putDouble(uint8_t* out, double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    for (int i = 0; i < 8; ++i) out[i] = uint8_t(bits >> (8 * i));
}

uint32_t getWord(const uint8_t* in) {
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

double getDouble(const uint8_t* in) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= uint64_t(in[i]) << (8 * i);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// The 33-byte function body: entry points and operand references as zero words, then the
// three ranks and the id.
void putFunctionBody(uint8_t* out, const FunctionBody* body) {
    std::memset(out, 0, 20);
    putWord(out + 20, uint32_t(body->monadRank));
    putWord(out + 24, uint32_t(body->leftRank));
    putWord(out + 28, uint32_t(body->rightRank));
    out[32] = body->id;
}

// Writes the elements of y at out; the buffer is already zeroed, so references, the NUL of
// one-byte types and the padding need nothing.
void putData(uint8_t* out, Value y) {
    int32_t n = y->count;
    switch (y->type) {
    case T_BOOL: case T_CHAR: case T_NAME: std::memcpy(out, bytesOf(y), size_t(n)); break;
    case T_INT:
        for (int32_t i = 0; i < n; ++i) putWord(out + 4 * i, uint32_t(intsOf(y)[i]));
        break;
    case T_FLOAT:
        for (int32_t i = 0; i < n; ++i) putDouble(out + 8 * i, floatsOf(y)[i]);
        break;
    case T_COMPLEX:
        for (int32_t i = 0; i < n; ++i) {
            putDouble(out + 16 * i, complexesOf(y)[i].re);
            putDouble(out + 16 * i + 8, complexesOf(y)[i].im);
        }
        break;
    case T_VERB: case T_ADVERB: case T_CONJ: putFunctionBody(out, bodyOf(y)); break;
    default: break;  // boxes: references only
    }
}

bool imageType(uint32_t type) { return (type & (NOUN_MASK | FUNCTION_MASK | T_NAME)) != 0; }

// The data of an image of the given type, count and rank into the fresh array z.
[[nodiscard]] bool getData(Value z, const uint8_t* in) {
    int32_t n = z->count;
    switch (z->type) {
    case T_BOOL:
        for (int32_t i = 0; i < n; ++i)
            if (in[i] > 1) return false;  // a boolean holds only 0 or 1
        std::memcpy(bytesOf(z), in, size_t(n));
        break;
    case T_CHAR: std::memcpy(bytesOf(z), in, size_t(n)); break;
    case T_INT:
        for (int32_t i = 0; i < n; ++i) intsOf(z)[i] = int32_t(getWord(in + 4 * i));
        break;
    case T_FLOAT:
        for (int32_t i = 0; i < n; ++i) floatsOf(z)[i] = getDouble(in + 8 * i);
        break;
    case T_COMPLEX:
        for (int32_t i = 0; i < n; ++i) complexesOf(z)[i] = {getDouble(in + 16 * i), getDouble(in + 16 * i + 8)};
        break;
    default: return false;
    }
    return true;
}

// The logical block size in 64 bits, so that absurd counts in an image cannot overflow.
int64_t blockBytes(uint32_t type, int64_t count, int64_t rank) {
    int64_t e = (type & NUL_TERMINATED_MASK) ? 1 : 0;
    return 4 * (4 + rank + (count * elementSize(type) + e + 3) / 4);
}

}  // namespace

Value typeCode(Value y) {
    if (!y) return nullptr;
    return scalarInt(int32_t(y->type));
}

Value binaryImage(Value y) {
    if (!y) return nullptr;
    if (!imageType(y->type)) return fail(E_DOMAIN);
    int32_t bytes = arrayBytes(y->type, y->count, y->rank);
    Value z = allocList(T_CHAR, bytes);
    if (!z) return nullptr;
    uint8_t* out = bytesOf(z);
    std::memset(out, 0, size_t(bytes));
    putWord(out, y->type);
    // The count of a value held by containers is written as if each of their holders counted on it.
    Value running[MAX_RECURSION_DEPTH + 1];
    int64_t references = countedReferences(y, running, runningFunctions(running));
    if (references < 0) return nullptr;
    putWord(out + 4, uint32_t(references));
    putWord(out + 8, uint32_t(y->count));
    putWord(out + 12, uint32_t(y->rank));
    for (int32_t i = 0; i < y->rank; ++i) putWord(out + HEADER_BYTES + 4 * i, uint32_t(shapeData(y)[i]));
    putData(out + HEADER_BYTES + 4 * y->rank, y);
    return z;
}

Value fromBinaryImage(Value t) {
    if (!t) return nullptr;
    if (t->type != T_CHAR) return fail(E_DOMAIN);
    int64_t length = t->count;
    const uint8_t* in = bytesOf(t);
    if (length < HEADER_BYTES) return fail(E_LENGTH);
    uint32_t type = getWord(in);
    if (type != T_BOOL && type != T_CHAR && type != T_INT && type != T_FLOAT && type != T_COMPLEX)
        return fail(E_DOMAIN);
    int32_t count = int32_t(getWord(in + 8));
    int32_t rank = int32_t(getWord(in + 12));
    if (rank < 0) return fail(E_RANK);
    if (length < HEADER_BYTES + 4 * int64_t(rank)) return fail(E_LENGTH);
    int32_t shape[MAX_RANK];
    int64_t product = 1;
    for (int32_t i = 0; i < rank; ++i) {
        int32_t s = int32_t(getWord(in + HEADER_BYTES + 4 * i));
        if (s < 0) return fail(E_LENGTH);
        if (i < MAX_RANK) shape[i] = s;
        product = product * s > INT32_MAX ? int64_t(INT32_MAX) + 1 : product * s;
    }
    if (product != count) return fail(E_LENGTH);
    if ((length + 3) / 4 * 4 != blockBytes(type, count, rank)) return fail(E_LENGTH);
    if (rank > MAX_RANK) return fail(E_LIMIT);
    Value z = allocArray(type, count, rank, shape);
    if (!z) return nullptr;
    if (rank == 1) shapeData(z)[0] = count;
    // The length check allows the last word to be cut short; its missing bytes read as zero.
    size_t given = size_t(length - HEADER_BYTES - 4 * rank);
    ScratchArray<uint8_t> data;
    if (!data.allocate(size_t(blockBytes(type, count, rank) - HEADER_BYTES - 4 * rank) + 1)) return nullptr;
    std::memcpy(data.data(), in + HEADER_BYTES + 4 * rank, given);
    std::memset(data.data() + given, 0, data.size() - given);
    if (!getData(z, data.data())) return fail(E_DOMAIN);
    return z;
}

Value typeCodeService(Value y, Value) { return typeCode(y); }

Value binaryImageService(Value y, Value) { return binaryImage(y); }

Value fromBinaryImageService(Value y, Value self) {
    if (!y) return nullptr;
    APPLY_MONAD_AT_RANK(y, self, 1, fromBinaryImageService);
    return fromBinaryImage(y);
}
