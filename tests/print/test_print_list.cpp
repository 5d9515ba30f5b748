// The print store: text-copy rule, list and page index.
#include <gtest/gtest.h>

#include <string>

#include "print/Print_list.h"

namespace {
// Gives a text of exactly n characters, so that a case can sit right on a field's limit or one
// past it.
std::string chars(std::size_t n) { return std::string(n, 'x'); }
}  // namespace

// A text is kept only when it fits its field with its NUL; a longer one leaves the field empty.
TEST(PrintList, TextCopyRule)
{
    // The field number indexes both the texts passed in and the fields read back, so those two
    // arrays must keep the same order.
    struct Case {
        int field;  // 0 code, 1 desc, 2 value, 3 unit
        std::size_t length;
        bool kept;
    };
    // Each field is tried at its longest kept length and one above. A code of 14 comes back whole
    // and one of 15 comes back empty, so storing a shortened text would fail too.
    const Case cases[] = {{0, 14, true}, {0, 15, false}, {1, 68, true}, {1, 69, false},
                          {2, 68, true}, {2, 69, false}, {3, 18, true}, {3, 19, false}};
    for (const Case& k : cases) {
        print_list_clear_lines();
        const std::string t = chars(k.length);
        // Only the field under test gets a text; the null ones must be stored as empty strings,
        // which the inner loop checks.
        const char* texts[4] = {nullptr, nullptr, nullptr, nullptr};
        texts[k.field] = t.c_str();
        // The five numbers all differ, so two arguments stored in each other's place would show in
        // the checks below.
        print_list_add_line(texts[0], texts[1], texts[2], texts[3], 2, 0x808080, 3, 10, 4, PRN_CELL);
        const _Prn_Line* l = print_list_head;
        ASSERT_NE(l, nullptr);
        const char* fields[4] = {l->code, l->desc, l->value, l->unit};
        EXPECT_EQ(std::string(fields[k.field]), k.kept ? t : std::string()) << k.field << " " << k.length;
        for (int f = 0; f < 4; ++f) {
            if (f != k.field) {
                EXPECT_STREQ(fields[f], "");
            }
        }
        EXPECT_EQ(l->align, 2);
        EXPECT_EQ(l->value_color, 0x808080u);
        EXPECT_EQ(l->tab_index, 3);
        EXPECT_EQ(l->tab_count, 10);
        EXPECT_EQ(l->tab_cols, 4);
        EXPECT_EQ(l->kind, PRN_CELL);
    }
    // Characters are counted, not bytes: a code of 14 characters with a two-byte one fits.
    for (const auto& [text, kept] :
         {std::pair{"[0400h]bit:7\u00f74", true}, std::pair{"[0400h]bit:12\u00f74", false}}) {
        // The first text is 14 characters but 15 bytes in UTF-8 and is kept; the second, with "12"
        // for "7", is 15 characters and leaves the code empty.
        print_list_clear_lines();
        print_list_add_line(text, nullptr, nullptr, nullptr, 1, 0, 0, 0, 0, PRN_ROW);
        EXPECT_STREQ(print_list_head->code, kept ? text : "") << text;
    }
    print_list_clear_lines();
}

TEST(PrintList, OrderClearAndSkip)
{
    print_list_clear_lines();
    print_list_clear_lines();  // harmless on an empty list
    EXPECT_EQ(print_list_head, nullptr);
    print_list_add_line("a", nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, PRN_ROW);
    // With a single line, head and tail are the same node; the next add must link behind it and
    // move the tail.
    EXPECT_EQ(print_list_head, print_list_tail);
    print_list_add_line("b", nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, PRN_ROW);
    print_list_add_line("c", nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, PRN_ROW);
    _Prn_Line* a = print_list_head;
    EXPECT_STREQ(a->next->code, "b");
    EXPECT_EQ(print_list_tail->next, nullptr);
    EXPECT_EQ(print_list_skip_lines(a, 0), a);
    EXPECT_STREQ(print_list_skip_lines(a, 2)->code, "c");
    EXPECT_EQ(print_list_skip_lines(a, 60000), print_list_tail);  // never past the last line

    // A page entry points at its first line in the list. Page 1 starts at "a" and page 2 at "c",
    // so "b" belongs to page 1.
    print_list_add_page(a, 1);
    print_list_add_page(a->next->next, 2);
    EXPECT_EQ(print_list_page_first_line(1), a);
    EXPECT_STREQ(print_list_page_first_line(2)->code, "c");
    // Pages are numbered from 1, so 0 and one past the last both find nothing.
    EXPECT_EQ(print_list_page_first_line(0), nullptr);
    EXPECT_EQ(print_list_page_first_line(3), nullptr);
    // The page index is emptied first, while the lines it points to still exist.
    print_list_clear_pages();
    EXPECT_EQ(print_page_head, nullptr);
    EXPECT_EQ(print_page_tail, nullptr);
    EXPECT_EQ(print_list_page_first_line(1), nullptr);
    print_list_clear_lines();
    EXPECT_EQ(print_list_tail, nullptr);
}
