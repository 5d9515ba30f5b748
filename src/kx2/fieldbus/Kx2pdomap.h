#pragma once
// What the DS301 PDO pages and the EtherCAT sync-manager pages share: owner-drawn grids
// with a title row and numbered rows, tab sheets of rows, and the mapping grid of a PDO
// (eight CiA 301 mapping entries named from the CANopen dictionary).
//
// Both PDO pages are one page, TKX2Frame_pdo_map: four tabs, one per PDO, each with the
// COB-ID, the transmission type and its class, (transmit PDOs) the inhibit time and event
// timer edits, the number of mapped objects and the mapping grid. Only the list of the
// visible tab is polled.
#include <QPainter>
#include <QTabWidget>
#include <memory>
#include <vector>

#include "canopen/Cangrid.h"
#include "controls/Descpage.h"
#include "kx2/fieldbus/Kx2fbedit.h"
#include "kx2/service/Kx2grid.h"

// ---- grid pieces -------------------------------------------------------------------------

// A grid of fixed column widths and `rows` rows of 20 pixels (row 0 the titles), drawn
// by its owner, without selection.
TKX2Grid* KX2pdo_add_grid(QWidget* into, const char* name, std::vector<int> widths, int rows);
// A tab sheet with a vertical row layout.
QWidget* KX2pdo_add_tab(QTabWidget* pages, const char* name, const QString& caption);
// The cell cleared in white, and its text rectangle one pixel narrower on each side.
GRect KX2pdo_clear_cell(QPainter& p, const GRect& r);
// Title text: bold, blue, centred.
void KX2pdo_draw_title(QPainter& p, const GRect& r, const QString& text);
// Row number in a raised bevelled box of button face: bold, navy, centred.
void KX2pdo_draw_row_number(QPainter& p, const GRect& r, int row);
// Regular text in a colour, alignment as graph_draw_text_rect (0 left, 1 right).
void KX2pdo_draw_text(QPainter& p, const GRect& r, const QString& text, std::uint32_t colour, int alignment);
// A 16- or 32-bit value as upper-case hexadecimal digits and "h"; the grids show 0 as
// "0h" (short_zero).
QString KX2pdo_hex(std::uint32_t value, int digits, bool short_zero = true);

// ---- mapping grid ------------------------------------------------------------------------

// A PDO's mapping block in an image: eight 32-bit entries followed by the count byte.
constexpr std::size_t KX2PDO_MAP_COUNT = 32;

// Name of the object a mapping entry names (index in bits 16-31, subindex in 8-15) in
// the current language, "-----" when the CANopen dictionary has no such object, empty
// for entry 0.
QString KX2pdo_mapped_name(std::uint32_t entry);
// Text of a cell of the mapping grid (rows 1-8: column 0 the row, 1 the entry, 2 its
// name; row 0 the titles in the current language).
QString KX2pdo_map_cell_text(const std::uint8_t* block, int col, int row);
// Rows within the number of mapped objects are black, the others grey.
bool KX2pdo_map_row_mapped(const std::uint8_t* block, int row);
// Draws one cell of a mapping grid.
void KX2pdo_draw_map_cell(QPainter& p, const std::uint8_t* block, int col, int row, const GRect& r);

// ---- PDO map pages -----------------------------------------------------------------------

// The controls and objects of one PDO.
struct KX2pdo_tab {
    QWidget* sheet = nullptr;
    Upanel *cob_id_str = nullptr, *transmission_type_str = nullptr, *number_str = nullptr;
    QLabel *cob_id_dat = nullptr, *transmission_type_dat = nullptr, *number_dat = nullptr;
    Kx2fb_edit *inhibit_time = nullptr, *event_timer = nullptr;  // transmit PDOs
    QGroupBox* list_box = nullptr;
    TKX2Grid* grid = nullptr;
    std::size_t cob_id = 0, type = 0, inhibit = 0, event = 0, map = 0;  // image offsets
};

// The page of the four PDOs of one direction on the description page; each tab is a
// read group of its own.
class TKX2Frame_pdo_map : public Descpage {
public:
    // Transmit (1800h/1A00h, with edits) or receive (1400h/1600h) PDOs.
    TKX2Frame_pdo_map(int image, bool transmit);
    ~TKX2Frame_pdo_map() override;

    const bool transmit;
    QTabWidget* PageControl = nullptr;
    KX2pdo_tab pdo[4];

    // The image's mapping block of PDO n (0..3).
    std::uint8_t* map_block(int n) const;
    // The eight edits of the frame's image show their values (a tab was shown).
    void show_edits();

protected:
    void on_show() override;
    void on_texts() override;
    void on_edit_state(std::uint8_t edit_state) override;
    void on_tick() override;
    int poll_group() const override;
    bool rt_polled(std::size_t k) const override;

private:
    void refresh(KX2pdo_tab& t);
    std::vector<std::unique_ptr<Kx2fb_edit>> edits_;
    std::vector<std::uint8_t> tab_of_;  // the tab of each polled value, in the order added
};

// Factories of the tree nodes of the DS301 receive and transmit PDO map pages.
Vpage* KX2ds301_rpdo_make(const _Page_Node* node, int image);
Vpage* KX2ds301_tpdo_make(const _Page_Node* node, int image);
