// With the host services off, every service that reaches outside the session fails with
// "interface error" and leaves no trace outside; the session's own services work as before.
#include "host_fixture.h"

namespace {

// A private working folder, as for every host test, holding a file and a workspace file made
// while the services were still on.
class HostServicesOff : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_NE(executeLine("'abc' 1!:2 <'present'"), nullptr);
        ASSERT_NE(executeLine("2!:2 <'present.ws'"), nullptr);
        session.hostServicesOff = true;
    }
    void TearDown() override {
        session.hostServicesOff = false;
        (void)executeLine("4!:55 <'write'");
        (void)executeLine("");
        HostTest::TearDown();
    }
};

TEST_F(HostServicesOff, EveryServiceThatReachesOutsideIsAnInterfaceError) {
    const char* const refused[] = {
        "0!:0 'echo made > made'",   "0!:1 'echo made > made'",     "0!:2 <'present'",
        "0!:3 <'present'",           "(<'made') 0!:2 <'present'",   "(<'made') 0!:3 <'present'",
        "0!:55 ''",                  "1!:1 <'present'",             "1!:1 (1)",
        "'abc' 1!:2 <'made'",        "'abc' 1!:2 (2)",              "'abc' 1!:3 <'made'",
        "1!:4 <'present'",           "1!:11 'present';0 1",         "'x' 1!:12 'present';0",
        "1!:55 <'present'",          "(<'a') 2!:0 <'present.ws'",   "2!:1 <'present.ws'",
        "2!:2 <'made'",              "(<'a') 2!:2 <'made'",         "2!:4 <'present.ws'",
        "(<'a') 2!:4 <'present.ws'", "2!:5 <'present.ws'",          "(<'a') 2!:5 <'present.ws'",
        "(<'a') 2!:55 <'present.ws'", "6!:3 (5)",                    "'abc' write <'made'",
        "9!:3 (1000000)",
    };
    // A service derived while the services are off stays refused under any name.
    ASSERT_NE(executeLine("write =: 1!:2"), nullptr);
    for (const char* sentence : refused) {
        EXPECT_EQ(executeLine(sentence), nullptr) << sentence;
        EXPECT_EQ(session.errorCode, E_INTERFACE) << sentence;
    }
    EXPECT_FALSE(exists("made"));
    EXPECT_TRUE(exists("present"));
}

TEST_F(HostServicesOff, AbsentValencesAndTheSessionsOwnServicesAreUnchanged) {
    EXPECT_EQ(executeLine("1!:1 'a'; 'b'"), nullptr);
    EXPECT_EQ(session.errorCode, E_INTERFACE);
    EXPECT_EQ(executeLine("1!:2 <'made'"), nullptr);
    EXPECT_EQ(session.errorCode, E_DOMAIN);
    EXPECT_EQ(executeLine("1!:0 (0)"), nullptr);
    EXPECT_EQ(session.errorCode, E_NONCE);
    const char* const served[] = {"3!:0 (1 2)", "7!:0 ''", "7!:2 '1 + 2'", "6!:2 '1'", "9!:0 ''", "4!:1 (3)",
                                  "5!:1 <'sum'", "9!:2 ''"};
    ASSERT_NE(executeLine("sum =: +/"), nullptr);
    for (const char* sentence : served) {
        EXPECT_NE(executeLine(sentence), nullptr) << sentence;
        EXPECT_EQ(session.errorCode, E_NONE) << sentence;
    }
    (void)executeLine("4!:55 <'sum'");
}

}  // namespace
