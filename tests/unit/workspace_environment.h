// Builds the workspace once for the whole unit-test binary, whichever test needs it first.
#pragma once
#include <gtest/gtest.h>
#include "arrays/workspace.h"
#include "core/errors.h"
#include "session/session.h"
#include "core/state.h"

// The error-message list that start-up built (9!:9 may replace the session's list later).
inline Value& startupMessages() {
    static Value list = nullptr;
    return list;
}

inline void ensureWorkspace() {
    static bool built = false;
    if (built) return;
    ASSERT_TRUE(initialiseWorkspace());
    session.sessionBaseMark = tempMark();
    startupMessages() = session.errorMessages;
    built = true;
}

// A fixture that builds the workspace and, around each test, clears errors and releases the
// temporaries the test made.
class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureWorkspace();
        clearError();
        mark_ = tempMark();
    }
    void TearDown() override {
        clearError();
        releaseTo(mark_);
    }
    int32_t mark_ = 0;
};
