// KX2 main window: texts, title and menus in the three languages.
#include <mutex>

#include "core/Globvar.h"
#include "core/Vpage.h"
#include "core/Messaggi.h"
#include "core/Stbarx.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_panels.h"
#include "kx2/main/KX2main_texts.h"
#include "kx2/main/KX2main_standins.h"
#include "kx2/main/KX2main_msg.h"
#include "kx2/main/Kx2treectrl.h"
#include "link/Comx.h"
#include "platform/Uix.h"

namespace {
// Accepts 0 to 2 and turns anything else into 1, so that the message tables are not indexed
// outside their three languages.
unsigned lang_of(unsigned language) { return language <= 2 ? language : 1u; }
QString u(const char* s) { return QString::fromUtf8(s); }

void menu_texts(TKX2Form_main* w, unsigned l)
{
    // Texts fetched with u() are the same in each language; those fetched with msg3 follow l. Some
    // messages serve two entries, such as msgm_load for drive and motor, so a change of wording
    // shows in both.
    w->Menu_File->setTitle(u(msgm_fixed_file));
    w->Menu_ArchivioDrive->setTitle(msg3(msgm_archive_drive, l));
    w->Menu_Carica_Drive->setText(msg3(msgm_load, l));
    w->Menu_Salva_Drive->setText(msg3(msg_save, l));
    w->Menu_ArchivioMotore->setTitle(msg3(msgm_archive_motor, l));
    w->Menu_Carica_Motore->setText(msg3(msgm_load, l));
    w->Menu_Salva_Motore->setText(msg3(msgm_save_motor, l));
    w->Menu_Exit->setText(msg3(msgm_exit, l));
    w->Menu_Comandi->setTitle(msg3(msgm_commands, l));
    w->Menu_TipoDrive1->setTitle(msg3(msgm_drive_type, l));
    w->Menu_KESTA->setText(u(msgm_fixed_kesta));
    w->Menu_BRANOL->setText(u(msgm_fixed_branol));
    w->Menu_QEM->setText(u(msgm_fixed_qem));
    w->Menu_CaricaDefault->setText(msg3(msgm_load_default, l));
    w->Menu_tar_sensor_pos->setText(msg3(msgm_sensor_tuning, l));
    w->Menu_Opzioni1->setTitle(msg3(msgm_options, l));
    w->Menu_Autosalva1->setText(msg3(msgm_autosave, l));
    w->FlashWrite->setText(u(msgm_fixed_flash));
    w->Menu_Password->setText(u(msgm_fixed_password));
    w->Menu_Printx->setTitle(msg3(msg_print, l));
    w->Menu_AnteprimadiStampa->setText(msg3(msgm_preview, l));
    w->Menu_Stampa->setText(msg3(msg_print, l));
    w->Menu_lingua->setTitle(msg3(msgm_language, l));
    w->Menu_Italiano->setText(msg3(msgm_italian, l));
    w->Menu_Inglese->setText(msg3(msgm_english, l));
    w->Menu_Francese->setText(msg3(msgm_french, l));
    w->Menu_About->setTitle(u(msgm_fixed_about));
    w->Menu_Monitor->setTitle(u(msgm_fixed_monitor));
    w->Menu_MonitorI2t->setText(u(msgm_fixed_monitor_i2t));
    w->Menu_Terminal->setText(u(msgm_fixed_terminal));
}
}  // namespace

void KX2main_apply_texts(unsigned language)
{
    // Can be called before the window exists; it then does nothing, and the texts have to be
    // applied again once there is a window.
    TKX2Form_main* w = KX2Form_main;
    if (!w)
        return;
    const unsigned l = lang_of(language);
    menu_texts(w, l);
    // The open and save dialogs take their titles (msg_open, msg_save) when opened.
    ui_set_caption(w->Panel_taglia_drive_str, msg3(msgm_size, l));
    // The title asks set_language() itself and does not receive l. The language setting must
    // therefore be changed before this function is called, or title and menus would differ.
    KX2main_set_title();

    w->BitBtn_open_dati_drive_def->setToolTip(msg3(msgm_hint_drive_def, l));
    w->BitBtn_load_dati_drive->setToolTip(msg3(msgm_hint_drive_load, l));
    w->BitBtn_salva_dati_drive->setToolTip(msg3(msgm_hint_drive_save, l));
    w->BitBtn_open_dati_motor_def->setToolTip(msg3(msgm_hint_motor_def, l));
    w->BitBtn_load_dati_motor->setToolTip(msg3(msgm_hint_motor_load, l));
    w->BitBtn_salva_dati_motor->setToolTip(msg3(msgm_hint_motor_save, l));

    w->BitBtn_oscx->setToolTip(msg3(msgm_hint_scope, l));
    w->BitBtn_oscx_open->setToolTip(msg3(msgm_hint_scope_open, l));
    w->BitBtn_stato->setToolTip(msg3(msgm_hint_state, l));
    w->BitBtn_connect->setToolTip(msg3(msgm_hint_connect, l));
    w->BitBtn_disconnect->setToolTip(msg3(msgm_hint_disconnect, l));
    w->ComboBox_usb_com->setToolTip(msg3(msgm_hint_usb, l));
    w->BitBtn_preview->setToolTip(msg3(msgm_preview, l));
    w->BitBtn_print->setToolTip(msg3(msg_print, l));
    w->BitBtn_carica_default->setToolTip(msg3(msgm_hint_send_default, l));
    w->BitBtn_invia->setToolTip(msg3(msgm_hint_send, l));
    w->BitBtn_tar_sensor_pos->setToolTip(msg3(msgm_sensor_tuning, l));

    ui_set_caption(w->Panel_crtl_type_str, msg3(msg_mode, l));
    ui_set_caption(w->Panel_str_current, msg3(msg_current, l));
    ui_set_caption(w->Panel_str_radtemp, msg3(msgm_temp, l));
    ui_set_caption(w->Panel_str_speed, msg3(msgm_speed, l));
    KX2main_show_control_type();
    // Mode 1 rewrites the caption even though its colour is unchanged; mode 2 would return early
    // and leave the old language in place.
    KX2main_set_position_caption(1);

    ui_set_caption(w->GroupBoxmonitor_dati, msg3(msgm_data_monitor, l));
    ui_set_caption(w->GroupBox_menu, msg3(msgm_menu_group, l));
    ui_set_caption(w->GroupBox_dati_drive, msg3(msgm_drive_data, l));

    w->SpeedButton_bus_remote->setToolTip(msg3(msgm_hint_remote, l));
    w->SpeedButton_bus_power->setToolTip(msg3(msgm_hint_power, l));
    w->SpeedButton_bus_operative->setToolTip(msg3(msgm_hint_operation, l));
    w->BitBtn_bus_reset_alarm->setToolTip(msg3(msgm_hint_reset, l));
    w->SpeedButton_bus_halt->setToolTip(msg3(msgm_hint_halt, l));

    KX2main_refresh_io_panels();

    // An image number above 1 falls back to 0, so the tree and the page are retitled for one of
    // the two images handled here.
    const int image = Qx.kx2.cur_image <= 1 ? Qx.kx2.cur_image : 0;
    if (image == 0 && Qx.kx2.stb[0])
        Qx.kx2.stb[0]->redraw();
    KX2main_retitle_tree(image, l);
    page_set_texts(Qx.kx2.cur_node[image], image);
    // The I/O images are drawn again in the new language: as live when an image has been loaded,
    // otherwise in their offline form.
    const bool online = Qx.kx2.link.image_flags.load() & IMG_READY;
    KX2main_update_io_images(online ? 1 : 0);
}

void KX2main_set_title()
{
    TKX2Form_main* w = KX2Form_main;
    if (!w)
        return;
    const unsigned l = set_language();
    const unsigned line = (SetDat.kx2_flags >> 3) & 3;
    const unsigned shown = line <= 2 ? line : 0;
    // The minor version is padded to two digits, so 2 and 5 read "2.05".
    const QString version = QStringLiteral("%1: %2.%3")
                                .arg(msg3(msg_version, l))
                                .arg(KX2_PC_VER_MAJOR)
                                .arg(KX2_PC_VER_MINOR, 2, 10, QChar('0'));
    QString text = u(msgm_title_line[shown]);
    if (shown != 0)
        text += ' ';
    text += version;
    w->Menu_Ver_Drive->setText(u(msgm_ver_drive[shown]));
    QString title = u(msg_program_title[0]) + text;
    std::uint8_t special;
    {
        // Only the one byte is copied under the lock; building the text and setting the title need
        // no shared data and stay outside it.
        std::lock_guard<std::mutex> g(Qx.kx2.link.data_lock);
        special = Qx.kx2.link.ident[51];
    }
    if (special != 0) {
        // The numbers start at 1 and the table at 0, so 1 takes entry 0. A number beyond the table
        // still appears, with the general wording for a specific firmware in place of a name.
        const QString name = special <= msgm_special_firmware_count ? u(msgm_special_firmware[special - 1])
                                                                    : msg3(msgm_specific_firmware, l);
        title += QStringLiteral(" [ %1 - %2]").arg(special).arg(name);
    }
    w->setWindowTitle(title);
}

void KX2main_set_position_caption(int mode)
{
    TKX2Form_main* w = KX2Form_main;
    // Mode 1 always writes the caption, mode 2 only when the encoder source has changed; other
    // modes are ignored.
    if (!w || (mode != 1 && mode != 2))
        return;
    const bool external = KX2com_get_status().state & DRV_EXT_ENC;
    const std::uint32_t colour = external ? CL_RED : CL_NAVY;
    // The colour on screen serves as the memory of the last source shown: red for external, navy
    // for the motor. A change of motor type alone does not alter it, so that needs mode 1.
    if (mode == 2 && ui_font_color(w->GroupBox_position) == colour)
        return;
    const unsigned l = set_language();
    // Motor type 1 is linear and gets the plain position caption; other types get the one for
    // turns. The tooltip below supplies the matching unit.
    const bool linear = Qx.kx2.par[0].f.type_motor == 1;
    QString caption = linear ? msg3(msg_position, l) : msg3(msgm_position_turns, l);
    caption += external ? msg3(msgm_external, l) : u(msgm_motor_tag);
    ui_set_caption(w->GroupBox_position, caption);
    ui_set_font_color(w->GroupBox_position, colour);
    w->Panel_position->setToolTip(KX2main_position_unit());
}
