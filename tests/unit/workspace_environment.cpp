// Builds the workspace once for every unit test that makes values.
#include <gtest/gtest.h>
#include "session/session.h"

namespace {

class WorkspaceEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(initialiseWorkspace()); }
};

const auto* const kWorkspace = ::testing::AddGlobalTestEnvironment(new WorkspaceEnvironment);

}  // namespace
