// The KX2 main window and the drive-file window come back where they were closed: the
// size, the position and the maximised state kept in the settings, always wholly on the
// screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cstdlib>
#include <cstring>

#include "core/Bytes.h"
#include "core/Familywin.h"
#include "core/Globvar.h"
#include "core/Utx.h"
#include "core/Vpage.h"
#include "kx2/main/KX2drvwin.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/Kx2treectrl.h"
#include "kx2/main/Kx2treelist.h"
#include "model/Kx2busx.h"
#include "platform/Utoolbar.h"
#include "model/Kx2init.h"
#include "testutil.h"

namespace {
struct Geometry : ::testing::Test {
    ScratchDir dir;
    QRect area;

    void SetUp() override
    {
        Qx.cm.working_folder = dir.path();
        Qx.cm.settings_path = dir.file("set_dat.dat");
        Qx.cm.command_line.clear();
        SetDat = _Set_Dat{};
        SetDat.family = 1;
        SetDat.language = 1;
        area = QGuiApplication::primaryScreen()->availableGeometry();
    }
    void TearDown() override { Qx.cm.settings_path.clear(); }

    static FamilyWinPlace place(int x, int y, int w, int h, bool has_pos, bool maximised)
    {
        FamilyWinPlace p;
        p.x = x;
        p.y = y;
        p.width = w;
        p.height = h;
        p.has_pos = has_pos;
        p.maximised = maximised;
        return p;
    }
    ::testing::AssertionResult on_screen(const QWidget* w) const
    {
        if (area.contains(w->frameGeometry()))
            return ::testing::AssertionSuccess();
        const QRect f = w->frameGeometry();
        return ::testing::AssertionFailure() << "frame " << f.x() << "," << f.y() << " " << f.width() << "x"
                                             << f.height() << " outside " << area.width() << "x" << area.height();
    }
};

// Kept places relative to the screen's available area: what fits comes back as it was,
// what does not is cut and moved onto the screen, a maximised window comes back
// maximised.
struct KeptCase {
    const char* what;
    int x, y, w, h;  // x, y relative to the area's top-left; w, h 0: larger than the area
    bool has_pos, maximised;
    bool same;  // comes back exactly as kept
};
const KeptCase kept_cases[] = {
    {"closed at 100,60", 100, 60, 500, 400, true, false, true},
    {"never placed: centred", 0, 0, 420, 300, false, false, false},
    {"larger than the screen", 100, 60, 0, 0, true, false, false},
    {"kept while maximised", 40, 30, 500, 380, true, true, false},
    {"off the screen to the right and below", 5000, 4000, 500, 400, true, false, false},
    {"above and left of the screen", -400, -300, 500, 400, true, false, false},
};

QRect kept_rect(const QRect& area, const KeptCase& c)
{
    const int w = c.w ? c.w : area.width() + 900, h = c.h ? c.h : area.height() + 700;
    return QRect(area.left() + c.x, area.top() + c.y, w, h);
}
}  // namespace

TEST_F(Geometry, MainWindowComesBackWhereItWasAndWhollyOnTheScreen)
{
    for (const KeptCase& c : kept_cases) {
        SCOPED_TRACE(c.what);
        SetDat = _Set_Dat{};
        SetDat.family = 1;
        SetDat.language = 1;
        const QRect kept = kept_rect(area, c);
        familywin_keep(FAMILYWIN_MAIN, place(kept.x(), kept.y(), kept.width(), kept.height(), c.has_pos, c.maximised));
        auto* w = new TKX2Form_main(nullptr);
        w->show();
        QApplication::processEvents();
        EXPECT_TRUE(on_screen(w));
        // Never placed: at least as large as the first page needs, maximised on a
        // screen smaller than that.
        const QSize first =
            familywin_size_for_page(w, w->ScrollBox_Menu, KX2tree_widest_page, page_first_size.height());
        const bool first_too_large = first.width() > area.width() || first.height() > area.height();
        EXPECT_EQ(w->isMaximized(), c.maximised || (!c.has_pos && first_too_large));
        QApplication::processEvents();
        const QSize minimum = w->minimumSize();
        if (c.same) {  // no smaller than the window's layout allows
            EXPECT_EQ(w->geometry().topLeft(), kept.topLeft());
            // at least the kept size: the window's layout may ask for more
            EXPECT_GE(w->geometry().width(), kept.width());
            EXPECT_GE(w->geometry().height(), kept.height());
        }
        if (!c.has_pos) {  // centred
            EXPECT_LE(std::abs(w->frameGeometry().center().x() - area.center().x()), 2);
        }

        // Closed as it is, it comes back the same way: the place while not maximised and the state.
        const QRect normal = w->isMaximized() ? w->normalGeometry() : w->geometry();
        EXPECT_TRUE(w->close());
        delete w;
        const FamilyWinPlace k = familywin_kept(FAMILYWIN_MAIN);
        EXPECT_TRUE(k.has_pos);
        EXPECT_EQ(k.maximised, c.maximised || (!c.has_pos && first_too_large));
        EXPECT_EQ(QRect(k.x, k.y, k.width, k.height), normal);
        if (c.maximised) {
            EXPECT_TRUE(k.width >= kept.width() && k.height >= kept.height());
            (void)minimum;
        }
        w = new TKX2Form_main(nullptr);
        w->show();
        QApplication::processEvents();
        EXPECT_EQ(w->isMaximized(), c.maximised || (!c.has_pos && first_too_large));
        EXPECT_EQ(w->isMaximized() ? w->normalGeometry() : w->geometry(), normal);
        EXPECT_TRUE(on_screen(w));
        delete w;
    }
}

TEST_F(Geometry, MovedMainWindowIsKeptInTheSettingsFile)
{
    auto* w = new TKX2Form_main(nullptr);
    w->show();
    QApplication::processEvents();
    w->setGeometry(area.left() + 100, area.top() + 60, 520, 410);
    const QSize minimum = w->minimumSize();
    QApplication::processEvents();
    EXPECT_TRUE(w->close());
    delete w;
    SetDat = _Set_Dat{};
    QFile f(QString::fromStdString(dir.file("set_dat.dat")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), 1521);
    std::memcpy(&SetDat, bytes.constData() + 1, sizeof SetDat);
    const FamilyWinPlace k = familywin_kept(FAMILYWIN_MAIN);
    EXPECT_EQ(QPoint(k.x, k.y), QPoint(area.left() + 100, area.top() + 60));
    EXPECT_EQ(QSize(k.width, k.height), QSize(520, 410).expandedTo(minimum));
    EXPECT_TRUE(k.has_pos);
    EXPECT_FALSE(k.maximised);
}

TEST_F(Geometry, DriveFileWindowComesBackWhereItWasAndWhollyOnTheScreen)
{
    auto* w = new TKX2Form_main(nullptr);
    w->show();
    w->Timer_com->stop();
    w->Timer_ctrl->stop();
    for (const KeptCase& c : kept_cases) {
        SCOPED_TRACE(c.what);
        const QRect kept = kept_rect(area, c);
        familywin_keep(FAMILYWIN_FILE, place(kept.x(), kept.y(), kept.width(), kept.height(), c.has_pos, c.maximised));
        KX2init_axis_blocks(&Qx.kx2.par[1], 0, 0);
        Qx.kx2.cur_image = 1;
        auto* d = new TKX2Form_load_data_drive(w);
        d->show();
        QApplication::processEvents();
        EXPECT_TRUE(on_screen(d));
        // Never placed: at least as large as the widest page needs, maximised on a
        // screen smaller than that.
        const QSize first = familywin_size_for_page(d, d->ScrollBox_Menu, KX2tree_widest_page);
        const bool maximised =
            c.maximised || (!c.has_pos && (first.width() > area.width() || first.height() > area.height()));
        EXPECT_EQ(d->isMaximized(), maximised);
        if (c.same) {
            EXPECT_EQ(d->geometry(), kept);
        }
        const QRect normal = d->isMaximized() ? d->normalGeometry() : d->geometry();
        EXPECT_TRUE(d->close());
        delete d;
        Qx.kx2.cur_image = 0;
        const FamilyWinPlace k = familywin_kept(FAMILYWIN_FILE);
        EXPECT_EQ(k.maximised, maximised);
        EXPECT_EQ(QRect(k.x, k.y, k.width, k.height), normal);
    }
    delete w;
}

// At the size it opens with when no place is kept, the main window shows every page of
// every fieldbus, the reserved and the product-line pages included, whole across: the
// page area never scrolls sideways, so no value hides behind a scroll bar. The size
// also holds the whole tool bar.
TEST_F(Geometry, FirstSizeShowsEveryPageWithoutScrollingSideways)
{
    SetDat.kx2_flags = 2 << 3;  // product line 2 adds its pages
    auto* w = new TKX2Form_main(nullptr);
    w->show();
    w->Timer_com->stop();
    w->Timer_ctrl->stop();
    QApplication::processEvents();
    const QSize first = familywin_size_for_page(w, w->ScrollBox_Menu, KX2tree_widest_page, page_first_size.height());
    w->showNormal();
    w->resize(first);
    QApplication::processEvents();
    ASSERT_EQ(w->size(), first);
    EXPECT_TRUE(w->ToolBar_uno->overflowedItems().empty());

    Qx.cm.access = ACCESS_RESERVED;
    QStringList scrolled;
    int pages = 0;
    for (std::uint16_t bus = 0; bus <= 5; ++bus) {
        // The connected drive's fieldbus, as the link reports it.
        static const std::uint8_t boards[] = {0, 1, 1, 3, 4, 2};
        std::uint16_t flags = std::uint16_t(rd_le16(Qx.kx2.par[0].raw + 88) & ~0x18u);
        flags = std::uint16_t(flags | (bus ? 0x08 : 0) | (bus == 2 ? 0x10 : 0));
        wr_le16(Qx.kx2.par[0].raw + 88, flags);
        wr_le16(Qx.kx2.par[0].raw + 90, bus);
        Qx.kx2.link.option_board = boards[bus];
        KX2bus_product_id = bus == 5 ? 787600 : 787556;
        KX2bus_set_current_type(bus);
        Qx.kx2.app.bus_type[0] = bus;
        KX2tree_rebuild(w->TreeView_menu, KX2tree_root_list, nullptr, 0);
        pages += show_tree_pages(w->TreeView_menu, w->ScrollBox_Menu, bus, scrolled);
    }
    EXPECT_GT(pages, 100);
    EXPECT_TRUE(scrolled.isEmpty()) << scrolled.join(", ").toStdString();
    KX2main_destroy_current_page(0);
    delete w;
}
