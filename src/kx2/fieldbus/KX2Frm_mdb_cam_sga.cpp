// Modbus cam disengaging page.
#include "kx2/fieldbus/KX2Frm_mdb_cam_sga.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>
#include <array>

#include "controls/Pagestyle.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "platform/Ucontrols.h"

namespace {
// Builds the page from a row table computed at compile time: one tab for cyclic and one for
// acyclic operation, with the same sixteen rows in each. The base class creates the controls from
// that table and reads the rows listed for polling. Sga_page adds what the table cannot express:
// the type value chooses which data sheet is in front, and the cam flag word is shown in hex
// beside each position kind. Both kinds are bits of that one word, so it is polled once and the
// second combo is refreshed by hand on each tick.
const char* const title[3] = {"Sgancio camma", "Cam disengagement", "Cam disengagement"};
const char* const txt_cyclic[3] = {"Ciclico", "Cyclic", "Cyclic"};
const char* const txt_acyclic[3] = {"Aciclico", "Acyclic", "Acyclic"};
const char* const txt_dec[3] = {"Sgancio dec-velocit\u00e0", "Disengagement dec. speed", "Disengagement dec. speed"};
const char* const txt_type[3] = {"Tipo sgancio", "Diseng. type", "Diseng. type"};
const char* const txt_pos[3] = {"Sgancio dati posizione", "Disengagement position data",
                                "Disengagement donn\u00e9es position"};
const char* const txt_pos_kind[3] = {"Tipo Quota", "Type Posit.", "Type Posit."};
// Three languages per entry, and the entry number is the value stored in the type word. Odd
// entries are the positioning ones, which show_sheets relies on, so the order cannot be changed
// freely.
const char* const items_inx[12] = {
    "Fine cam - dec. velocit\u00e0",  "End cam - dec. speed",   "End cam - dec. speed",
    "Fine cam - posizione",           "End cam - position",     "End cam - psition",
    "Immediato - dec. velocit\u00e0", "Immediate - dec. speed", "Immediate - dec. speed",
    "Immediato - posizione",          "Immediate - position",   "Immediate - position",
};
// The acyclic type offers only the values 0 and 1, numbered as in the cyclic list.
const char* const items_acy[6] = {
    "Fine cam - dec. velocit\u00e0", "End cam - dec. speed", "End cam - dec. speed",
    "Fine cam - posizione",          "End cam - position",   "End cam - position",
};

// Shared by both ways: bit 1 is the cyclic position kind and bit 2 the acyclic one.
constexpr std::uint16_t OFF_FLAGS = 3164;
constexpr double MAX32 = 2147483647.0, MIN32 = -2147483648.0;

// The fields and names of one way of operating (cyclic, acyclic).
struct Way {
    // The table below fills these fields by position, so a field added or moved here must be added
    // or moved in both of its entries. The strings are mostly object names that the constructor
    // later uses to find the widgets.
    const char *sheet, *type_panel, *type_box, *pages, *dec_sheet, *dec_box, *dec_edit, *pos_sheet, *pos_box,
        *kind_panel, *kind_box, *flag_panel, *pos_edit, *vel_edit, *acc_edit;
    const char* const* text;
    const char* const* items;
    std::uint8_t item_count, kind_bit;
    // Byte offsets into the parameter image, which also identify what is polled and written.
    std::uint16_t type, dec, pos, vel, acc;
};
// Entry 0 owns rows 0 to 15 and entry 1 rows 16 to 31. The numbers that close the cyclic entry
// read: 4 items, bit 1, then type at 3170, deceleration at 3156, position at 3132, speed at 3136
// and acceleration at 3140.
constexpr Way ways[2] = {
    {"TabSheet_cam_ciclico",
     "Panel_modo_sgancio_inx",
     "ComboBox_modo_sgancio_inx",
     "PageControl_modo_sgancio_inx",
     "TabSheet_dec_inx_sgx",
     "GroupBox_sgancio_dec_speed_inx",
     "FlowPanel_dec_inx_sgx",
     "TabSheet_pos_inx",
     "GroupBox_dati_pos_inx",
     "Panel_pos_inx_ass_rel",
     "ComboBox_pos_inx_ass_rel",
     "Panel_cam_flg_pos_inx_ass_rel",
     "FlowPanel_pos_inx",
     "FlowPanel_pos_inx_vel",
     "FlowPanel_pos_inx_acc",
     txt_cyclic,
     items_inx,
     4,
     1,
     3170,
     3156,
     3132,
     3136,
     3140},
    {"TabSheet_cam_aciclico",
     "Panel_modo_sgancio_acy",
     "ComboBox_modo_sgancio_acy",
     "PageControl_modo_sgancio_acy",
     "TabSheet_dec_acy_sgx",
     "GroupBox_sgancio_dec_speed_acy",
     "FlowPanel_dec_acy_sgx",
     "TabSheet_pos_acy",
     "GroupBox_dati_pos_acy",
     "Panel_pos_acy_ass_rel",
     "ComboBox_pos_acy_ass_rel",
     "Panel_cam_flg_pos_acy_ass_rel",
     "FlowPanel_pos_acy",
     "FlowPanel_pos_acy_vel",
     "FlowPanel_pos_acy_acc",
     txt_acyclic,
     items_acy,
     2,
     2,
     3172,
     3160,
     3144,
     3148,
     3152},
};

// Each 32-bit value is polled as its two registers, the low word first.
constexpr Pagerow edit32(const char* host, std::uint16_t offset, Valtype type, double min)
{
    // MAX32 is the upper limit for the unsigned rows as well, so an editor accepts at most
    // 2147483647 whatever its type.
    Pagerow r = KX2fb_edit_row(host, offset, type, 0, min, MAX32, 0);
    r.flags |= ROW_REG_PAIR;
    return r;
}

// Rows of each way: its sheet, the type and, on sheets the type picks, the deceleration
// or the position data with the position kind (a bit of the cam flag word).
constexpr int WAY_ROWS = 16;
// Rows within a way's rows.
constexpr int TYPE = 1, DEC = 4, KIND = 9, POS = 10, VEL = 11, ACC = 12;
// Row n of way k lands at k * 16 + n, so the acyclic position is row 16 + 10 = 26. Containers nest
// by order: each Sheet or Group row stays open until its End row, so the End rows must balance the
// openings.
constexpr std::array<Pagerow, 2 * WAY_ROWS> make_rows()
{
    std::array<Pagerow, 2 * WAY_ROWS> r{};
    for (int k = 0; k < 2; ++k) {
        const Way& w = ways[k];
        Pagerow* p = r.data() + k * WAY_ROWS;
        p[0] = {.kind = Rowkind::Sheet, .host = w.sheet, .ctl = "PageControl_cam_set", .text = w.text};
        p[TYPE] = {.kind = Rowkind::Combo,
                   .host = w.type_panel,
                   .ctl = w.type_box,
                   .offset = w.type,
                   .width = 200,
                   .text = txt_type,
                   .items = w.items,
                   .item_count = w.item_count,
                   .flags = ROW_POLL | ROW_INDEX_CAPTION | ROW_VALUE_COLOUR};
        // The first inner sheet becomes index 0 of the way's page control and the one in row 7
        // becomes index 1, the numbers show_sheets selects.
        p[2] = {.kind = Rowkind::Sheet, .host = w.dec_sheet, .ctl = w.pages};
        p[3] = {.kind = Rowkind::Group, .host = w.dec_box, .text = txt_dec};
        p[DEC] = edit32(w.dec_edit, w.dec, Valtype::U32, 1);
        // Closes the deceleration group, then its sheet.
        p[5] = p[6] = {.kind = Rowkind::End};
        p[7] = {.kind = Rowkind::Sheet, .host = w.pos_sheet};
        p[8] = {.kind = Rowkind::Group, .host = w.pos_box, .text = txt_pos};
        // Both ways use the same offset here and differ only in the bit, so writing one kind must
        // preserve the rest of the word.
        p[KIND] = {.kind = Rowkind::Combo,
                   .host = w.kind_panel,
                   .ctl = w.kind_box,
                   .offset = OFF_FLAGS,
                   .width = 110,
                   .bit = w.kind_bit,
                   .text = txt_pos_kind,
                   .items = kx2text::abs_rel_items,
                   .item_count = 2,
                   .flags = ROW_POLL | ROW_BIT | ROW_INDEX_CAPTION | ROW_VALUE_COLOUR | ROW_WHOLE};
        p[POS] = edit32(w.pos_edit, w.pos, Valtype::I32, MIN32);
        p[VEL] = edit32(w.vel_edit, w.vel, Valtype::U32, 1);
        p[ACC] = edit32(w.acc_edit, w.acc, Valtype::U32, 1);
        // Closes the position group, the position sheet and the way's own sheet.
        p[13] = p[14] = p[15] = {.kind = Rowkind::End};
    }
    return r;
}
// Needs static storage, because the page descriptor below keeps a pointer to the array.
constexpr std::array<Pagerow, 2 * WAY_ROWS> rows = make_rows();
// The flag word once (it lands for both position kinds), the types, then the data.
constexpr std::uint8_t poll_rows[] = {
    KIND, TYPE, WAY_ROWS + TYPE, POS, VEL, ACC, DEC, WAY_ROWS + POS, WAY_ROWS + VEL, WAY_ROWS + ACC, WAY_ROWS + DEC,
};
constexpr Pagedesc sga_desc = KX2fb_page(
    "TKX2Frame_mdb_cam_sga", "GroupBox_camma_sgancio", title, 560, 420, rows.data(), std::uint16_t(rows.size()),
    &KX2fb_mdb_bus,
    Kx2fb_reads{.poll_rows = poll_rows, .poll_count = std::uint8_t(std::size(poll_rows)), .first_read_waits = true});

// The type of each way picks the sheet of its data (0 or 2: the deceleration, 1 or 3:
// the position; another value keeps the shown one); both ways show the flag word.
class Sga_page : public Descpage {
public:
    // The base constructor has already built the controls from sga_desc, so the rows and named
    // hosts can be looked up here.
    explicit Sga_page(int image) : Descpage(sga_desc, image)
    {
        for (int k = 0; k < 2; ++k) {
            const Way& w = ways[k];
            pages_[k] = KX2fb_value_sheets(this, w.pages);
            auto* kind = static_cast<Upanel*>(host(w.kind_panel));
            flags_[k] = KX2fb_add_right_panel(kind, w.flag_panel, 60);
            // The stretch takes the spare height, which keeps the rows at the top of the sheet.
            static_cast<QVBoxLayout*>(host(w.sheet)->layout())->addStretch(1);
            // The activated signal comes from a user's pick only, not from a value set by code.
            // Later changes from the drive reach the sheets through on_tick instead.
            connect(combo(k * WAY_ROWS + TYPE), qOverload<int>(&QComboBox::activated), this, [this] { show_sheets(); });
            connect(combo(k * WAY_ROWS + KIND), qOverload<int>(&QComboBox::activated), this, [this] { show_flags(); });
        }
        // The acyclic tab first.
        findChild<QTabWidget*>(QStringLiteral("PageControl_cam_set"))->setCurrentIndex(1);
    }

protected:
    // Uses the fields as they stand, so the right sheets are in front before the first tick.
    void on_show() override
    {
        show_sheets();
        show_flags();
    }
    void on_tick() override
    {
        if (!page_refresh_allowed(KX2))
            return;
        // The flag word is polled once and taken whole with the cyclic kind (a pick then
        // writes the drive's other bits); the acyclic kind shows the same word.
        Filling guard(this);
        // The acyclic kind is row 25, which is not in poll_rows. Without this call its combo would
        // keep the old choice when the drive changes bit 2.
        control(WAY_ROWS + KIND)->show_value();
        show_sheets();
        show_flags();
    }

private:
    // The cast is unchecked, so the row must be a Combo row.
    QComboBox* combo(int row) const { return static_cast<Parcombo*>(control(row))->box; }
    // Gives the whole 16-bit word behind a row. For a KIND row that is the full flag word, not the
    // single bit.
    std::int64_t word(int row) const { return parctl_read(control(row)->field(), Valtype::U16); }
    void show_sheets()
    {
        // The low bit decides: type 2 gives sheet 0, type 3 gives sheet 1, and a value such as 7
        // fails the range check and leaves the sheet alone. The check is the same for both ways.
        for (int k = 0; k < 2; ++k)
            if (const std::int64_t type = word(k * WAY_ROWS + TYPE); type >= 0 && type <= 3)
                pages_[k]->setCurrentIndex(int(type & 1));
    }
    void show_flags()
    {
        // Reading the cyclic row is enough, since both kinds have the same offset. The text is
        // compared first so that an unchanged word causes no label update.
        const QString w = parctl_hex_word(std::uint16_t(word(KIND)));
        for (QLabel* l : flags_)
            if (l->text() != w)
                l->setText(w);
    }

    // Indexed by way, like ways, and filled once in the constructor.
    QTabWidget* pages_[2] = {};
    QLabel* flags_[2] = {};
};
}  // namespace

Vpage* KX2mdb_cam_sga_make(const _Page_Node*, int image) { return new Sga_page(image); }
