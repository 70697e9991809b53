// Hashing and probing of the symbol tables, and tables filled to their last free slot.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "arrays/constructors.h"
#include "core/errors.h"
#include "core/state.h"
#include "words/symbols.h"

TEST(Probing, HashesOnFirstAndLastCharacters) {
    Value abc = charListFromC("abc");
    ProbeStart global = probeStart(abc, GLOBAL_TABLE_SIZE);
    EXPECT_EQ(global.slot, 350);
    EXPECT_EQ(global.step, 445);
    ProbeStart local = probeStart(abc, LOCAL_TABLE_SIZE);
    EXPECT_EQ(local.slot, 43);
    EXPECT_EQ(local.step, 34);
    Value x = nameFromId(0xcd);
    EXPECT_EQ(probeStart(x, GLOBAL_TABLE_SIZE).slot, 129);
    EXPECT_EQ(probeStart(x, GLOBAL_TABLE_SIZE).step, 330);
    EXPECT_EQ(probeStart(x, LOCAL_TABLE_SIZE).slot, 30);
    EXPECT_EQ(probeStart(x, LOCAL_TABLE_SIZE).step, 38);
}

TEST(Probing, ReassignmentReusesTheTombstone) {
    Value table = newSymbolTable(LOCAL_TABLE_SIZE);
    ASSERT_NE(assignName(charListFromC("abc"), scalarInt(1), table), nullptr);
    ASSERT_NE(assignName(charListFromC("abc"), scalarInt(2), table), nullptr);
    EXPECT_EQ(entriesOf(table)[43].name->count, 3);
    EXPECT_EQ(intsOf(entriesOf(table)[43].value)[0], 2);
    int live = 0;
    for (int i = 0; i < table->count; ++i) live += entriesOf(table)[i].value != nullptr;
    EXPECT_EQ(live, 1);
}

TEST(Probing, SixtyNamesFitALocalTableAndAbsentLookupsStillEnd) {
    int32_t mark = tempMark();
    int32_t before = counters.bytesInUse;
    // Held the way an explicit definition holds its local table: retained, released at the end.
    Value table = retain(newSymbolTable(LOCAL_TABLE_SIZE));
    for (int i = 0; i < 60; ++i) {
        std::string name = "n" + std::to_string(i);
        ASSERT_NE(assignName(charListFromC(name.c_str()), scalarInt(i), table), nullptr) << name;
    }
    EXPECT_EQ(lookupIn(charListFromC("absent"), table), nullptr);
    EXPECT_EQ(intsOf(lookupIn(charListFromC("n59"), table))[0], 59);
    // The last free slot takes one more name; a full table refuses the next.
    ASSERT_NE(assignName(charListFromC("last"), scalarInt(0), table), nullptr);
    EXPECT_EQ(lookupIn(charListFromC("absent"), table), nullptr);
    EXPECT_EQ(assignName(charListFromC("over"), scalarInt(0), table), nullptr);
    EXPECT_EQ(session.errorCode, E_LIMIT);
    clearError();
    release(table);
    releaseTo(mark);
    EXPECT_EQ(counters.bytesInUse, before);
}

TEST(Names, ConstantsAreNotReassignable) {
    Value table = newSymbolTable(LOCAL_TABLE_SIZE);
    ASSERT_NE(assignName(charListFromC("pi:"), scalarFloat(3.14), table), nullptr);
    EXPECT_EQ(assignName(charListFromC("pi:"), scalarInt(3), table), nullptr);
    EXPECT_EQ(session.errorCode, E_NOT_REASSIGNABLE);
    clearError();
    EXPECT_EQ(floatsOf(lookupIn(charListFromC("pi:"), table))[0], 3.14);
}

// Names with the same first and last characters share one probe path. A reassignment erases the
// old binding and stores the new one at the first erased slot on the path, which may lie before
// the old one; a new name takes the first erased slot before the empty slot that ends its lookup.
TEST(Probing, AssignmentTakesTheFirstErasedSlotOnThePath) {
    Value table = newSymbolTable(LOCAL_TABLE_SIZE);
    ProbeStart probe = probeStart(charListFromC("ab"), LOCAL_TABLE_SIZE);
    auto pathSlot = [&](int k) { return ((probe.slot - k * probe.step) % LOCAL_TABLE_SIZE + LOCAL_TABLE_SIZE) % LOCAL_TABLE_SIZE; };
    auto nameAt = [&](int slot) {
        Value name = entriesOf(table)[pathSlot(slot)].name;
        if (!name) return std::string();
        return name == constants.mark ? std::string("tombstone") : std::string(charsOf(name), size_t(name->count));
    };
    for (const char* name : {"ab", "axb", "ayb"}) ASSERT_NE(assignName(charListFromC(name), scalarInt(1), table), nullptr);
    EXPECT_EQ(nameAt(0) + " " + nameAt(1) + " " + nameAt(2), "ab axb ayb");
    EXPECT_FALSE(eraseName(charListFromC("ab"), table, false));
    ASSERT_NE(assignName(charListFromC("ayb"), scalarInt(2), table), nullptr);
    EXPECT_EQ(nameAt(0) + " " + nameAt(1) + " " + nameAt(2), "ayb axb tombstone");
    EXPECT_EQ(intsOf(lookupIn(charListFromC("ayb"), table))[0], 2);
    ASSERT_NE(assignName(charListFromC("azb"), scalarInt(3), table), nullptr);
    EXPECT_EQ(nameAt(0) + " " + nameAt(1) + " " + nameAt(2), "ayb axb azb");
    // Reassigning the name in the first slot of its path reuses that very slot.
    ASSERT_NE(assignName(charListFromC("ayb"), scalarInt(4), table), nullptr);
    EXPECT_EQ(nameAt(0) + " " + nameAt(1) + " " + nameAt(2) + " " + nameAt(3), "ayb axb azb ");
    int live = 0;
    for (int i = 0; i < table->count; ++i) live += entriesOf(table)[i].value != nullptr;
    EXPECT_EQ(live, 3);
}

// Emptying a local table releases every binding it holds, whichever slots they fill (the last
// one among them) and whatever was erased on the way; the emptied table, filled again, is emptied
// again as fully.
TEST(Probing, ReleasingBindingsReleasesEveryFilledSlot) {
    int32_t mark = tempMark();
    Value table = retain(newSymbolTable(LOCAL_TABLE_SIZE));
    for (int round = 0; round < 2; ++round) {
        std::vector<std::pair<Value, int32_t>> values;  // each bound value and its count unbound
        int names = round == 0 ? LOCAL_TABLE_SIZE : 3;
        for (int i = 0; i < names; ++i) {
            std::string name = "v";
            name += std::to_string(i);
            if (round) name += 'r';
            Value value = scalarInt(i);
            values.push_back({value, value->refCount});
            ASSERT_NE(assignName(charListFromC(name.c_str()), value, table), nullptr) << name;
            EXPECT_EQ(value->refCount, values.back().second + 1);
        }
        if (round == 0) {
            for (int i = 0; i < table->count; ++i) ASSERT_NE(entriesOf(table)[i].name, nullptr) << i;
            EXPECT_FALSE(eraseName(charListFromC("v7"), table, false));
            EXPECT_EQ(values[7].first->refCount, values[7].second);
        }
        releaseBindings(table);
        for (int i = 0; i < table->count; ++i) {
            EXPECT_EQ(entriesOf(table)[i].name, nullptr) << i;
            EXPECT_EQ(entriesOf(table)[i].value, nullptr) << i;
        }
        for (auto [value, unbound] : values) EXPECT_EQ(value->refCount, unbound);
    }
    release(table);
    releaseTo(mark);
}

// Names on one probe path (same first and last characters) of every length up to nine, each
// differing from the others in one character or in length, find only their own bindings, whatever
// the bytes that follow a name in its block.
TEST(Probing, NamesOnOnePathAreToldApartByEveryCharacter) {
    int32_t mark = tempMark();
    Value table = retain(newSymbolTable(GLOBAL_TABLE_SIZE));
    std::vector<std::string> names;
    for (int n = 2; n <= 9; ++n) {
        std::string base = "a" + std::string(size_t(n - 2), 'm') + "z";
        names.push_back(base);
        for (int k = 1; k + 1 < n; ++k) {
            std::string other = base;
            other[size_t(k)] = 'q';
            names.push_back(other);
        }
    }
    // A copy of a name whose bytes after the name, up to the next 8-byte boundary, are not zero.
    auto paddedName = [](const std::string& text) {
        Value name = allocList(T_CHAR, int32_t(text.size()));
        char* chars = charsOf(name);
        size_t end = (text.size() + 7) & ~size_t(7);
        for (size_t i = text.size(); i < end; ++i) chars[i] = 'p';
        std::memcpy(chars, text.data(), text.size());
        return name;
    };
    for (size_t i = 0; i < names.size(); ++i)
        ASSERT_NE(assignName(charListFromC(names[i].c_str()), scalarInt(int32_t(i)), table), nullptr) << names[i];
    for (size_t i = 0; i < names.size(); ++i) {
        Value found = lookupIn(paddedName(names[i]), table);
        ASSERT_NE(found, nullptr) << names[i];
        EXPECT_EQ(intsOf(found)[0], int32_t(i)) << names[i];
    }
    EXPECT_EQ(lookupIn(paddedName("aqqz"), table), nullptr);
    EXPECT_EQ(lookupIn(paddedName("aqmmmmmqz"), table), nullptr);
    release(table);
    releaseTo(mark);
}
