// Ravel and append (,), ravel items and stitch (,.), itemize and laminate (,:). Fast path:
// append of arguments that already share type and item shape is two block copies; padding goes
// through region copies that move whole runs.
#include <cstring>
#include "arrays/constructors.h"
#include "arrays/convert.h"
#include "functions/primitive_entries.h"
#include "functions/rank.h"
#include "core/errors.h"
#include "structural/cells.h"
#include "structural/structural.h"

namespace {

// A noun with the same data seen through another shape (the data is copied).
[[nodiscard]] Value withShape(Value y, int32_t rank, const int32_t* shape) {
    Value z = allocArray(y->type, y->count, rank, shape);
    if (z) copyElements(y->type, y->count, dataOf(z), dataOf(y));
    return z;
}

// One argument of append, brought to rank `rank`: its shape there, and whether it is a scalar
// repeated over a whole item.
struct Joined {
    Value value;
    bool repeated;
    int32_t shape[MAX_RANK + 1];
};

void shapeForAppend(Joined& j, Value other, int32_t rank) {
    Value v = j.value;
    j.repeated = v->rank == 0 && other->rank > 0;
    if (rank == 1 && v->rank == 0) {
        j.shape[0] = 1;
    } else if (j.repeated) {
        j.shape[0] = 1;
        std::memcpy(j.shape + 1, shapeData(other) + 1, 4 * size_t(rank - 1));
    } else {
        int32_t lead = rank - v->rank;
        for (int32_t a = 0; a < lead; ++a) j.shape[a] = 1;
        std::memcpy(j.shape + lead, shapeData(v), 4 * size_t(v->rank));
    }
}

uint32_t appendType(Value x, Value y) {
    if (x->count && y->count) return joinType(x->type, y->type);
    if (x->count) return x->type;
    if (y->count) return y->type;
    uint32_t t = joinType(x->type, y->type);
    return t ? t : T_BOOL;
}

// Writes one argument's items into their region of the result (item shape `common`).
bool placeJoined(const Joined& j, uint32_t t, int32_t rank, const int32_t* common, char* out) {
    int32_t region[MAX_RANK + 1];
    region[0] = j.shape[0];
    std::memcpy(region + 1, common + 1, 4 * size_t(rank - 1));
    int32_t atoms = checkedProduct(rank, region);
    Value v = j.value;
    if (v->count == 0) {
        fillAtoms(t, atoms, out);
        return true;
    }
    if (v->type != t && !(v = convertOrDomain(t, v))) return false;
    if (j.repeated) {
        fillElements(t, atoms, out, dataOf(v));
        return true;
    }
    if (std::memcmp(j.shape, region, 4 * size_t(rank)) == 0) {
        copyElements(t, atoms, out, dataOf(v));
        return true;
    }
    fillAtoms(t, atoms, out);
    copyRegion(storedElementSize(t), rank, j.shape, dataOf(v), j.shape, nullptr, out, region, nullptr);
    return true;
}

// Two lists or atoms of one type, neither empty: the result is their data one after the other.
[[nodiscard]] Value appendLists(Value x, Value y) {
    if (int64_t(x->count) + y->count > INT32_MAX) return fail(E_LIMIT);
    Value z = allocList(x->type, x->count + y->count);
    if (!z) return nullptr;
    size_t size = size_t(storedElementSize(x->type));
    copyShortRun(dataOf(z), dataOf(x), size_t(x->count) * size);
    copyShortRun(dataOf(z) + size_t(x->count) * size, dataOf(y), size_t(y->count) * size);
    return z;
}

// appendLists of two lists (or atoms) without references: the element size and the places of
// the data known before the result is made.
[[nodiscard]] Value appendLeafLists(Value x, Value y) {
    int64_t count = int64_t(x->count) + y->count;
    if (count > INT32_MAX) return fail(E_LIMIT);
    size_t size = leafElementBytes(x->type);
    size_t leftBytes = size_t(x->count) * size, rightBytes = size_t(y->count) * size;
    const char* left = dataOf(x);
    const char* right = dataOf(y);
    Value z = allocShortList(x->type, int32_t(count));
    if (!z) return nullptr;
    copyShortRun(listData(z), left, leftBytes);
    copyShortRun(listData(z) + leftBytes, right, rightBytes);
    return z;
}

// Any other append: both brought to the higher rank (at least 1), items padded to a common shape.
[[gnu::noinline, nodiscard]] Value appendArrays(Value x, Value y) {
    int32_t rank = x->rank > y->rank ? x->rank : y->rank;
    if (rank == 0) rank = 1;
    Joined jx{x, false, {}}, jy{y, false, {}};
    shapeForAppend(jx, y, rank);
    shapeForAppend(jy, x, rank);
    uint32_t t = appendType(x, y);
    if (!t) return fail(E_DOMAIN);
    if (int64_t(jx.shape[0]) + jy.shape[0] > INT32_MAX) return fail(E_LIMIT);
    int32_t shape[MAX_RANK + 1];
    shape[0] = jx.shape[0] + jy.shape[0];
    for (int32_t a = 1; a < rank; ++a) shape[a] = jx.shape[a] > jy.shape[a] ? jx.shape[a] : jy.shape[a];
    int32_t atoms = checkedProduct(rank, shape);
    if (atoms < 0) return fail(E_LIMIT);
    Value z = allocArray(t, atoms, rank, shape);
    if (!z || atoms == 0) return z;
    int32_t itemAtoms = checkedProduct(rank - 1, shape + 1);
    char* out = dataOf(z);
    if (!placeJoined(jx, t, rank, shape, out)) return nullptr;
    out += size_t(jx.shape[0]) * size_t(itemAtoms) * size_t(storedElementSize(t));
    if (!placeJoined(jy, t, rank, shape, out)) return nullptr;
    return z;
}

[[nodiscard]] Value appendValues(Value x, Value y) {
    if (x->rank <= 1 && y->rank <= 1 && x->type == y->type && x->count && y->count) return appendLists(x, y);
    return appendArrays(x, y);
}

}  // namespace

Value ravel(Value y, Value) { return withShape(y, 1, nullptr); }

Value atLeastList(Value y) {
    if (!y) return nullptr;
    return y->rank == 0 ? withShape(y, 1, nullptr) : y;
}

Value append(Value x, Value y, Value) {
    // Two lists without references of one type register only their result: keeping it would
    // leave it where it is, as long as its registration makes no block.
    if (x->rank <= 1 && y->rank <= 1 && x->type == y->type && x->count && y->count && !(x->type & REFERENCE_MASK) &&
        roomForRegistrations(1))
        return appendLeafLists(x, y);
    TempScope scope;
    return scope.keep(appendValues(x, y));
}

Value ravelItems(Value y, Value) {
    int64_t itemAtoms = wideAtomsPerItem(y);
    if (itemAtoms > INT32_MAX) return fail(E_LIMIT);
    int32_t shape[2] = {itemCount(y), int32_t(itemAtoms)};
    return withShape(y, 2, shape);
}

Value stitch(Value x, Value y, Value self) { return dyadAtRank(x, y, self, -1, -1, append); }

Value itemize(Value y, Value) {
    int32_t shape[MAX_RANK + 1];
    shape[0] = 1;
    std::memcpy(shape + 1, shapeData(y), 4 * size_t(y->rank < MAX_RANK ? y->rank : MAX_RANK));
    return withShape(y, y->rank + 1, shape);
}

Value laminate(Value x, Value y, Value) {
    TempScope scope;
    Value left = x->rank > 0 ? itemize(x, nullptr) : x;
    Value right = y->rank > 0 ? itemize(y, nullptr) : x->rank == 0 ? ravelItems(y, nullptr) : y;
    if (!left || !right) return scope.keep(nullptr);
    return scope.keep(appendValues(left, right));
}
