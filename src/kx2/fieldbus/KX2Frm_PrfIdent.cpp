// Profidrive identification and access-service pages.
#include "kx2/fieldbus/KX2Frm_PrfIdent.h"

#include <QGroupBox>
#include <cstring>
#include <mutex>

#include "controls/Utxgraph.h"
#include "model/Kx2busx.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

using kx2::L;

namespace {

using F = Kx2prf_fmt;

std::uint8_t* rt(void* field, std::size_t byte) { return static_cast<std::uint8_t*>(field) + byte; }

#define IDENT_ROW(caption, array, k, fill, refresh)                                                                    \
    Kx2prf_ident_row                                                                                                   \
    {                                                                                                                  \
        caption, caption "_dat", rt(&KX2rt.array, 2 * (k)), rt(&KX2rt.array##_l, 2 * (k)), 2, fill, refresh, nullptr   \
    }
#define PROFILE_ROW(k)                                                                                                 \
    Kx2prf_ident_row                                                                                                   \
    {                                                                                                                  \
        "Panel_ProfileIdentNumber_" #k, "Panel_ProfileIdentNumber_" #k "_dat", rt(&KX2rt.prf_ident_965, k),            \
            rt(&KX2rt.prf_ident_965_l, k), 1, F::Hex2, F::Hex2, "[" #k "]"                                             \
    }

// The firmware rows of 964 and 975 as the Profinet pages write them: hexadecimal, the
// year with at least three digits when the page fills.
#define NET_FIRMWARE_ROWS(array)                                                                                       \
    IDENT_ROW("Panel_Manufacturer", array, 0, F::Hex4, F::Hex4),                                                       \
        IDENT_ROW("Panel_Drive_unit_type", array, 1, F::Hex4, F::Hex4),                                                \
        IDENT_ROW("Panel_Firmware_version", array, 2, F::Hex4, F::Hex4),                                               \
        IDENT_ROW("Panel_Firmware_date_yyyy", array, 3, F::Hex3, F::Hex4),                                             \
        IDENT_ROW("Panel_Firmware_date_ddmm", array, 4, F::Hex4, F::Hex4)

const Kx2prf_ident_row net_du_rows[] = {
    NET_FIRMWARE_ROWS(prf_ident_964),
    IDENT_ROW("Panel_Do_num", prf_ident_964, 5, F::Hex4, F::Hex4),
};
const Kx2prf_ident_row net_do_rows[] = {
    NET_FIRMWARE_ROWS(prf_ident_975),
    IDENT_ROW("Panel_DO_type_class", prf_ident_975, 5, F::Hex4, F::Hex4),
    IDENT_ROW("Panel_DO_sub_class", prf_ident_975, 6, F::Hex4, F::Hex4),
    IDENT_ROW("Panel_DO_ID", prf_ident_975, 7, F::Hex4, F::Hex4),
};
const Kx2prf_ident_row access_rows[] = {
    IDENT_ROW("Panel_max_block_length", prf_ident_974, 0, F::Dec, F::Dec),
    IDENT_ROW("Panel_max_parameter_number", prf_ident_974, 1, F::Dec, F::Dec),
    IDENT_ROW("Panel_max_request_latency", prf_ident_974, 2, F::Dec, F::Dec),
    PROFILE_ROW(0),
    PROFILE_ROW(1),
};
const Kx2prf_ident_row bus_du_rows[] = {
    IDENT_ROW("Panel_Manufacturer", prf_ident_964, 0, F::Hex4, F::Hex4),
    IDENT_ROW("Panel_Drive_unit_type", prf_ident_964, 1, F::Hex4, F::Hex4),
    IDENT_ROW("Panel_Firmware_version", prf_ident_964, 2, F::Version, F::Version),
    IDENT_ROW("Panel_Firmware_date_yyyy", prf_ident_964, 3, F::Dec, F::Dec),
    IDENT_ROW("Panel_Firmware_date_ddmm", prf_ident_964, 4, F::DayMonth, F::DayMonth),
    PROFILE_ROW(0),
    PROFILE_ROW(1),
};

template <std::size_t N>
struct List {
    _Obj_Item items[N];
    explicit List(const Kx2prf_ident_row (&rows)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
            items[i] = KX2fb_rt_item(rows[i].variable, rows[i].landing);
    }
};
List net_du_list(net_du_rows);
List net_do_list(net_do_rows);
List access_list(access_rows);
List bus_du_list(bus_du_rows);

const Kx2prf_ident_desc net_du = {"TKX2Frame_PrfNet_DU_Ident",
                                  KX2_BUS_PROFINET,
                                  "GroupBox_Du_Ident",
                                  "DU Ident",
                                  nullptr,
                                  nullptr,
                                  -1,
                                  net_du_rows,
                                  6,
                                  net_du_list.items};
const Kx2prf_ident_desc net_do = {"TKX2Frame_PrfNet_DO_Ident",
                                  KX2_BUS_PROFINET,
                                  "GroupBox_DO_Ident",
                                  "DO Ident",
                                  nullptr,
                                  nullptr,
                                  -1,
                                  net_do_rows,
                                  8,
                                  net_do_list.items};
const Kx2prf_ident_desc access_desc = {"TKX2Frame_PrfNet_AccServ",
                                       KX2_BUS_PROFINET,
                                       "GroupBox_AccServ",
                                       "Par Access Service",
                                       "GroupBox_ProfileIdentNumber",
                                       "Profile Ident Number",
                                       3,
                                       access_rows,
                                       5,
                                       access_list.items};
const Kx2prf_ident_desc bus_du = {"TKX2Frame_PrfBus_DU_Ident",
                                  KX2_BUS_PROFIBUS,
                                  "GroupBox_Du_Ident",
                                  "DU Ident",
                                  "GroupBox_ProfileIdentNumber",
                                  "Profile Ident Number",
                                  5,
                                  bus_du_rows,
                                  7,
                                  bus_du_list.items};

std::uint16_t value_of(const Kx2prf_ident_row& r, const void* from)
{
    return r.width == 1 ? *static_cast<const std::uint8_t*>(from) : KX2rt_get<std::uint16_t>(from);
}

}  // namespace

TKX2Frame_PrfIdent::TKX2Frame_PrfIdent(int img, const Kx2prf_ident_desc& d)
    : TKX2Frame_fbus(img, 560, 330, d.group), desc(d)
{
    setObjectName(QString::fromLatin1(d.class_name));
    QWidget* into = group;
    for (int i = 0; i < d.count; ++i) {
        if (i == d.split) {
            group2 = add_box(group, d.group2);
            into = group2;
        }
        Upanel* caption = nullptr;
        QLabel* v = add_value(into, d.rows[i].caption, d.rows[i].value, &caption);
        v->setFixedWidth(120);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        v->setIndent(6);
        v->setStyleSheet(QStringLiteral("background-color: white;"));
        captions.push_back(caption);
        values.push_back(v);
    }
    finish_layout();
    fit_height();
}

bool TKX2Frame_PrfIdent::on_bus() const { return KX2page_bus_type(image) == desc.bus; }

QLabel* TKX2Frame_PrfIdent::value(const char* name) const
{
    for (QLabel* v : values)
        if (v->objectName() == QLatin1String(name))
            return v;
    return nullptr;
}

void TKX2Frame_PrfIdent::show_values()
{
    Filling guard(this);
    if (!on_bus()) {
        Timer_com->stop();
        return;
    }
    if (image == 0) {
        KX2page_resolve(desc.list, std::uint16_t(desc.count));
        std::lock_guard<std::mutex> g(L().data_lock);
        for (int i = 0; i < desc.count; ++i) {
            const Kx2prf_ident_row& r = desc.rows[i];
            ui_set_caption(values[std::size_t(i)], KX2prf_ident_text(r.fill, value_of(r, r.variable)));
        }
    } else {
        for (QLabel* v : values)
            ui_set_caption(v, QString::fromLatin1(KX2FB_DASH5));
    }
    start_timer(KX2PAGE_TIMER_MS);
}

void TKX2Frame_PrfIdent::set_texts()
{
    group->setTitle(QString::fromLatin1(desc.group_title));
    if (group2)
        group2->setTitle(QString::fromLatin1(desc.group2_title));
    if (!on_bus())
        return;
    for (int i = 0; i < desc.count; ++i) {
        const Kx2prf_ident_row& r = desc.rows[i];
        Upanel* c = captions[std::size_t(i)];
        utxgraph_set_par_label(r.variable, c, image);
        if (r.label_suffix)
            c->setCaption(c->caption() + QString::fromLatin1(r.label_suffix));
    }
}

void TKX2Frame_PrfIdent::tick()
{
    if (image != 0 || !on_bus())
        return;
    if (KX2fb_live()) {
        std::lock_guard<std::mutex> g(L().data_lock);
        for (int i = 0; i < desc.count; ++i) {
            const Kx2prf_ident_row& r = desc.rows[i];
            if (std::memcmp(r.variable, r.landing, std::size_t(r.width)) == 0)
                continue;
            std::memcpy(r.variable, r.landing, std::size_t(r.width));
            ui_set_caption(values[std::size_t(i)], KX2prf_ident_text(r.refresh, value_of(r, r.variable)));
        }
    }
    KX2fb_poll(desc.list, std::uint16_t(desc.count), last_request, KX2FB_SPACING);
}

TKX2Frame_PrfNet_DU_Ident::TKX2Frame_PrfNet_DU_Ident(int img) : TKX2Frame_PrfIdent(img, net_du) {}
TKX2Frame_PrfNet_DO_Ident::TKX2Frame_PrfNet_DO_Ident(int img) : TKX2Frame_PrfIdent(img, net_do) {}
TKX2Frame_PrfNet_AccServ::TKX2Frame_PrfNet_AccServ(int img) : TKX2Frame_PrfIdent(img, access_desc) {}
TKX2Frame_PrfBus_DU_Ident::TKX2Frame_PrfBus_DU_Ident(int img) : TKX2Frame_PrfIdent(img, bus_du) {}

Vpage* KX2prfnet_du_ident_make(const _Page_Node*, int image) { return new TKX2Frame_PrfNet_DU_Ident(image); }
Vpage* KX2prfnet_do_ident_make(const _Page_Node*, int image) { return new TKX2Frame_PrfNet_DO_Ident(image); }
Vpage* KX2prfnet_access_make(const _Page_Node*, int image) { return new TKX2Frame_PrfNet_AccServ(image); }
Vpage* KX2prfbus_du_ident_make(const _Page_Node*, int image) { return new TKX2Frame_PrfBus_DU_Ident(image); }
