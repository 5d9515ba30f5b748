/*
 * Runs an enable call on a max/min pair of edits: zero greys both and one enables both, sampled on
 * the memo of one edit and the updown of the other.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <cstdint>

#include "controls/Fz_cmp_edit.h"

TEST(FzCmp, ScaleEditPairIsEnabledAndGreyedTogether)
{
    QWidget panel;
    std::int32_t hi = 10, lo = -10;
    MemoUpDwx<std::int32_t> max(&panel, &hi, 0, 100, -100, 0, nullptr);
    MemoUpDwx<std::int32_t> min(&panel, &lo, 0, 100, -100, 0, nullptr);
    fz_cmp_enable_edit_pair(0, &max, &min);
    EXPECT_FALSE(max.memo->isEnabled());
    EXPECT_FALSE(min.updown->isEnabled());
    fz_cmp_enable_edit_pair(1, &max, &min);
    EXPECT_TRUE(max.updown->isEnabled());
    EXPECT_TRUE(min.memo->isEnabled());
    // A bare nullptr gives nothing to deduce T from, hence the explicit argument.
    fz_cmp_enable_edit_pair<std::int32_t>(0, nullptr, &min);  // a missing edit is left out
    EXPECT_FALSE(min.memo->isEnabled());
}
