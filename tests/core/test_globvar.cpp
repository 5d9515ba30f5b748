/*
 * Dirties three fields of the global Qx.kx2 and checks that globvar_reset restores them,
 * tree_bus_type to 0xFFFF, not zero.
 */
#include <gtest/gtest.h>

#include "core/Globvar.h"

TEST(Globvar, FamilyResetReturnsRecordToZero)
{
    Qx.kx2.drive_file_name = "a.ivt";
    Qx.kx2.par[0].raw[5] = 7;
    Qx.kx2.app.tree_bus_type[0] = 3;
    globvar_reset(Qx.kx2);
    EXPECT_TRUE(Qx.kx2.drive_file_name.empty());
    EXPECT_EQ(Qx.kx2.par[0].raw[5], 0);
    EXPECT_EQ(Qx.kx2.app.tree_bus_type[0], 0xFFFF);
}
