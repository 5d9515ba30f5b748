#pragma once
// Cogging table viewer: the table of the current image (the drive's, or the drive
// file's while the drive-file window is open) as a grid and a light chart with zoom.
// It only reads the image.
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QTableWidget>
#include <cstdint>

#include "feedback/Cogging.h"

class DiagramxLt;
class Stbarx;

class TForm_cog_dat : public QDialog {
    Q_OBJECT
public:
    TForm_cog_dat(QWidget* owner, const CogFamily& family);

    const CogFamily& family;
    ~TForm_cog_dat() override;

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

// The open viewer (null when none).
extern TForm_cog_dat* Form_cog_dat;
void cog_dat_set_texts(TForm_cog_dat* form);
