#pragma once
// The KX1 drive-file window: image 1 (a drive file, or the defaults) shown offline
// through the same page tree and pages as the main window, with image index 1, so that
// edits change image 1 only and never reach the drive. From here the user sets the
// defaults, opens and saves drive files, prints and sends the whole image to the
// connected drive. The main window shows it modally with its current image index at 1.
#include <cstdint>

#include "controls/Drvwin_frame.h"

#include "core/Kx1par.h"
#include "kx1/files/KX1filewin.h"

class Uimage;
struct _Stb_Cell;

class TKX1Form_load_data_drive : public KX1file_window<Drvwin_frame> {
    Q_OBJECT
public:
    explicit TKX1Form_load_data_drive(QWidget* owner);
    ~TKX1Form_load_data_drive() override;

    // The File and Print commands by this window's names.
    QAction*& Menu_Open = open_action;
    QAction*& Menu_Save = save_action;
    QAction*& Menu_Print = print_action;
    QAction*& Menu_PrintPreview = preview_action;
    QString open_folder;  // initial folder of the open dialog (image 1's reference is image 3)

    void FormCreate();
    void FormShow() override;
    bool FormClose() override;
    void Menu_ChiudiClick() override { close(); }
    void TreeView_menuChange() override;
    void Timer_runTimer() override;
    void BitBtn_inviaClick() override;
    void BitBtn_open_dati_drive_defClick() override;
    void BitBtn_open_dati_driveClick() override;
    void BitBtn_salva_dati_driveClick() override;
    void Menu_Save_asClick() override;
    void BitBtn_printClick() override;
    void BitBtn_previewClick() override;

private:
    void print_command(bool preview);
    void refresh_page();
};

// Set while the window exists.
extern TKX1Form_load_data_drive* KX1Form_load_data_drive;

// The save question: UI_ID_NO when nothing changed; otherwise the answer (Yes, No,
// Cancel with the flag). Yes whose save dialog is cancelled answers Cancel and keeps
// the modified flag: the edits are neither written nor forgotten.
int KX1ldd_ask_save(bool with_cancel);
// Image 1 becomes the reference; the flag and the Save controls follow.
void KX1ldd_reset_modified();
// Sets the flag at the first difference between image 1 and its reference.
void KX1ldd_check_modified();
// Send is enabled while a compatible drive answers and is not powered.
void KX1ldd_update_send_button();
void KX1ldd_set_texts();
void KX1ldd_draw_modified(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
void KX1ldd_draw_file_name(Uimage* image, _Stb_Cell** cells, std::uint16_t index);

// The image a send of the file image writes: the file's data with the connected
// drive's size code and voltage class; when the voltage classes differ also the
// drive's voltage thresholds (u16 at 38..44) and braking-resistor data (bytes 54..63).
_Kx1_Par KX1ldd_send_image(const _Kx1_Par& drive, const _Kx1_Par& file);
// The voltage class of an image (bits 0-1 of byte 64).
unsigned KX1ldd_voltage_class(const _Kx1_Par& p);
