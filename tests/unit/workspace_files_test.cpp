// Workspace files: planning block reads, checking the header and the directory, the padded
// header, and the services where a session cannot reach (names bound only locally).
#include "host/workspace_files.h"
#include <iterator>
#include "host_fixture.h"
#include "words/symbols.h"

using WorkspaceFiles = HostTest;

namespace {

Value table(int32_t rows, int32_t columns, uint32_t type, std::initializer_list<int32_t> values) {
    int32_t shape[2] = {rows, columns};
    Value z = allocArray(type, rows * columns, 2, shape);
    int32_t i = 0;
    for (int32_t v : values) {
        if (type == T_INT) intsOf(z)[i++] = v;
        else bytesOf(z)[i++] = uint8_t(v);
    }
    return z;
}

}  // namespace

TEST_F(WorkspaceFiles, AdjoiningRecordsAreReadTogetherUpToTheBlockLimit) {
    // Given out of order; 70+30 and 100+10 adjoin, and with 110+7960 the block is exactly 8000.
    const DirectoryRow given[] = {
        {9005, 9000, 2}, {100, 10, 4}, {8070, 1, 4}, {70, 30, 4}, {9000, 5, 4}, {110, 7960, 2},
    };
    ScratchArray<DirectoryRow> rows;
    ASSERT_TRUE(rows.append(given, std::size(given)));
    ScratchArray<BlockRead> blocks;
    ASSERT_TRUE(planBlockReads(rows, blocks));
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].position, 70);
    EXPECT_EQ(blocks[0].length, 8000);
    // One more byte would pass the limit, so the adjoining record starts a new read.
    EXPECT_EQ(blocks[1].position, 8070);
    EXPECT_EQ(blocks[1].length, 1);
    // A gap starts a new read.
    EXPECT_EQ(blocks[2].position, 9000);
    EXPECT_EQ(blocks[2].length, 5);
    // A record longer than a block is read alone.
    EXPECT_EQ(blocks[3].position, 9005);
    EXPECT_EQ(blocks[3].length, 9000);
    ScratchArray<DirectoryRow> none;
    ASSERT_TRUE(planBlockReads(none, blocks));
    EXPECT_TRUE(blocks.empty());
}

TEST_F(WorkspaceFiles, HeaderIsFourNonNegativeIntegers) {
    int32_t numbers[4] = {};
    ASSERT_TRUE(headerNumbers(ints({100, 12, 112, 25}), numbers));
    EXPECT_EQ(numbers[0], 100);
    EXPECT_EQ(numbers[3], 25);
    Value bits = allocList(T_BOOL, 4);
    for (int32_t i = 0; i < 4; ++i) bytesOf(bits)[i] = uint8_t(i & 1);
    ASSERT_TRUE(headerNumbers(bits, numbers));
    EXPECT_EQ(numbers[1], 1);

    Value fraction = allocList(T_FLOAT, 4);
    for (int32_t i = 0; i < 4; ++i) floatsOf(fraction)[i] = 70.5;
    Value cases[] = {ints({100, 12, 112}), ints({100, -12, 112, 25}), fraction, text("abcd"),
                     table(2, 2, T_INT, {1, 2, 3, 4})};
    for (Value c : cases) EXPECT_EQ(headerNumbers(c, numbers) ? 0 : errorOf(nullptr), E_DOMAIN);
}

TEST_F(WorkspaceFiles, DirectoryIsANamesByThreeIntegerTable) {
    ScratchArray<DirectoryRow> rows;
    EXPECT_FALSE(directoryRows(ints({70, 7, 4}), 1, rows));
    EXPECT_EQ(errorOf(nullptr), E_RANK);
    EXPECT_FALSE(directoryRows(table(1, 3, T_INT, {70, 7, 4}), 2, rows));
    EXPECT_EQ(errorOf(nullptr), E_LENGTH);
    EXPECT_FALSE(directoryRows(table(1, 4, T_INT, {70, 7, 4, 0}), 1, rows));
    EXPECT_EQ(errorOf(nullptr), E_LENGTH);
    EXPECT_FALSE(directoryRows(table(1, 3, T_BOOL, {1, 0, 1}), 1, rows));
    EXPECT_EQ(errorOf(nullptr), E_DOMAIN);
    // An empty directory may be of any type.
    ASSERT_TRUE(directoryRows(table(0, 3, T_BOOL, {}), 0, rows));
    EXPECT_TRUE(rows.empty());
    ASSERT_TRUE(directoryRows(table(2, 3, T_INT, {70, 7, 4, 77, 9, 64}), 2, rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].position, 77);
    EXPECT_EQ(rows[1].length, 9);
    EXPECT_EQ(rows[1].type, 64);
}

TEST_F(WorkspaceFiles, HeaderTextIsExactlyFiftyCharacters) {
    Value padded = headerText(text("20n- 1 4 100 12 112 25"));
    ASSERT_NE(padded, nullptr);
    EXPECT_EQ(textOf(padded), "20n- 1 4 100 12 112 25" + std::string(28, ' '));
    Value cut = headerText(text(std::string(60, '7')));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(textOf(cut), std::string(50, '7'));
}

// A name bound only in the local table of a running definition is not defined for saving, and
// the file stays as it was.
TEST_F(WorkspaceFiles, NamesBoundOnlyLocallyAreNotSaved) {
    ASSERT_NE(monad(2, 2, boxed("w.qw")), nullptr);
    std::string before = readFile("w.qw");
    // Held the way an explicit definition holds its local table: retained, released at the end.
    Value local = retain(newSymbolTable(LOCAL_TABLE_SIZE));
    ASSERT_NE(assignName(text("onlylocal"), scalarInt(3), local), nullptr);
    Value saved = session.localTable;
    session.localTable = local;
    Value result = dyad(2, 2, boxed("onlylocal"), boxed("w.qw"));
    Value loaded = dyad(2, 5, boxed("onlylocal"), boxed("w.qw"));
    session.localTable = saved;
    release(local);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->type, T_BOOL);
    EXPECT_EQ(bytesOf(result)[0], 0);
    EXPECT_EQ(readFile("w.qw"), before);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(bytesOf(loaded)[0], 0);
}

TEST_F(WorkspaceFiles, NonceComesAfterTheFileIsChecked) {
    EXPECT_EQ(errorOf(monad(2, 3, boxed("missing.qw"))), E_NONCE);
    EXPECT_EQ(errorOf(dyad(2, 3, boxed("a"), boxed("missing.qw"))), E_INTERFACE);
    writeFile("plain.txt", "not a workspace file at all, though long enough to hold a header");
    EXPECT_EQ(errorOf(dyad(2, 3, boxed("a"), boxed("plain.txt"))), E_DOMAIN);
    ASSERT_NE(monad(2, 2, boxed("w.qw")), nullptr);
    EXPECT_EQ(errorOf(dyad(2, 3, boxed("a"), boxed("w.qw"))), E_NONCE);
}

// Every temporary of a call is released: only the result survives.
TEST_F(WorkspaceFiles, ServicesKeepOnlyTheirResult) {
    ASSERT_NE(assignName(text("wsunitvalue"), ints({1, 2, 3}), session.globalTable), nullptr);
    ASSERT_NE(monad(2, 2, boxed("w.qw")), nullptr);
    Value save = service(2, 2), load = service(2, 4), names = service(2, 1);
    Value x = boxed("wsunitvalue"), y = boxed("w.qw");
    int32_t mark = tempMark();
    ASSERT_NE(applyDyad(x, y, save), nullptr);
    EXPECT_EQ(tempMark(), mark + 1);
    ASSERT_NE(applyDyad(x, y, load), nullptr);
    EXPECT_EQ(tempMark(), mark + 2);
    // A boxed result is registered alone, holding its boxes itself.
    Value list = applyMonad(y, names);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(tempMark(), mark + 3);
    EXPECT_TRUE(ownsContents(list));
    (void)eraseName(text("wsunitvalue"), session.globalTable, false);
}
