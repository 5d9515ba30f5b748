// The Modbus position setting, position parameters and input-x pages in the KX2 main
// window connected to the KX2 simulator: one edit per page reaches the drive, what the
// fieldbus master writes comes back through the pages' list reads, the actual position
// moves, and the pages are grabbed in the three languages and from a drive file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTabWidget>
#include <algorithm>
#include <mutex>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "kx2fieldbus/Fbpage.h"
#include "kx2/fieldbus/KX2Frm_mdb_pos_tac.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2pages/Kx2simwindow.h"
#include "link/Comx.h"
#include "testutil.h"

namespace {

class Kx2MdbPosSim : public Kx2SimWindow {
protected:
    Kx2MdbPosSim() : Kx2SimWindow("kx2fieldbus_mdb_pos_sim") {}

    std::uint32_t sim32(std::size_t offset)
    {
        std::lock_guard<std::mutex> g(sim->m);
        return rd_le32(sim->image + offset);
    }
    std::uint16_t sim16(std::size_t offset)
    {
        std::lock_guard<std::mutex> g(sim->m);
        return rd_le16(sim->image + offset);
    }

public:
    void shoot(int line, std::initializer_list<Shot> pages, const std::function<void(QWidget*, const char*)>& check)
    {
        connect_window(line, 1);
        shoot_pages(pages, 1, check);
    }
};

template <class P>
P* shown(const _Page_Node* node)
{
    return dynamic_cast<P*>(page_of(node, 0));
}

// A drive without fieldbus: the PC edits, and one edit on each page lands in the
// drive's image (the other bits of the shared word stay).
TEST_F(Kx2MdbPosSim, OneEditPerPageReachesTheDrive)
{
    connect_window(0, 0);
    {
        std::lock_guard<std::mutex> g(sim->m);
        wr_le16(sim->image + 1780, 0x0020);
    }
    wr_le16(Qx.kx2.par[0].raw + 1780, 0x0020);

    open_page(&KX2node_mdb_pos_ctrl);
    auto* c = shown<Descpage>(&KX2node_mdb_pos_ctrl);
    ASSERT_TRUE(c && c->isVisible());
    QLineEdit* error_max = memo_of(c, "FlowPanel_error_max");
    ASSERT_TRUE(error_max->isEnabled());
    type_enter(error_max, "4321");
    EXPECT_TRUE(pump_until([this] { return sim32(1344) == 4321; }));

    open_page(&KX2node_mdb_pos_par);
    auto* p = shown<Descpage>(&KX2node_mdb_pos_par);
    ASSERT_TRUE(p && p->isVisible());
    named<QTabWidget>(p, "PageControl_modo_position")->setCurrentIndex(1);
    auto* end = named<QComboBox>(p, "ComboBox_mode_end_quota");
    ASSERT_TRUE(end->isEnabled());
    pick(end, 3);
    EXPECT_TRUE(pump_until([this] { return sim16(1796) == 3; }));

    open_page(&KX2node_mdb_pos_tac);
    auto* t = shown<Descpage>(&KX2node_mdb_pos_tac);
    ASSERT_TRUE(t && t->isVisible());
    auto* enable = named<QCheckBox>(t, "CheckBox_enable_inx_tac");
    ASSERT_TRUE(enable->isEnabled());
    enable->click();
    EXPECT_TRUE(pump_until([this] { return sim16(1780) == 0x0030; }));
    // the actual position moves with the page's list reads, also without fieldbus
    auto* position = named<QLabel>(t, "Panel_mdb_pos_mis_dat");
    const QString first = position->text();
    EXPECT_TRUE(pump_until([position, first] { return position->text() != first; }));
}

// A Modbus drive under its master: the values the master writes show on the pages
// (the bits of 0600h, the maximum error, the input-x position), the controls stay locked.
TEST_F(Kx2MdbPosSim, WhatTheMasterWritesShows)
{
    connect_window(0, 1);
    ASSERT_TRUE(pump_until([] { return Qx.kx2.app.edit_state == 0x01; }));
    open_page(&KX2node_mdb_pos_par);
    auto* p = shown<Descpage>(&KX2node_mdb_pos_par);
    ASSERT_TRUE(p && p->isVisible());
    auto* rounding = named<QComboBox>(p, "ComboBox_pos_jerk_time");
    // a master word with the time rounding and the limits on shows as such
    EXPECT_TRUE(pump_until([this, p, rounding] {
        const std::uint16_t w = sim16(1780);
        return (w & 0x000A) == 0x000A && rounding->currentIndex() == 1 &&
               named<QCheckBox>(p, "CheckBox_limit_pos")->isChecked();
    }));
    EXPECT_FALSE(rounding->isEnabled()) << "locked while the master controls the drive";

    open_page(&KX2node_mdb_pos_ctrl);
    QLineEdit* error_max = memo_of(shown<Descpage>(&KX2node_mdb_pos_ctrl), "FlowPanel_error_max");
    ASSERT_TRUE(error_max);
    EXPECT_TRUE(pump_until([this, error_max] {
        const std::uint32_t v = sim32(1344);
        return v > 1000 && error_max->text() == QString::number(v);
    }));

    open_page(&KX2node_mdb_pos_tac);
    auto* t = shown<Descpage>(&KX2node_mdb_pos_tac);
    ASSERT_TRUE(t);
    QLineEdit* target = memo_of(t, "FlowPanel_pos_tac");
    auto* enable = named<QCheckBox>(t, "CheckBox_enable_inx_tac");
    EXPECT_TRUE(pump_until([this, target, enable] {
        const std::int32_t v = std::int32_t(sim32(1748));
        return v < 0 && target->text() == QString::number(v) && enable->isChecked() == bool(sim16(1780) & 0x10);
    }));
    auto* position = named<QLabel>(t, "Panel_mdb_pos_mis_dat");
    const QString first = position->text();
    EXPECT_TRUE(pump_until([position, first] { return position->text() != first; }));
}

// What a user would find clipped: a caption running into the controls at its right, a
// check box text or a combo item wider than its control.
void expect_nothing_clipped(QWidget* page, const QString& where)
{
    for (Upanel* p : page->findChildren<Upanel*>()) {
        if (!p->isVisibleTo(page) || p->caption().isEmpty())
            continue;
        int right = p->width();
        for (QWidget* c : p->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (c->isVisibleTo(p))
                right = std::min(right, c->x());
        EXPECT_LE(QFontMetrics(p->font()).horizontalAdvance(p->caption()) + 4, right)
            << where.toStdString() << ": " << p->caption().toStdString();
    }
    for (QCheckBox* b : page->findChildren<QCheckBox*>()) {
        if (b->isVisibleTo(page)) {
            EXPECT_LE(b->sizeHint().width(), b->width()) << where.toStdString() << ": " << b->text().toStdString();
        }
    }
    for (QComboBox* b : page->findChildren<QComboBox*>()) {
        if (!b->isVisibleTo(page))
            continue;
        for (int i = 0; i < b->count(); ++i) {
            EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->itemText(i)) + 26, b->width())
                << where.toStdString() << ": " << b->itemText(i).toStdString();
        }
    }
}

// The pages as a user sees them on a product line (screenshots kept under the build
// folder): a Modbus drive in three languages, then the drive file's copy; nothing
// clipped (the second tab of the parameters page too), none wider than the page area.
void look(Kx2MdbPosSim& t, int line)
{
    const QString suffix = QStringLiteral("_l%1").arg(line);
    const std::string a = "kx2fbpage_mdb_pos_ctrl" + suffix.toStdString(),
                      b = "kx2fbpage_mdb_pos_par" + suffix.toStdString(),
                      c = "kx2fbpage_mdb_pos_tac" + suffix.toStdString();
    t.shoot(line,
            {{&KX2node_mdb_pos_ctrl, a.c_str()}, {&KX2node_mdb_pos_par, b.c_str()}, {&KX2node_mdb_pos_tac, c.c_str()}},
            [](QWidget* page, const char* file) {
                auto* f = dynamic_cast<Vpage*>(page);
                ASSERT_TRUE(f) << file;
                EXPECT_LE(f->page_size().width, 760) << file;
                const QString lang = QString::number(SetDat.language);
                expect_nothing_clipped(page, QString::fromUtf8(file) + " " + lang);
                if (auto* tabs = named<QTabWidget>(page, "PageControl_modo_position")) {
                    tabs->setCurrentIndex(1);
                    pump_until([] { return false; }, 50);
                    expect_nothing_clipped(page, QString::fromUtf8(file) + " second tab " + lang);
                    page->grab().save(QCoreApplication::applicationDirPath() + "/screenshots/" +
                                      QString::fromUtf8(file) + "_tab2_" + lang + ".png");
                    tabs->setCurrentIndex(0);
                }
            });
}

TEST_F(Kx2MdbPosSim, LookOnLine0) { look(*this, 0); }

TEST_F(Kx2MdbPosSim, LookOnLine2) { look(*this, 2); }

}  // namespace
