#pragma once
// Profidrive telegram mapping editor: composes the setpoint and actual-value lists of
// an image's telegram map from the mappable objects of the Profinet dictionary, on a
// working copy that reaches the image (and, for the connected drive, the drive) only
// when the user sends it.
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include "kx2/fieldbus/Kx2prfmap.h"
#include "kx2/service/Kx2grid.h"
#include "platform/Ucontrols.h"

class QGroupBox;
class QLabel;

class TKX2Form_PrfNet_Map : public QDialog {
    Q_OBJECT
public:
    TKX2Form_PrfNet_Map(QWidget* owner, int image);
    ~TKX2Form_PrfNet_Map() override;

    std::uint8_t image = 0;
    _Tlg_Map map{};              // working copy
    KX2prfnet_map_side side[2];  // setpoint, actual value
    bool shown = false;          // the grids draw nothing before the editor is filled

    QPushButton *BitBtn_close = nullptr, *BitBtn_invia = nullptr;
    QGroupBox *GroupBox_MapSet = nullptr, *GroupBox_MapMis = nullptr;
    TKX2Grid *StringGrid_AllParSet = nullptr, *StringGrid_AllParMis = nullptr;
    TKX2Grid *StringGrid_MapParSet = nullptr, *StringGrid_MapParMis = nullptr;
    QPushButton *BitBtn_MapSet_Right = nullptr, *BitBtn_MapMis_Right = nullptr;
    QPushButton *BitBtn_MapSet_def = nullptr, *BitBtn_MapMis_def = nullptr;
    QPushButton *BitBtn_MapSet_Up = nullptr, *BitBtn_MapMis_Up = nullptr;
    QPushButton *BitBtn_MapSet_Dw = nullptr, *BitBtn_MapMis_Dw = nullptr;
    QPushButton *BitBtn_MapSet_Canc = nullptr, *BitBtn_MapMis_Canc = nullptr;
    Upanel *Panel_LenMapSet_str = nullptr, *Panel_LenMapMis_str = nullptr;
    QLabel *Panel_LenMapSet_dat = nullptr, *Panel_LenMapMis_dat = nullptr;
    QLabel *Panel_LenMaxSet_dat = nullptr, *Panel_LenMaxMis_dat = nullptr;
    QTimer* Timer_state = nullptr;

    // Texts, object lists with their marks, lengths, row counts; the grids drawn.
    void FormShow();
    // Handlers of the buttons (the setpoint side is 0, the actual-value side 1).
    void insert(int s);
    void load_default(int s);
    void move_up(int s);
    void move_down(int s);
    void remove(int s);
    void BitBtn_inviaClick();
    // Whether Send may write: always for the drive file; for the connected drive only
    // while the setpoint count may be changed under the current edit state.
    bool send_allowed() const;
    // Send enabled by send_allowed() (Timer_state calls it while the editor is shown).
    void update_send();
    TKX2Grid* objects_grid(int s) const { return s == 0 ? StringGrid_AllParSet : StringGrid_AllParMis; }
    TKX2Grid* map_grid(int s) const { return s == 0 ? StringGrid_MapParSet : StringGrid_MapParMis; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void show_length(int s);
    // The selected entry of a side's map moved one place by `step`, staying selected.
    void move(int s, bool (*step)(KX2prfnet_map_side&, int, int*));
    void repaint_side(int s);
    void draw_object_cell(int s, QPainter& p, int col, int row, const GRect& r, bool selected);
};

// The open editor, or null.
extern TKX2Form_PrfNet_Map* KX2Form_PrfNet_Map;

// Opens the editor modally on an image's map and deletes it when it closes.
void KX2prfnet_map_edit(QWidget* owner, int image);

// Act on the open editor (nothing when none is open): its texts; both object lists
// with their marks; a side's list replaced by n PNUs (count n, length recomputed).
void KX2prfnet_map_set_texts();
void KX2prfnet_map_build_lists();
void KX2prfnet_map_load_set(const std::uint16_t* list, int n);
void KX2prfnet_map_load_act(const std::uint16_t* list, int n);
