// A factor page of either family.
#include "factor/Fct_page.h"

#include <QGroupBox>
#include <cstring>
#include <vector>

#include "core/Globvar.h"
#include "factor/Factor_tool.h"

namespace {
std::vector<Fct_page*>& pages()
{
    // A function-local static is built on first use, so the list is ready when the first page
    // registers. Its entries are plain pointers: the constructor adds one and the destructor takes
    // it out, so page() cannot return a destroyed page.
    static std::vector<Fct_page*> all;
    return all;
}
}  // namespace

Fct_page::Fct_page(const Fct_page_def& def, int image) : Descpage(*def.desc, image), def_(def)
{
    auto* factors = qobject_cast<QGroupBox*>(host(def.factor_group));
    // The sections are built before the page enters the list, so a lookup through page() finds
    // finished controls. When the factor row is no group box, the title group takes the tool bar
    // too.
    fct_build(this, title_group(), factors ? factors : title_group(), image);
    pages().push_back(this);
}

Fct_page::~Fct_page() { std::erase(pages(), this); }

Fct_page* Fct_page::page(const Pagedesc* desc, int image)
{
    for (Fct_page* p : pages())
        if (&p->desc() == desc && p->image() == image)
            return p;
    return nullptr;
}

std::uint8_t* Fct_page::image_bytes() const
{
    const int i = image() == 1 ? 1 : 0;
    return family() == KX2 ? Qx.kx2.par[i].raw : kx1par_bytes(Qx.kx1.par[i]);
}

std::uint16_t Fct_page::fct_motor_type() const
{
    std::uint16_t t;
    // The offset leads into a raw byte image, so the value is copied out rather than read through
    // a cast pointer, which could be misaligned.
    std::memcpy(&t, image_bytes() + def_.motor_type_offset, 2);
    return t;
}

const std::uint8_t* Fct_page::fct_pole_pitch_field() const { return image_bytes() + def_.pole_pitch_offset; }

bool Fct_page::row_visible(int row) const { return !def_.row_visible || def_.row_visible(image(), row); }

void Fct_page::on_show()
{
    Filling guard(this);
    show_shared_values();
}

void Fct_page::on_texts()
{
    Filling guard(this);
    set_shared_texts();
}

void Fct_page::BitBtn_calcola_fattoriClick()
{
    // A failed computation has shown its overflow box: no dialog then.
    if (def_.calc_first && !factor_tool_calc_factors(def_.results(), fct_motor_type(), image()))
        return;
    if (def_.open_dialog)
        def_.open_dialog(window());
}

void fct_page_show_values(const Pagedesc* desc, int image)
{
    if (Fct_page* p = Fct_page::page(desc, image))
        p->show_values();
}
