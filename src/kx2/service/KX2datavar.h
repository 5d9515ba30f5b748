#pragma once
// Generic drive data page: the 16 words the drive keeps for the user (image offset
// 1424..1455), as a 4 x 4 grid of hex words beside the same bytes as text or hex
// bytes. A service user edits the words; for the connected drive the page polls them
// and Save writes them back as one block. Reached through its page-tree node, whose
// factory is KX2datavar_make, by image index (0 connected drive, 1 drive file).
#include <cstdint>

#include "core/Pagenode.h"
#include "core/Vpage.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;
class TKX2Grid;

class TKX2Frame_data_var : public Vpage {
    Q_OBJECT
public:
    explicit TKX2Frame_data_var(int image);

    // Values, then the window's edit state on the connected drive's page.
    void show_values() override;
    void set_texts() override;
    // Grids and Save follow the edit state for a service user only (otherwise as
    // without a drive).
    void set_edit_state(std::uint8_t edit_state) override;
    // The frame's preferred size, with a dialog border.
    _Page_Size page_size() const override;
    // Captions first, then values (with the edit state).
    void refresh_all() override;
    // The page's helpers fill single cells under the same guard.
    using Vpage::Filling;

    QWidget* Panel_frm;
    QGroupBox* GroupBox_dati_generici;
    QWidget* ToolBar;
    QLabel* Panel_show_dati;
    QComboBox* ComboBox_show_dati;
    QPushButton* BitBtn_Salva;
    QGroupBox* GroupBox_tabella_dati;
    QTableWidget* StringGrid_data_var;
    TKX2Grid* StringGrid_data_ascii;
    QTimer* Timer_com;

    std::uint8_t image = 0;
    std::int64_t t_poll = 0;
    int sel_col = 1;  // the cell being edited
    int sel_row = 1;

    void ComboBox_show_datiChange(int index);
    void BitBtn_SalvaClick();
    void Timer_comTimer();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void draw_text_row(QPainter& p, int row, const struct GRect& r);
};

// Factory of the page's tree node.
Vpage* KX2datavar_make(const _Page_Node* node, int image);

// The page of an image index, or null while it is not shown.
TKX2Frame_data_var* KX2datavar_frame(int image);
// Commits a hex cell (row, column 1..4) of the grid: its text as a hex word (other
// characters ignored, the low 16 bits kept, empty = 0) into the image; the cell is
// rewritten as four digits.
void KX2datavar_commit_cell(TKX2Frame_data_var* frame, int row, int col);
// The word a text converts to.
std::uint16_t KX2datavar_parse_hex(const QString& text);
// The text grid row (1..4) as drawn: "BA.." in text mode, "42 41 .." in hex mode.
QString KX2datavar_row_text(int image, int row, bool hex);
