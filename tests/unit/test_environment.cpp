// Builds the workspace once before any unit test runs, as the session does at start-up.
#include "workspace_environment.h"

namespace {

class WorkspaceEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ensureWorkspace(); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new WorkspaceEnvironment);

}  // namespace
