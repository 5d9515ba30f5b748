// Where a kept window goes on a screen: the fitting rule over a table of kept places and
// screen areas, and the place kept in the settings record's bytes.
#include <gtest/gtest.h>

#include <QMargins>
#include <QRect>
#include <cstring>

#include "core/Familywin.h"
#include "core/Globvar.h"

namespace {
// Grows a client rectangle by its frame: (8, 32, 1264, 960) with margins 8, 32, 8, 8 becomes (0,
// 0, 1280, 1000).
QRect outer(const QRect& client, const QMargins& m) { return client.marginsAdded(m); }
}  // namespace

TEST(Familywin, FitKeepsTheWholeWindowOnTheScreen)
{
    const QMargins wm(8, 32, 8, 8);  // a window manager's title bar and borders
    const QMargins none;
    struct Case {
        const char* what;
        QRect area;
        QMargins frame;
        QRect want;
        QRect expect;
    };
    // Wanted and expected rectangles are client areas, without the frame. The size is limited to
    // the area less the frame, 1280 - 16 = 1264 by 1000 - 40 = 960, and the position is moved only
    // as far as needed: on 1920x1080 an 800x560 window wanted at (3000, 2000) lands at 1920 - 8 -
    // 800 = 1112 and 1080 - 8 - 560 = 512.
    const Case cases[] = {
        {"kept place fits", {0, 0, 1920, 1080}, wm, {100, 60, 800, 560}, {100, 60, 800, 560}},
        {"taller than a 1000-pixel screen", {0, 0, 1280, 1000}, wm, {0, 0, 1600, 981}, {8, 32, 1264, 960}},
        {"size kept while maximised", {0, 0, 1920, 1080}, wm, {0, 0, 1920, 1080}, {8, 32, 1904, 1040}},
        {"title bar above the screen", {0, 0, 1920, 1080}, wm, {300, 5, 800, 560}, {300, 32, 800, 560}},
        {"left of and above the screen", {0, 0, 1920, 1080}, wm, {-500, -200, 800, 560}, {8, 32, 800, 560}},
        {"beyond the right and bottom edges", {0, 0, 1920, 1080}, wm, {3000, 2000, 800, 560}, {1112, 512, 800, 560}},
        {"mostly off-screen", {0, 0, 1024, 768}, wm, {900, 700, 800, 560}, {216, 200, 800, 560}},
        {"panel at the top", {0, 27, 1366, 741}, wm, {100, 10, 800, 560}, {100, 59, 800, 560}},
        {"second screen", {1920, 0, 1280, 1024}, wm, {2000, 100, 800, 560}, {2000, 100, 800, 560}},
        {"no window manager", {0, 0, 800, 600}, none, {0, 0, 1100, 760}, {0, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect r = familywin_fit(c.area, c.frame, c.want);
        EXPECT_EQ(r, c.expect);
        EXPECT_TRUE(c.area.contains(outer(r, c.frame)));
    }
}

TEST(Familywin, MinimumLargerThanTheScreenKeepsTheTitleBarOnIt)
{
    const QMargins wm(8, 32, 8, 8);
    const QRect area(0, 0, 1024, 768);
    // With its frame the minimum size needs 1116x840, more than 1024x768 offers. The minimum wins
    // over the screen, so the window runs off the right and bottom while its top left corner stays
    // reachable.
    const QRect r = familywin_fit(area, wm, QRect(500, 400, 800, 560), QSize(1100, 800));
    EXPECT_EQ(r.size(), QSize(1100, 800));
    EXPECT_EQ(outer(r, wm).topLeft(), area.topLeft());
}

TEST(Familywin, KeptPlaceLivesInTheReservedBytesAndKeepsEachKindApart)
{
    // SetDat is global, so it is cleared first; otherwise a place kept earlier could make has_pos
    // true here.
    SetDat = _Set_Dat{};
    EXPECT_FALSE(familywin_kept(FAMILYWIN_MAIN).has_pos);  // a record that never held it: centred
    FamilyWinPlace main;
    main.x = -20;
    main.y = 60;
    main.width = 1100;
    main.height = 760;
    main.has_pos = true;
    main.maximised = true;
    familywin_keep(FAMILYWIN_MAIN, main);
    FamilyWinPlace file;
    file.x = 300;
    file.y = 200;
    file.width = 820;
    file.height = 560;
    file.has_pos = true;
    familywin_keep(FAMILYWIN_FILE, file);

    const std::uint8_t* rec = reinterpret_cast<const std::uint8_t*>(&SetDat);
    // Positions are signed 16-bit values, low byte first: -20 is 0xFFEC, stored as EC FF, and 300
    // is 44 + 256. The three bits set in 0x07 match the three flags that are true. Sizes are not
    // among these bytes but in their own fields, checked below.
    const std::uint8_t expect[12] = {0xEC, 0xFF, 60, 0, 44, 1, 200, 0, 0x07, 0, 0, 0};
    EXPECT_EQ(std::memcmp(rec + 556, expect, sizeof expect), 0);
    EXPECT_EQ(SetDat.main_width, 1100);
    EXPECT_EQ(SetDat.main_height, 760);
    EXPECT_EQ(SetDat.file_width, 820);

    const FamilyWinPlace m = familywin_kept(FAMILYWIN_MAIN), f = familywin_kept(FAMILYWIN_FILE);
    EXPECT_EQ(QRect(m.x, m.y, m.width, m.height), QRect(-20, 60, 1100, 760));
    EXPECT_TRUE(m.has_pos && m.maximised);
    EXPECT_EQ(QRect(f.x, f.y, f.width, f.height), QRect(300, 200, 820, 560));
    EXPECT_TRUE(f.has_pos);
    EXPECT_FALSE(f.maximised);
}
