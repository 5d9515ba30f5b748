#pragma once
// The drive-file window: image 1 (a drive file, or the defaults) shown offline through
// the same page tree and pages as the main window, with image index 1, so that edits
// change image 1 only and never reach the drive. From here the user loads another file
// or the defaults, saves, prints and sends the whole image to the connected drive.
// The main window shows it modally with its current image index at 1.
#include <cstdint>

#include "controls/Drvwin_frame.h"

class Uimage;
struct _Stb_Cell;

class TKX2Form_load_data_drive : public Drvwin_frame {
    Q_OBJECT
public:
    explicit TKX2Form_load_data_drive(QWidget* owner);
    ~TKX2Form_load_data_drive() override;

    // The File and Print commands by this window's names.
    QAction*& Menu_Apri = open_action;
    QAction*& Menu_Salva = save_action;
    QAction*& Menu_Stampa = print_action;
    QAction*& Menu_Anteprima = preview_action;
    std::uint8_t modified = 0;  // image 1 differs from its saved copy (image 3)
    QString open_folder;        // initial folder of the open dialog

    void FormCreate();
    void FormShow();
    bool FormClose();  // false: the window stays open
    void TreeView_menuChange() override;
    void BitBtn_open_dati_drive_defClick() override;
    void BitBtn_open_dati_driveClick() override;
    void BitBtn_salva_dati_driveClick() override;
    void Menu_Save_asClick() override;
    void Menu_ChiudiClick() override;
    void BitBtn_previewClick() override;
    void BitBtn_printClick() override;
    void BitBtn_inviaClick() override;
    void Timer_runTimer() override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void print_command(bool preview);
    void refresh_page();
    bool shown_ = false;
    bool closed_ = false;
};

// Set while the window exists.
extern TKX2Form_load_data_drive* KX2Form_load_data_drive;

// The closing prompt: UI_ID_NO when there is nothing to save; otherwise the answer
// (Yes, No, Cancel with the flag). Yes whose save dialog is cancelled answers Cancel
// and leaves the modified flag set: the edits are neither written nor forgotten.
int KX2drvwin_ask_save(bool with_cancel);
// Image 1 becomes the saved copy; the flag and the Save controls follow.
void KX2drvwin_mark_saved();
// Sets the flag at the first difference between image 1 and its saved copy.
void KX2drvwin_check_modified();
// Send is enabled while a compatible drive answers and is not powered.
void KX2drvwin_update_send();
void KX2drvwin_set_texts();
void KX2drvwin_draw_modified(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
void KX2drvwin_draw_file_name(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
// Completion of the send: the drive now holds bytes 28..8183 of the transmit image.
void KX2drvwin_send_done();
