// The pages shown per node and image (made once, refilled when shown again, deleted on
// destroy, forgotten when deleted elsewhere).
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <string>
#include <vector>

#include "core/Globvar.h"
#include "core/Vpage.h"

namespace {
std::vector<std::string> calls;

// A page that records what reaches it.
class RecPage : public Vpage {
public:
    explicit RecPage(int image) : Vpage(image, Vpage::KX2) {}
    ~RecPage() override { calls.push_back("delete " + std::to_string(image())); }
    void show_values() override { calls.push_back("show " + std::to_string(image()) + (filling() ? " filling" : "")); }
    void set_texts() override { calls.push_back("texts " + std::to_string(image())); }
    void set_edit_state(std::uint8_t e) override
    {
        calls.push_back("edit " + std::to_string(image()) + " " + std::to_string(e));
    }
};

int made = 0;
_Page_Node rec_node = {nullptr, nullptr, 0, 0, [](const _Page_Node*, int image) -> Vpage* {
                           ++made;
                           return new RecPage(image);
                       }};

class VpageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        calls.clear();
        made = 0;
        Qx.kx2.app.edit_state = 0x09;
    }
    void TearDown() override
    {
        for (int image : {0, 1})
            page_destroy(&rec_node, image);
    }
    QWidget host;
};
}  // namespace

TEST_F(VpageTest, RegistryKeepsOnePagePerNodeAndImage)
{
    Vpage* p0 = page_create(&rec_node, 0, &host);
    ASSERT_NE(p0, nullptr);
    EXPECT_EQ(p0->parentWidget(), &host);
    EXPECT_EQ(calls, (std::vector<std::string>{"show 0 filling", "texts 0", "edit 0 9"}));

    // Shown again: the same page, refilled.
    calls.clear();
    EXPECT_EQ(page_create(&rec_node, 0, &host), p0);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"show 0 filling", "texts 0", "edit 0 9"}));

    // The drive-file image has its own page, which never gets the edit state.
    calls.clear();
    Vpage* p1 = page_create(&rec_node, 1, &host);
    ASSERT_NE(p1, nullptr);
    EXPECT_NE(p1, p0);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"show 1 filling", "texts 1"}));
    EXPECT_EQ(page_of(&rec_node, 0), p0);
    EXPECT_EQ(page_of(&rec_node, 1), p1);
    calls.clear();
    page_set_edit_state(&rec_node, 0x03);
    page_show_values(&rec_node, 1);
    page_set_texts(&rec_node, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"edit 0 3", "show 1", "texts 0"}));

    // Destroy deletes that image's page only; the calls then do nothing.
    calls.clear();
    page_destroy(&rec_node, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"delete 0"}));
    EXPECT_EQ(page_of(&rec_node, 0), nullptr);
    EXPECT_EQ(page_of(&rec_node, 1), p1);
    calls.clear();
    page_set_edit_state(&rec_node, 0x01);
    page_show_values(&rec_node, 0);
    page_destroy(&rec_node, 0);
    _Page_Size size{1, 2, 3};
    page_get_size(&rec_node, 0, &size);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(size.height, 1);
    EXPECT_EQ(size.width, 2);
    EXPECT_EQ(size.style, 3);

    // A page deleted with its window is forgotten; the next show makes a new one.
    delete p1;
    EXPECT_EQ(page_of(&rec_node, 1), nullptr);
    calls.clear();
    page_show_values(&rec_node, 1);
    EXPECT_TRUE(calls.empty());
    ASSERT_NE(page_create(&rec_node, 1, &host), nullptr);
    EXPECT_EQ(made, 3);

    // No page for an image other than 0 and 1, or a node without factory.
    _Page_Node bare = {nullptr, nullptr, 0, 0, nullptr};
    EXPECT_EQ(page_create(&rec_node, 2, &host), nullptr);
    EXPECT_EQ(page_create(&bare, 0, &host), nullptr);
}

// A page larger than the page box can be scrolled to: the box's content grows to the page,
// follows it when it grows later, and lets go when the page goes.
TEST_F(VpageTest, PageLargerThanItsBoxScrolls)
{
    QScrollArea area;
    area.setWidgetResizable(true);
    area.setWidget(new QWidget);
    area.resize(200, 150);
    area.show();
    QWidget* content = area.widget();

    Vpage* page = page_create(&rec_node, 0, &area);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->parentWidget(), content);
    page->resize(500, 400);
    QApplication::processEvents();
    EXPECT_EQ(content->minimumSize(), QSize(500, 400));
    EXPECT_GT(area.horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(area.verticalScrollBar()->maximum(), 0);

    page->resize(800, 100);
    QApplication::processEvents();
    EXPECT_EQ(content->minimumSize(), QSize(800, 100));

    page_destroy(&rec_node, 0);
    QApplication::processEvents();
    EXPECT_EQ(content->minimumSize(), QSize(0, 0));
}
