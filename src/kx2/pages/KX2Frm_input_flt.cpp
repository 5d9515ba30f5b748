// Input filter page.
#include "kx2/pages/KX2Frm_input_flt.h"

#include <QApplication>
#include <QHBoxLayout>
#include <mutex>

#include "core/Messaggi.h"
#include "link/Comx.h"
#include "model/Kx2init.h"
#include "model/Kx2iofunc.h"
#include "platform/Uix.h"

namespace {
KX2page_unit<TKX2Frame_input_flt> unit;
constexpr unsigned ROWS = 11, QEM_ROWS = 11, OTHER_ROWS = 8;

// Inputs 0..7 at 1402 + 2n, inputs 8..10 at 1482 + 2(n - 8).
constexpr std::uint16_t offset_of(unsigned n)
{
    return std::uint16_t(n < 8 ? KX2_OFF(filter_time_input) + 2 * n : KX2_OFF(filter_time_input_hi) + 2 * (n - 8));
}

// Both lines' lists are the same entries: the QEM line reads all eleven, the others
// the first eight.
_Obj_Item obj_list[ROWS] = {
    KX2page_item(offset_of(0)), KX2page_item(offset_of(1)), KX2page_item(offset_of(2)),  KX2page_item(offset_of(3)),
    KX2page_item(offset_of(4)), KX2page_item(offset_of(5)), KX2page_item(offset_of(6)),  KX2page_item(offset_of(7)),
    KX2page_item(offset_of(8)), KX2page_item(offset_of(9)), KX2page_item(offset_of(10)),
};

Msg3 txt_title = {"Filtro Ingressi", "Filter Inputs", "Filtre Entr\u00e9es"};
Msg3 txt_group = {"Filtro ingressi digitali", "Filter digital inputs", "Filtre entr\u00e9es num\u00e9riques"};

void write_par(void* field) { KX2com_write_par_cfg(field); }

bool qem() { return KX2io_line(KX2init_product_line()) == 2; }
unsigned rows_of_line() { return qem() ? QEM_ROWS : OTHER_ROWS; }

// Rows 8, 9, 10 only on the QEM line; the frame ends under the last row shown.
void show_rows(TKX2Frame_input_flt* f)
{
    for (unsigned n = 8; n < ROWS; ++n)
        f->filter[n]->parent->parentWidget()->setVisible(qem());
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    f->Panel_frm->layout()->activate();
    const int h = f->Panel_frm->sizeHint().height();
    f->Panel_frm->resize(f->Panel_frm->width(), h);
    f->setFixedSize(f->width(), h + 3);
}
}  // namespace

TKX2Frame_input_flt::TKX2Frame_input_flt(int img) : TKX2Frame_page(img, 460, 383, 458, 383, "GroupBox_input_flt")
{
    setObjectName(QStringLiteral("TKX2Frame_input_flt"));
    GroupBox_input_digitali = add_group(group, "GroupBox_input_digitali");
    auto* rows = static_cast<QVBoxLayout*>(GroupBox_input_digitali->layout());
    rows->setSpacing(3);
    for (unsigned n = 0; n < ROWS; ++n) {
        const std::string panel = "FlowPanel_input_flt_timer" + std::to_string(n);
        const KX2page_edit_def def = {panel.c_str(), offset_of(n), 1, 0, 60000, 70};
        filter[n] = add_edit(GroupBox_input_digitali, def, write_par);
        auto* row = new QWidget(GroupBox_input_digitali);
        row->setObjectName(QStringLiteral("Panel_In%1").arg(n));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(3);
        auto* caption = new QLabel(QStringLiteral("I.%1").arg(n), row);
        caption->setFixedWidth(34);
        caption->setAlignment(Qt::AlignCenter);
        caption->setFrameStyle(QFrame::Panel | QFrame::Raised);
        QFont font = caption->font();
        font.setBold(false);
        caption->setFont(font);
        ui_set_font_color(caption, CL_BLACK);
        line->addWidget(caption);
        rows->removeWidget(filter[n]->parent);
        filter[n]->parent->setParent(row);
        line->addWidget(filter[n]->parent, 1);
        rows->addWidget(row);
    }
    Timer_com = new QTimer(this);
    connect(Timer_com, &QTimer::timeout, this, [this] { Timer_comTimer(); });
    finish_layout();
}

void TKX2Frame_input_flt::Timer_comTimer()
{
    if (image != 0 || !unit.get(0))
        return;
    if (KX2page_refresh_allowed()) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        for (unsigned n = 0; n < ROWS; ++n)
            filter[n]->update_from_drive(KX2page_field16(0, offset_of(n)), KX2page_landing(offset_of(n)), 2);
    }
    KX2page_poll(obj_list, std::uint16_t(rows_of_line()), unit.last_request);
}

void KX2input_flt_create(int image, QWidget* parent)
{
    unit.create(image, parent, KX2input_flt_show_values, KX2input_flt_set_texts, KX2input_flt_set_edit_state);
}

void KX2input_flt_destroy(int image) { unit.destroy(image); }

void KX2input_flt_show_values(int image)
{
    TKX2Frame_input_flt* f = unit.get(image);
    if (!f)
        return;
    unit.ready = 0;
    show_rows(f);
    for (Kx2Edit* e : f->filter)
        e->show_value();
    if (image == 0)
        KX2page_resolve(obj_list, ROWS);
    f->run_timer(image == 0);
    unit.ready = 1;
}

void KX2input_flt_set_texts(int image)
{
    TKX2Frame_input_flt* f = unit.get(image);
    if (!f)
        return;
    f->group->setTitle(msg3(txt_title));
    f->GroupBox_input_digitali->setTitle(msg3(txt_group));
    show_rows(f);
    for (Kx2Edit* e : f->filter)
        e->set_caption_par(image);
}

void KX2input_flt_set_edit_state(std::uint8_t)
{
    TKX2Frame_input_flt* f = unit.get(0);
    if (!f)
        return;
    for (Kx2Edit* e : f->filter)
        e->set_state_color(Qx.kx2.app.edit_state);
}

void KX2input_flt_get_size(int image, _Page_Size* size) { unit.get_size(image, size); }

TKX2Frame_input_flt* KX2input_flt_frame(int image) { return unit.get(image); }
