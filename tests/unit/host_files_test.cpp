// Files (family 1), host commands (0!:0, 0!:1) and scripts (0!:2, 0!:3), each test in its own
// temporary folder.
#include <dirent.h>
#include <sys/stat.h>
#include "host_fixture.h"
#include "words/symbols.h"

using HostFiles = HostTest;

namespace {

// Names that start with a dot are left out, which drops the . and .. entries that readdir reports.
// A folder that cannot be opened gives -1, so a missing folder is not mistaken for an empty one.
int entriesIn(const std::string& dir) {
    int n = 0;
    DIR* d = opendir(dir.c_str());
    if (!d) return -1;
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
    return n;
}

}  // namespace

// Takes one file through its life with 1!:2 (write), 1!:3 (append), 1!:1 (read), 1!:4 (size) and
// 1!:55 (erase). Contents are also checked with the fixture's own readFile, so a fault shared by
// the write and read services would still show.
TEST_F(HostFiles, WriteAppendReadSizeErase) {
    Value written = dyad(1, 2, text("hello"), boxed("f.txt"));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->count, 0);
    EXPECT_EQ(readFile("f.txt"), "hello");
    ASSERT_NE(dyad(1, 3, text(" world"), boxed("f.txt")), nullptr);
    Value content = monad(1, 1, boxed("f.txt"));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->type, T_CHAR);
    EXPECT_EQ(textOf(content), "hello world");
    Value size = monad(1, 4, boxed("f.txt"));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->type, T_INT);
    // 5 bytes of "hello" and 6 of " world" make 11.
    EXPECT_EQ(intsOf(size)[0], 11);
    // Writing replaces the old content.
    ASSERT_NE(dyad(1, 2, text("abc"), boxed("f.txt")), nullptr);
    EXPECT_EQ(readFile("f.txt"), "abc");
    Value erased = monad(1, 55, boxed("f.txt"));
    ASSERT_NE(erased, nullptr);
    EXPECT_EQ(bytesOf(erased)[0], 1);
    EXPECT_FALSE(exists("f.txt"));
    // The file went with the first erase, so a second one is an error, not a result of 0.
    EXPECT_EQ(errorOf(monad(1, 55, boxed("f.txt"))), E_INTERFACE);
}

// The rows "ab\0" and "\ncd" must land in the file back to back, with no separator between them.
// The expected strings are built with an explicit length of 6, because a plain C string would end
// at the 0 byte after "ab".
TEST_F(HostFiles, TablesAreWrittenInRavelOrderAndBytesSurvive) {
    int32_t shape[2] = {2, 3};
    Value table = allocArray(T_CHAR, 6, 2, shape);
    std::memcpy(charsOf(table), "ab\0\ncd", 6);
    ASSERT_NE(dyad(1, 2, table, boxed("t")), nullptr);
    EXPECT_EQ(readFile("t"), std::string("ab\0\ncd", 6));
    EXPECT_EQ(textOf(monad(1, 1, boxed("t"))), std::string("ab\0\ncd", 6));
}

TEST_F(HostFiles, EmptyFiles) {
    ASSERT_NE(dyad(1, 2, text(""), boxed("empty")), nullptr);
    EXPECT_TRUE(exists("empty"));
    EXPECT_EQ(readFile("empty"), "");
    Value content = monad(1, 1, boxed("empty"));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->type, T_CHAR);
    // Rank 1 with count 0: an empty file still reads as a character list, not as an error or a
    // scalar.
    EXPECT_EQ(content->rank, 1);
    EXPECT_EQ(content->count, 0);
    EXPECT_EQ(intsOf(monad(1, 4, boxed("empty")))[0], 0);
}

// Separates the error kinds: a name that is not boxed or not text is a domain error, an empty name
// a length error, and a well-formed name that cannot be opened an interface error.
TEST_F(HostFiles, FileNameErrors) {
    EXPECT_EQ(errorOf(monad(1, 1, scalarChar('f'))), E_DOMAIN);
    EXPECT_EQ(errorOf(monad(1, 4, boxed(""))), E_LENGTH);
    EXPECT_EQ(errorOf(monad(1, 4, scalarBox(ints({1, 2})))), E_DOMAIN);
    EXPECT_EQ(errorOf(monad(1, 4, boxed("missing"))), E_INTERFACE);
    EXPECT_EQ(errorOf(monad(1, 1, boxed("missing"))), E_INTERFACE);
    EXPECT_EQ(errorOf(monad(1, 4, boxed(std::string("f\0x", 3)))), E_INTERFACE);
    EXPECT_EQ(errorOf(dyad(1, 2, text("x"), boxed("no/such/folder/f"))), E_INTERFACE);
    EXPECT_EQ(errorOf(dyad(1, 2, ints({1, 2}), boxed("f"))), E_DOMAIN);
    // "f" was the target of the refused integer write, so the data has to be checked before the
    // file is created.
    EXPECT_FALSE(exists("f"));
}

// The number 2 is accepted in place of a boxed name when writing, and the text comes back as the
// result instead of the empty result of a file write. Neither 3 as a target nor 2 as a source for
// reading is accepted.
TEST_F(HostFiles, NumberInsteadOfAFileName) {
    Value shown = dyad(1, 2, text("shown"), scalarInt(2));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(textOf(shown), "shown");
    EXPECT_EQ(errorOf(dyad(1, 2, text("x"), scalarInt(3))), E_DOMAIN);
    EXPECT_EQ(errorOf(dyad(1, 3, text("x"), scalarChar('f'))), E_DOMAIN);
    EXPECT_EQ(errorOf(monad(1, 1, scalarInt(2))), E_DOMAIN);
}

// The index is a start with an optional length. A negative start counts from the end, so in these
// 6 bytes -1 means 5 and -6 means 0; without a length the read runs to the end of the file.
TEST_F(HostFiles, IndexedRead) {
    writeFile("d", "abcdef");
    auto read = [&](std::initializer_list<int32_t> index) { return monad(1, 11, boxList({text("d"), ints(index)})); };
    EXPECT_EQ(textOf(read({1, 3})), "bcd");
    EXPECT_EQ(textOf(read({-1, 1})), "f");
    EXPECT_EQ(textOf(read({2})), "cdef");
    EXPECT_EQ(textOf(read({-6})), "abcdef");
    // A length of 0 is allowed as long as the start itself lies inside the file.
    EXPECT_EQ(read({5, 0})->count, 0);
    // A scalar index works like a one-item list, so 4 reads bytes 4 and 5.
    EXPECT_EQ(textOf(monad(1, 11, boxList({text("d"), scalarInt(4)}))), "ef");
    EXPECT_EQ(errorOf(read({6})), E_INDEX);
    EXPECT_EQ(errorOf(read({-7})), E_INDEX);
    // 4 + 3 = 7 passes the end at 6. The read is refused, not cut down to the two bytes that
    // exist.
    EXPECT_EQ(errorOf(read({4, 3})), E_INDEX);
    EXPECT_EQ(errorOf(read({1, -1})), E_LENGTH);
    EXPECT_EQ(errorOf(read({0, 1, 2})), E_LENGTH);
    EXPECT_EQ(errorOf(read({})), E_LENGTH);
    // A 1 by 1 table holds a single number just as a valid index may, so this shows that the rank
    // is checked and not merely the count.
    int32_t shape[2] = {1, 1};
    Value table = allocArray(T_INT, 1, 2, shape);
    intsOf(table)[0] = 0;
    EXPECT_EQ(errorOf(monad(1, 11, boxList({text("d"), table}))), E_RANK);
    EXPECT_EQ(errorOf(monad(1, 11, boxList({text("d"), text("x")}))), E_DOMAIN);
    EXPECT_EQ(errorOf(monad(1, 11, boxList({text("d")}))), E_LENGTH);
    EXPECT_EQ(errorOf(monad(1, 11, ints({0, 1}))), E_DOMAIN);
    EXPECT_EQ(errorOf(monad(1, 11, boxList({text("gone"), ints({0})}))), E_INTERFACE);
    writeFile("e", "");
    // An empty file has no valid start, so even start 0 with length 0 is out of range.
    EXPECT_EQ(errorOf(monad(1, 11, boxList({text("e"), ints({0, 0})}))), E_INDEX);
}

// Here the index is a start alone and the length is that of the text, which is why a two-number
// index is a length error.
TEST_F(HostFiles, IndexedWriteNeverLengthensAFile) {
    writeFile("d", "abcdef");
    auto write = [&](const char* x, std::initializer_list<int32_t> index) {
        return dyad(1, 12, text(x), boxList({text("d"), ints(index)}));
    };
    Value done = write("XY", {1});
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->count, 0);
    EXPECT_EQ(readFile("d"), "aXYdef");
    ASSERT_NE(write("Z", {-1}), nullptr);
    EXPECT_EQ(readFile("d"), "aXYdeZ");
    // Start 5 plus 2 bytes would end at 7 in a 6-byte file. Nothing is written, not even the one
    // byte that would fit; the content check below relies on that.
    EXPECT_EQ(errorOf(write("12", {5})), E_INDEX);
    EXPECT_EQ(errorOf(write("1", {6})), E_INDEX);
    EXPECT_EQ(errorOf(write("1", {0, 1})), E_LENGTH);
    EXPECT_EQ(errorOf(dyad(1, 12, ints({1}), boxList({text("d"), ints({0})}))), E_DOMAIN);
    EXPECT_EQ(readFile("d"), "aXYdeZ");
    EXPECT_EQ(errorOf(dyad(1, 12, text("1"), boxList({text("nofile"), ints({0})}))), E_INTERFACE);
    // Unlike 1!:2, an indexed write does not create a file that is absent.
    EXPECT_FALSE(exists("nofile"));
}

TEST_F(HostFiles, FoldersAreNotFiles) {
    // The relative path is enough because the fixture has already moved into the test's own
    // folder.
    ASSERT_EQ(mkdir("sub", 0700), 0);
    EXPECT_EQ(errorOf(monad(1, 1, boxed("sub"))), E_INTERFACE);
    EXPECT_EQ(errorOf(monad(1, 4, boxed("sub"))), E_INTERFACE);
    EXPECT_EQ(errorOf(monad(1, 55, boxed("sub"))), E_INTERFACE);
    EXPECT_EQ(errorOf(monad(0, 2, boxed("sub"))), E_INTERFACE);
    // The refused erase must leave even an empty folder in place.
    EXPECT_TRUE(exists("sub"));
}

// TMPDIR is pointed at a fresh folder so that any capture file left behind can be counted there.
TEST_F(HostFiles, HostCommandOutputIsCapturedThroughATemporaryFile) {
    std::string tmp = dir_ + "/tmp";
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    const char* oldTmp = std::getenv("TMPDIR");
    // The old value is copied before setenv, which may invalidate the pointer that getenv
    // returned.
    std::string saved = oldTmp ? oldTmp : "";
    setenv("TMPDIR", tmp.c_str(), 1);
    // The doubled backslash leaves \n for the shell's printf to turn into a newline. The output
    // has no final newline, and the result must not gain one.
    Value out = monad(0, 0, text("printf 'one\\ntwo'"));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->type, T_CHAR);
    EXPECT_EQ(textOf(out), "one\ntwo");
    Value none = monad(0, 0, text("true"));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->count, 0);
    // A non-zero exit status turns the whole call into an error, and the text already printed is
    // not returned.
    EXPECT_EQ(errorOf(monad(0, 0, text("echo lost; exit 3"))), E_INTERFACE);
    // Checked after the failing command too, so the temporary file has to be removed on that path
    // as well.
    EXPECT_EQ(entriesIn(tmp), 0);
    // The environment belongs to the whole process. A variable that was unset before is unset
    // again, not left as an empty string.
    if (oldTmp) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");
}

TEST_F(HostFiles, HostCommandWithoutOutput) {
    Value done = monad(0, 1, text("echo made > made.txt"));
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->count, 0);
    EXPECT_EQ(readFile("made.txt"), "made\n");
    EXPECT_EQ(errorOf(monad(0, 1, text("false"))), E_INTERFACE);
    // The 9 bytes include a 0 after "touch a". Cut there, the command would create "a", so the
    // check below shows that it was not run in shortened form.
    EXPECT_EQ(errorOf(monad(0, 1, text(std::string("touch a\0b", 9)))), E_DOMAIN);
    EXPECT_FALSE(exists("a"));
    EXPECT_EQ(errorOf(monad(0, 1, ints({1}))), E_DOMAIN);
}

TEST_F(HostFiles, ScriptLinesRunInOrderAndErrorsAreDropped) {
    // The middle line has an unclosed quote and fails. The last line uses the name set by the
    // first, so it shows both that the run went on and that order was kept.
    writeFile("s.qs", "first =: 1\n  'open\nsecond =: first\n");
    Value done = monad(0, 3, boxed("s.qs"));
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->count, 0);
    EXPECT_FALSE(errorPending());
    EXPECT_NE(lookupName(text("first")), nullptr);
    Value second = lookupName(text("second"));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(isNoun(second));
    // Screen output, script input and log are session-wide state that a script run must put back
    // when it ends.
    EXPECT_TRUE(session.screenOutput);
    EXPECT_EQ(session.scriptInput, nullptr);
    EXPECT_EQ(session.logFile, nullptr);
}

TEST_F(HostFiles, ScriptErrors) {
    EXPECT_EQ(errorOf(monad(0, 2, boxed("absent.qs"))), E_INTERFACE);
    EXPECT_EQ(errorOf(monad(0, 2, scalarChar('s'))), E_DOMAIN);
    writeFile("s.qs", "x =: 1\n");
    // The script exists here, so the error comes from the log, whose folder does not.
    EXPECT_EQ(errorOf(dyad(0, 2, boxed("no/such/log"), boxed("s.qs"))), E_INTERFACE);
    EXPECT_EQ(errorOf(dyad(0, 2, scalarInt(1), boxed("s.qs"))), E_DOMAIN);
}

TEST_F(HostFiles, LogReceivesEchoedLinesAndMarkedOutput) {
    writeFile("s.qs", "   logged =: 1\n'shown'\n");
    // 9!:5 sets the prefix that is written before each echoed line.
    ASSERT_NE(monad(9, 5, text("> ")), nullptr);
    ASSERT_NE(dyad(0, 3, boxed("run.log"), boxed("s.qs")), nullptr);
    std::string log = readFile("run.log");
    // prefix, echo without leading blanks, then the displayed result marked by a 0 byte.
    std::string start = "> logged =: 1\n> 'shown'\n";
    // Stops the test before the indexing and substr calls below could reach past the end of a
    // short log.
    ASSERT_GE(log.size(), start.size() + 1);
    EXPECT_EQ(log.substr(0, start.size()), start);
    EXPECT_EQ(log[start.size()], '\0');
    // The log closes with one more prefix and an empty line after the displayed result.
    EXPECT_EQ(log.substr(log.size() - 4), "\n> \n");
    // A log is appended to, never replaced.
    ASSERT_NE(dyad(0, 3, boxed("run.log"), boxed("s.qs")), nullptr);
    EXPECT_EQ(readFile("run.log"), log + log);
    EXPECT_EQ(session.logFile, nullptr);
    // The session outlives this test, so the prefix is emptied again for the tests that follow.
    ASSERT_NE(monad(9, 5, text("")), nullptr);
}

TEST_F(HostFiles, NestedScriptsRestoreTheirLevel) {
    writeFile("inner.qs", "inner =: 1\n");
    writeFile("outer.qs", "0!:2 innerscript\nafter =: 2\n");
    // The boxed file name is bound to a global name so that the outer script's line can pass it
    // without quoting.
    ASSERT_NE(assignName(text("innerscript"), boxed("inner.qs"), session.globalTable), nullptr);
    ASSERT_NE(dyad(0, 3, boxed("outer.log"), boxed("outer.qs")), nullptr);
    // "after" is assigned on the line below the nested run, so the outer script must have resumed
    // where it left off.
    EXPECT_NE(lookupName(text("after")), nullptr);
    EXPECT_TRUE(session.screenOutput);
    EXPECT_EQ(session.logFile, nullptr);
    // The inner, monadic run writes nothing to the outer log; only the outer lines are there.
    std::string log = readFile("outer.log");
    EXPECT_EQ(log.find("inner =: 1"), std::string::npos);
    EXPECT_NE(log.find("after =: 2"), std::string::npos);
}

// The script's single line runs the script again, so only the recursion limit ends it. The
// outermost call still gives a result because 0!:3 drops errors, and the depth must be back at 0
// once the levels have unwound.
TEST_F(HostFiles, SelfRunningScriptStopsAtTheRecursionLimit) {
    writeFile("self.qs", "0!:3 selfscript\n");
    ASSERT_NE(assignName(text("selfscript"), boxed("self.qs"), session.globalTable), nullptr);
    ASSERT_NE(monad(0, 3, boxed("self.qs")), nullptr);
    EXPECT_EQ(session.recursionDepth, 0);
}

TEST_F(HostFiles, ProfileRunsOnceBeforeTheFirstScript) {
    writeFile("profile.qs", "fromprofile =: 1\n");
    writeFile("s.qs", "seen =: fromprofile\n");
    // The fixture clears this flag for every test, so it has to be raised here to make the first
    // script run the profile.
    session.startupScriptPending = true;
    ASSERT_NE(monad(0, 3, boxed("s.qs")), nullptr);
    EXPECT_FALSE(session.startupScriptPending);
    Value seen = lookupName(text("seen"));
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(isNoun(seen));
    // With the name erased, a second profile run would bind it again; finding it still unbound
    // after the next script shows that the profile did not run twice.
    ASSERT_NE(eraseNames(boxed("fromprofile")), nullptr);
    ASSERT_NE(monad(0, 3, boxed("s.qs")), nullptr);
    EXPECT_EQ(lookupName(text("fromprofile")), nullptr);
}
