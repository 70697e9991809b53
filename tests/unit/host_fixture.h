// Shared set-up for the tests of the m!:n services: a built workspace, a private working folder
// (so file and script tests never touch the source tree), and helpers to make and apply services.
#pragma once
#include <gtest/gtest.h>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include "arrays/constructors.h"
#include "functions/function.h"
#include "functions/primitive_entries.h"
#include "core/errors.h"
#include "session/session.h"
#include "core/state.h"
#include "workspace_environment.h"

// Base for the service tests, which call its static helpers by short names. Values the helpers
// make are temporaries, released in TearDown, so none may be kept beyond its test. A derived
// fixture that overrides SetUp or TearDown must call these versions too.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureWorkspace();
        // Otherwise the first script run by a test could run a start-up profile as well.
        session.startupScriptPending = false;
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldDir_ = cwd;
        // mkdtemp overwrites the six X characters with the name it chose, so this must be a
        // writable array and is read only after the call.
        char pattern[] = "/tmp/quarn_host_testXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        clearError();
        // Marked last, so TearDown releases just what the test itself made.
        mark_ = tempMark();
    }
    void TearDown() override {
        clearError();
        releaseTo(mark_);
        // The process leaves the folder before it is removed.
        ASSERT_EQ(chdir(oldDir_.c_str()), 0);
        std::string command = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    static Value service(int m, int n) { return foreignConj(scalarInt(m), scalarInt(n), nullptr); }
    static Value boxed(const std::string& text) {
        return scalarBox(charList(int32_t(text.size()), text.data()));
    }
    static Value text(const std::string& t) { return charList(int32_t(t.size()), t.data()); }
    static Value monad(int m, int n, Value y) { return applyMonad(y, service(m, n)); }
    static Value dyad(int m, int n, Value x, Value y) { return applyDyad(x, y, service(m, n)); }
    static Value ints(std::initializer_list<int32_t> values) {
        Value z = allocList(T_INT, int32_t(values.size()));
        int32_t i = 0;
        for (int32_t v : values) intsOf(z)[i++] = v;
        return z;
    }
    static Value boxList(std::initializer_list<Value> items) {
        Value z = allocList(T_BOX, int32_t(items.size()));
        int32_t i = 0;
        for (Value v : items) boxesOf(z)[i++] = v;
        return z;
    }
    // Uses the count, so 0 bytes are kept; v must not be null.
    static std::string textOf(Value v) { return std::string(charsOf(v), size_t(v->count)); }

    // The pending error code after a call that must fail, cleared for the next check.
    static int errorOf(Value result) {
        // Taken before clearError wipes it.
        int code = session.errorCode;
        EXPECT_EQ(result, nullptr);
        clearError();
        return code;
    }

    static void writeFile(const std::string& name, const std::string& content) {
        // The stream is a temporary, closed at the end of this statement, so the content is on
        // file before a service opens it.
        std::ofstream(name, std::ios::binary) << content;
    }
    // A missing file also reads as "", so a test for an empty file needs exists as well.
    static std::string readFile(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static bool exists(const std::string& name) { return access(name.c_str(), F_OK) == 0; }

    std::string dir_;

private:
    std::string oldDir_;
    int32_t mark_ = 0;
};
