#pragma once
// Cogging table: the viewer of the table of the selected image (grid and light chart
// with zoom), and what the acquisition window shares with it (grid, chart fill, zoom).
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QTableWidget>
#include <cstdint>

class DiagramxLt;
class Stbarx;

// Grid of 257 rows: header, then entries 0..255 of the table.
void KX2cog_setup_grid(QTableWidget* grid);
void KX2cog_fill_grid(QTableWidget* grid, const std::int8_t* table);
void KX2cog_grid_texts(QTableWidget* grid);
// Appends the 256 entries to the chart and sets its range to +-1.5 x the largest
// magnitude, fixed, without axis caption and title (and legend when asked).
void KX2cog_fill_chart(DiagramxLt* chart, const std::int8_t* table, double& largest, bool legend_off);
// One zoom step x (-0.2 in, +0.2 out) on a range; false when neither bound changed.
bool KX2cog_zoom(double& max, double& min, double x);

class TKX2Form_cog_dat : public QDialog {
    Q_OBJECT
public:
    explicit TKX2Form_cog_dat(QWidget* owner);
    ~TKX2Form_cog_dat() override;

    QWidget* ToolBar_cog;
    QPushButton* BitBtn_unzoom;
    QPushButton* BitBtn2_zoom_in;
    QPushButton* BitBtn1;  // zoom out
    QPushButton* BitBtn_close;
    QGroupBox* GroupBox_tabella;
    QTableWidget* StringGrid_cog;
    QWidget* Panel_graph;
    QWidget* PanelCogDatStb;
    DiagramxLt* chart = nullptr;
    double largest = 0;

    void FormShow();
    void BitBtn_unzoomClick();
    void zoom(double x);
    // The range the zoom works on (first range in full view, else the second).
    double range_max() const;
    double range_min() const;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;

private:
    void FormClose();
    const std::int8_t* table() const;
    Stbarx* bar_ = nullptr;
    bool closed_ = false;
};

extern TKX2Form_cog_dat* KX2Form_cog_dat;
void KX2cog_dat_set_texts(TKX2Form_cog_dat* form);
