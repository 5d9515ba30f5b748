#pragma once
// The KX1 drive's stored parameters are damaged (alarm bit 0): the user rewrites the whole
// parameter block from the defaults of the drive's size or from a drive file. A drive
// that lost its size (first drive line, size-set flag clear) gets one from the size list
// once the support code was given. Closing while the error persists disconnects.
#include <QString>
#include <cstdint>
#include <functional>

#include "core/Kx1par.h"
#include "service/Svcchks.h"

struct GRect;

class TKX1Form_e2p_chks : public Svc_chks_form {
    Q_OBJECT
public:
    explicit TKX1Form_e2p_chks(QWidget* owner);
    ~TKX1Form_e2p_chks() override;

    void FormShow() override;
    void Timer_comTimer() override;
    void BitBtn_verificaClick() override;
    void BitBtn_conferma_tagliaClick() override;
    void BitBtn_carica_defaultClick() override;
    void BitBtn_load_dati_driveClick() override;
    void BitBtn_closeClick() override;
    void done(int result) override;  // FormClose, however the dialog ends

private:
    void draw_cell(QPainter& p, int col, int row, const GRect& r, bool selected) override;
    void show_size(int position);  // sorted position, or -1 for none
    // The size to write: the drive's, or the confirmed one of a drive that lost it;
    // false (after a message) when it or the voltage class is not in the size list.
    bool size_to_write(std::uint8_t& size, std::uint8_t& voltage_class);
    void send(const char* const (&title)[3]);
    int confirmed_ = -1;  // size code confirmed from the list
};

// Set while the dialog is shown.
extern TKX1Form_e2p_chks* KX1Form_e2p_chks;

// The drive file reader: reads and checks a drive file into `image` (the program's byte
// order), converting an older file; false (after its own message) when it refuses it.
// The drive-file loader; tests put their own reader in its place.
extern std::function<bool(QWidget* parent, const QString& path, _Kx1_Par& image)> KX1e2p_read_drive_file;

// The drive's size list: 0 for the first drive line's type code 787544, else 1.
unsigned KX1e2p_size_list();
// True when the drive lost its size (type code 787544 and the size-set flag clear).
bool KX1e2p_size_lost();
// A loaded file made the drive's own: alarm memory (bytes 3..19) cleared, the size byte,
// the 0x55 and 0xA5A5 marks, and the check byte so that the XOR of the image is 0.
void KX1e2p_make_own(_Kx1_Par& image, std::uint8_t size);
// Completion of the block write: the written image becomes image 0 and copy 2, and the
// main window reads it in as a new image (pages and status) and asks for its head again.
void KX1e2p_reload_after_send();
