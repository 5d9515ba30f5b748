#include "print/Print_list.h"

#include <cstring>

_Prn_Line* print_list_head = nullptr;
_Prn_Line* print_list_tail = nullptr;
_Prn_Page* print_page_head = nullptr;
_Prn_Page* print_page_tail = nullptr;

namespace {
// Characters of a UTF-8 text (bytes that do not continue a character).
std::size_t text_chars(const char* text)
{
    std::size_t n = 0;
    for (const char* p = text; *p; ++p)
        n += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
    return n;
}

// A text of at most N - 2 characters goes into its field when its bytes fit; a longer
// one leaves the field empty. Characters, not bytes, are counted, so that a code such as
// "[0400h]bit:7÷4" keeps its 14 characters.
template <std::size_t N>
void copy_text(char (&field)[N], const char* text)
{
    if (text && text_chars(text) + 1 < N && std::strlen(text) < N)
        std::strcpy(field, text);
}
}  // namespace

void print_list_add_line(const char* code, const char* desc, const char* value, const char* unit, std::uint8_t align,
                         std::uint32_t value_color, std::int32_t tab_index, std::int32_t tab_count,
                         std::int16_t tab_cols, std::uint8_t kind)
{
    _Prn_Line* l = new _Prn_Line{};
    copy_text(l->code, code);
    copy_text(l->desc, desc);
    copy_text(l->value, value);
    copy_text(l->unit, unit);
    l->align = align;
    l->value_color = value_color;
    l->tab_index = tab_index;
    l->tab_count = tab_count;
    l->tab_cols = tab_cols;
    l->kind = kind;
    if (print_list_tail)
        print_list_tail->next = l;
    else
        print_list_head = l;
    print_list_tail = l;
}

void print_list_clear_lines()
{
    while (print_list_head) {
        _Prn_Line* next = print_list_head->next;
        delete print_list_head;
        print_list_head = next;
    }
    print_list_tail = nullptr;
}

void print_list_add_page(_Prn_Line* first_line, std::int32_t page_no)
{
    _Prn_Page* p = new _Prn_Page{};
    p->first_line = first_line;
    p->page_no = page_no;
    if (print_page_tail)
        print_page_tail->next = p;
    else
        print_page_head = p;
    print_page_tail = p;
}

void print_list_clear_pages()
{
    while (print_page_head) {
        _Prn_Page* next = print_page_head->next;
        delete print_page_head;
        print_page_head = next;
    }
    print_page_tail = nullptr;
}

_Prn_Line* print_list_page_first_line(std::int32_t page_no)
{
    for (_Prn_Page* p = print_page_head; p; p = p->next)
        if (p->page_no == page_no)
            return p->first_line;
    return nullptr;
}

_Prn_Line* print_list_skip_lines(_Prn_Line* line, std::uint16_t n)
{
    for (; line && n > 0 && line->next; --n)
        line = line->next;
    return line;
}
