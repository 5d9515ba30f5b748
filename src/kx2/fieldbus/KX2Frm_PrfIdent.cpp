// Profidrive identification and access-service pages.
#include "kx2/fieldbus/KX2Frm_PrfIdent.h"

#include <QLabel>
#include <mutex>

#include "core/Linkedit.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/fieldbus/Kx2prfdrv.h"
#include "kx2/fieldbus/Kx2prfinfo.h"
#include "core/Globvar.h"
#include "core/Setdat.h"
#include "model/Kx2busx.h"
#include "model/Kx2rt.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"

namespace {

using F = Kx2prf_fmt;

// A value of the drive record, captioned with its label, `suffix` after the label; the
// drive-file page shows dashes. The page polls and writes the values itself, each in its
// own format.
constexpr Pagerow ident_row(const char* caption, const char* value, void* var, void* landing, Valtype type,
                            const char* const* suffix = nullptr)
{
    // The label and the dashes come from the two flags, so the page class has to handle neither.
    return {.kind = Rowkind::Live,
            .host = caption,
            .ctl = value,
            .type = type,
            .text = suffix,
            .flags = ROW_PAR_CAPTION | ROW_FILE_DASH,
            .rt = var,
            .rt_landing = landing};
}
// Builds the value's name and its landing copy from the arguments, so the caption must be a string
// literal and the array needs a twin ending in _l. WORD_ROW("Panel_Do_num", prf_ident_964, 5)
// names the value Panel_Do_num_dat and pairs prf_ident_964[5] with prf_ident_964_l[5].
#define WORD_ROW(caption, array, k)                                                                                    \
    ident_row(caption, caption "_dat", &KX2rt.array[k], &KX2rt.array##_l[k], Valtype::U16)
// One entry per language, because on_texts picks the suffix with set_language().
const char* const suffix0[3] = {"[0]", "[0]", "[0]"};
const char* const suffix1[3] = {"[1]", "[1]", "[1]"};
const char* const title_profile[3] = {"Profile Ident Number", "Profile Ident Number", "Profile Ident Number"};
// Expands to four rows: the group, two single-byte values and the End. A format table for a page
// that uses it needs NONE, H2, H2, NONE at the same place.
#define PROFILE_ROWS                                                                                                   \
    {.kind = Rowkind::Group, .host = "GroupBox_ProfileIdentNumber", .text = title_profile},                            \
        ident_row("Panel_ProfileIdentNumber_0", "Panel_ProfileIdentNumber_0_dat", &KX2rt.prf_ident_965[0],             \
                  &KX2rt.prf_ident_965_l[0], Valtype::U8, suffix0),                                                    \
        ident_row("Panel_ProfileIdentNumber_1", "Panel_ProfileIdentNumber_1_dat", &KX2rt.prf_ident_965[1],             \
                  &KX2rt.prf_ident_965_l[1], Valtype::U8, suffix1),                                                    \
    {                                                                                                                  \
        .kind = Rowkind::End                                                                                           \
    }
// Expands to words 0 to 4 of the array. There is no comma after the last row, so the place of use
// adds its own.
#define FIRMWARE_ROWS(array)                                                                                           \
    WORD_ROW("Panel_Manufacturer", array, 0), WORD_ROW("Panel_Drive_unit_type", array, 1),                             \
        WORD_ROW("Panel_Firmware_version", array, 2), WORD_ROW("Panel_Firmware_date_yyyy", array, 3),                  \
        WORD_ROW("Panel_Firmware_date_ddmm", array, 4)

constexpr Pagerow net_du_rows[] = {FIRMWARE_ROWS(prf_ident_964), WORD_ROW("Panel_Do_num", prf_ident_964, 5)};
// The five common rows take words 0 to 4, so the further rows continue at word 5.
constexpr Pagerow net_do_rows[] = {
    FIRMWARE_ROWS(prf_ident_975),
    WORD_ROW("Panel_DO_type_class", prf_ident_975, 5),
    WORD_ROW("Panel_DO_sub_class", prf_ident_975, 6),
    WORD_ROW("Panel_DO_ID", prf_ident_975, 7),
};
// Seven rows in all: three words and the four of PROFILE_ROWS.
constexpr Pagerow access_rows[] = {
    WORD_ROW("Panel_max_block_length", prf_ident_974, 0),
    WORD_ROW("Panel_max_parameter_number", prf_ident_974, 1),
    WORD_ROW("Panel_max_request_latency", prf_ident_974, 2),
    PROFILE_ROWS,
};
constexpr Pagerow bus_du_rows[] = {FIRMWARE_ROWS(prf_ident_964), PROFILE_ROWS};

// How each row's value is written when the page fills and when a changed value arrives
// (rows that are no value: unused). The Profinet pages fill the firmware year with at
// least three hexadecimal digits.
struct Formats {
    // on_show uses fill and on_tick uses refresh.
    F fill, refresh;
};
// YEAR is the only pair whose two formats differ. NONE marks group and End rows, for which no
// format is looked up.
constexpr Formats H4{F::Hex4, F::Hex4}, YEAR{F::Hex3, F::Hex4}, DEC{F::Dec, F::Dec}, H2{F::Hex2, F::Hex2},
    VER{F::Version, F::Version}, DM{F::DayMonth, F::DayMonth}, NONE{};
// The format tables are read with the row index, so each needs one entry per row of its page, in
// the same order. A row added above needs its entry here as well.
constexpr Formats net_du_fmt[] = {H4, H4, H4, YEAR, H4, H4};
constexpr Formats net_do_fmt[] = {H4, H4, H4, YEAR, H4, H4, H4, H4};
// The NONE entries at 3 and 6 match the group and the End of PROFILE_ROWS and keep the two H2
// entries at rows 4 and 5.
constexpr Formats access_fmt[] = {DEC, DEC, DEC, NONE, H2, H2, NONE};
// Here the version, the year and the day with the month are written in formats of their own,
// unlike on the Profinet pages, which show these words in hexadecimal.
constexpr Formats bus_du_fmt[] = {H4, H4, VER, DEC, DM, NONE, H2, H2, NONE};

// Small wrappers with the bool(int) signature that the page description stores as its bus test.
bool profinet(int image) { return KX2fb_prf_bus(image, KX2_BUS_PROFINET); }
bool profibus(int image) { return KX2fb_prf_bus(image, KX2_BUS_PROFIBUS); }

const char* const title_du[3] = {"DU Ident", "DU Ident", "DU Ident"};
const char* const title_do[3] = {"DO Ident", "DO Ident", "DO Ident"};
const char* const title_access[3] = {"Par Access Service", "Par Access Service", "Par Access Service"};

// Rows and count are passed separately because the array decays to a pointer here; the count must
// come from the same table.
constexpr Pagedesc ident_desc(const char* name, const char* group, const char* const* title, const Pagerow* rows,
                              std::uint16_t count, bool (*bus)(int))
{
    return KX2fb_page(name, group, title, 560, 330, rows, count, bus);
}
constexpr Pagedesc net_du = ident_desc("TKX2Frame_PrfNet_DU_Ident", "GroupBox_Du_Ident", title_du, net_du_rows,
                                       pagedesc_count(net_du_rows), &profinet);
constexpr Pagedesc net_do = ident_desc("TKX2Frame_PrfNet_DO_Ident", "GroupBox_DO_Ident", title_do, net_do_rows,
                                       pagedesc_count(net_do_rows), &profinet);
constexpr Pagedesc access_desc = ident_desc("TKX2Frame_PrfNet_AccServ", "GroupBox_AccServ", title_access, access_rows,
                                            pagedesc_count(access_rows), &profinet);
constexpr Pagedesc bus_du = ident_desc("TKX2Frame_PrfBus_DU_Ident", "GroupBox_Du_Ident", title_du, bus_du_rows,
                                       pagedesc_count(bus_du_rows), &profibus);

// Right-aligned white value panels of a fixed width, each value written in its format;
// a changed value is taken only while the link is up and the drive connected.
class Ident_page : public Descpage {
public:
    // Only the pointer to the formats is kept, so the table must outlive the page, as the static
    // tables above do. Descpage has already built the rows, so the loop can style the value labels
    // and register each one with its landing copy.
    Ident_page(const Pagedesc& d, const Formats* formats, int image) : Descpage(d, image), formats_(formats)
    {
        for (int i = 0; i < d.row_count; ++i)
            if (Parvalue* v = value(i)) {
                v->label->setFixedWidth(120);
                v->label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                v->label->setIndent(6);
                v->label->setStyleSheet(QStringLiteral("background-color: white;"));
                add_rt_poll(d.rows[i].rt, d.rows[i].rt_landing);
            }
    }

protected:
    void on_show() override
    {
        // On another image the dashes set through ROW_FILE_DASH stay in place.
        if (image() != 0 || !bus_active())
            return;
        // Held for the whole loop, so that all rows show one consistent state of the record.
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        for (int i = 0; i < desc().row_count; ++i)
            if (Parvalue* v = value(i))
                show(v, formats_[i].fill);
    }
    void on_texts() override
    {
        if (!bus_active())
            return;
        // Appends to the caption as it stands, so the plain label must have been written anew
        // before each call; otherwise a second call would add the suffix twice.
        for (int i = 0; i < desc().row_count; ++i)
            if (Parvalue* v = value(i); v && desc().rows[i].text) {
                // The cast relies on the value label being a direct child of its caption panel.
                auto* caption = static_cast<Upanel*>(v->label->parentWidget());
                caption->setCaption(caption->caption() + QString::fromLatin1(desc().rows[i].text[set_language()]));
            }
    }
    void on_tick() override
    {
        // Without a live link the last values stay on the page.
        if (!bus_active() || !KX2fb_live())
            return;
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        // Takes the value over from the landing copy and redraws the row only if it changed. Group
        // and End rows give a null pointer and are skipped.
        for (int i = 0; i < desc().row_count; ++i)
            if (Parvalue* v = value(i); v && link_take_value(v->field(), desc().rows[i].rt_landing, v->field_size()))
                show(v, formats_[i].refresh);
    }

private:
    // Null for rows whose control is no value; each loop of the class relies on this to skip them.
    Parvalue* value(int row) const { return dynamic_cast<Parvalue*>(control(row)); }
    static void show(Parvalue* v, F format)
    {
        // The profile numbers are single bytes next to each other, so a 16-bit read would mix
        // them: bytes 03h and 2Ah would read as 2A03h on a little-endian machine instead of 03h.
        const std::uint16_t value =
            v->field_size() == 1 ? *static_cast<const std::uint8_t*>(v->field()) : KX2rt_get<std::uint16_t>(v->field());
        ui_set_caption(v->label, KX2prf_ident_text(format, value));
    }
    const Formats* formats_;
};

}  // namespace

// Each factory has to pair a description with the format table written for the same rows.
Vpage* KX2prfnet_du_ident_make(const _Page_Node*, int image) { return new Ident_page(net_du, net_du_fmt, image); }
Vpage* KX2prfnet_do_ident_make(const _Page_Node*, int image) { return new Ident_page(net_do, net_do_fmt, image); }
Vpage* KX2prfnet_access_make(const _Page_Node*, int image) { return new Ident_page(access_desc, access_fmt, image); }
Vpage* KX2prfbus_du_ident_make(const _Page_Node*, int image) { return new Ident_page(bus_du, bus_du_fmt, image); }
