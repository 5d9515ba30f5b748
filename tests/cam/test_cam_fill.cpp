// The editor's fills over the working copy and the graph.
#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <vector>

#include "cam/CMxGraph.h"
#include "cam/Kx2camx_fill.h"
#include "core/Globvar.h"
#include "testutil.h"

namespace {

struct FillFixture : ::testing::Test {
    QWidget panel;
    std::unique_ptr<CMxGraph> g;
    _AppCam& c = Qx.kx2.app.cam;
    void SetUp() override
    {
        panel.resize(600, 400);
        g = std::make_unique<CMxGraph>(&panel, 2, 20002);
        c.graph = g.get();
    }
    void TearDown() override { c.graph = nullptr; }
    void load(std::initializer_list<std::pair<int, int>> set, int n)
    {
        std::fill(std::begin(c.points), std::end(c.points), 0);
        for (auto [i, v] : set)
            c.points[i] = std::uint16_t(v);
        g->Clear();
        for (int i = 0; i < n; ++i)
            g->AddPoint(c.points[i], i, i == n - 1);
        g->CalcLinear();
        g->CalcSpline();
    }
    std::vector<int> pts(int from, int to) const
    {
        std::vector<int> v;
        for (int i = from; i <= to; ++i)
            v.push_back(c.points[i]);
        return v;
    }
};

TEST_F(FillFixture, LineIsARunningSumTruncated)
{
    load({{0, 0}, {10, 1000}}, 16);
    KX2cam_fill_line(10, 0);  // given backwards
    EXPECT_EQ(pts(0, 10), (std::vector<int>{0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}));
    EXPECT_EQ(g->GetPoint(5), 500);
    EXPECT_EQ(g->view.auto_view, 1);
    // the graph's curves follow: the straight line between points 4 and 5
    EXPECT_DOUBLE_EQ(g->ring[90].value[0], 450.0);
}

TEST_F(FillFixture, CosineAndParabola)
{
    load({{0, 0}, {4, 1000}}, 16);
    KX2cam_fill_cosine(0, 4);  // the running angle reaches pi / 2 a hair short: 499
    EXPECT_EQ(pts(0, 4), (std::vector<int>{0, 146, 499, 853, 1000}));

    load({{0, 0}, {5, 2500}, {10, 0}}, 16);
    KX2cam_fill_parabola(0, 5, 10);
    EXPECT_EQ(c.points[1], 900);
    EXPECT_EQ(c.points[9], 900);
    EXPECT_EQ(c.points[5], 2500);

    // values beyond the point range are held at 65,535 and 0
    load({{0, 0}, {1, 50000}, {4, 0}}, 16);
    KX2cam_fill_parabola(0, 1, 4);
    EXPECT_EQ(c.points[2], 65535);  // 66,666 on the parabola
    load({{0, 30000}, {1, 0}, {4, 30000}}, 16);
    KX2cam_fill_parabola(0, 1, 4);
    EXPECT_EQ(c.points[2], 0);  // -10,000 on the parabola
}

TEST_F(FillFixture, EqualEndsChangeNothing)
{
    load({{3, 77}, {4, 88}}, 16);
    std::vector<std::uint32_t> shown;
    KX2cam_fill_shown = [&](std::uint32_t i, std::uint16_t) { shown.push_back(i); };
    KX2cam_fill_line(3, 3);
    KX2cam_fill_cosine(4, 4);
    KX2cam_fill_line(3, 4);  // neighbours: nothing between them
    KX2cam_fill_shown = nullptr;
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(c.points[3], 77);
    EXPECT_EQ(c.points[4], 88);
}

}  // namespace
