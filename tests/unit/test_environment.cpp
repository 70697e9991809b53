// Builds the workspace once for every unit test, as the session does at start-up.
#include <gtest/gtest.h>
#include "arrays/workspace.h"
#include "session/session.h"
#include "session/state.h"

namespace {

class WorkspaceEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(initialiseWorkspace());
        session.sessionBaseMark = tempMark();
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new WorkspaceEnvironment);

}  // namespace
