#pragma once
// The KX1 firmware-compatibility dialog: the connected drive runs a firmware whose
// major version differs from the program's; it says which side needs an update and
// ends the connection however it is closed.
#include <QDialog>
#include <QString>
#include <cstdint>

#include "core/Stbarx.h"

class QGroupBox;
class QLabel;
class QTextEdit;
class QTimer;
class QToolButton;

class TKX1Form_com_off : public QDialog {
    Q_OBJECT
public:
    explicit TKX1Form_com_off(QWidget* owner);
    ~TKX1Form_com_off() override;

    QLabel* Label_internet;
    QLabel* Label_sito_internet;
    QTextEdit* RichEdit_indirizzo_ditta;
    QGroupBox* GroupBox_attenzione;
    QTextEdit* RichEdit_dialog;
    QToolButton* BitBtn_disconnect;
    QWidget* PanelCom_off_Stb;
    QTimer* Timer_com;  // belongs to the form, never started

    void FormShow();
    void BitBtn_disconnectClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void reject() override;

private:
    Stbarx* stb_ = nullptr;
    _Stb_Cell cell_pc_{};
    _Stb_Cell cell_drive_{};
    _Stb_Cell* cells_[3] = {};
};

extern TKX1Form_com_off* KX1Form_com_off;

// The advice of the dialog in a language: program major against drive major.
QString KX1com_off_text(unsigned language, unsigned pc_major, unsigned drive_major);
void KX1com_off_set_texts();
void KX1com_off_draw_pc_version_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
void KX1com_off_draw_drive_version_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
// Creates the dialog, shows it modally and deletes it.
void KX1com_off_show(QWidget* owner);
