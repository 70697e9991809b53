#include <gtest/gtest.h>
#include "arrays/workspace.h"

TEST(ArrayBytes, FollowsTheLogicalLayout) {
    EXPECT_EQ(arrayBytes(T_CHAR, 1, 0), 20);
    EXPECT_EQ(arrayBytes(T_INT, 3, 1), 32);
    EXPECT_EQ(arrayBytes(T_BOOL, 0, 1), 24);
    EXPECT_EQ(arrayBytes(T_VERB, 1, 0), 52);
}
