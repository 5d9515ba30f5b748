// What the drive-profile state pages share.
#include "kx2/fieldbus/Kx2fbstate.h"

#include <QGroupBox>

#include "controls/Utxgraph.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/pages/Kx2page.h"
#include "platform/Uix.h"

// Lays out the drive-state page and supplies the working-mode row for mode pages. The constructor
// adds the diagram, the state's name and the two word panels in the order they appear. Afterwards
// the page is fed either by show_words or, without values, by dashes. A mode page must call
// add_mode_row before on_edit_state runs with the bus active, because the row's pointers are used
// there.
Kx2fb_state_page::Kx2fb_state_page(const Pagedesc& d, int img, const char* control_name, const char* status_name)
    : Descpage(d, img)
{
    QGroupBox* group = title_group();
    Image_block_control = new Uimage(group);
    Image_block_control->setObjectName(QStringLiteral("Image_block_control"));
    Image_block_control->setMinimumSize(380, 330);
    Image_block_control->setCenter(true);
    KX2fb_add_widget_row(group, Image_block_control);
    Panel_state_machine_dat =
        KX2fb_add_value_row(group, "Panel_state_machine_str", "Panel_state_machine_dat", &Panel_state_machine_str);
    Panel_state_machine_dat->setMinimumWidth(200);
    QGroupBox* words = KX2fb_add_box(group, "Panel_CW_SW");
    control_word = KX2fb_add_value_row(words, "Panel_prf_nome_control_word", control_name);
    status_word = KX2fb_add_value_row(words, "Panel_prf_nome_status_word", status_name);
    // No caption panel was asked for above, so it is reached as the value label's parent. Set once
    // here, these two captions do not follow the language.
    ui_set_caption(control_word->parentWidget(), QStringLiteral("Control Word[Hex]"));
    ui_set_caption(status_word->parentWidget(), QStringLiteral("Status Word[Hex]"));
}

void Kx2fb_state_page::on_texts()
{
    // The caption reuses the page's own title in the current language.
    Panel_state_machine_str->setCaption(QString::fromUtf8(desc().title[set_language()]));
}

void Kx2fb_state_page::dashes()
{
    // The diagram is not touched, so the caller redraws it.
    for (QLabel* l : {control_word, status_word, Panel_state_machine_dat})
        ui_set_caption(l, QString::fromLatin1(KX2FB_DASH5));
}

void Kx2fb_state_page::show_words(std::uint16_t control, std::uint16_t status)
{
    // Only the two hexadecimal panels change; the state's name and the diagram are left to the
    // caller.
    ui_set_caption(control_word, KX2page_hex_word(control));
    ui_set_caption(status_word, KX2page_hex_word(status));
}

Kx2fb_mode_page::Kx2fb_mode_page(const Pagedesc& d, int img, std::size_t mode_offset)
    : Descpage(d, img), mode_offset_(mode_offset)
{}

void Kx2fb_mode_page::add_mode_row(QWidget* group)
{
    Panel_modes_of_operation = KX2fb_add_host_row(group, "Panel_modes_of_operation");
    // The box starts without items. `activated` fires on user picks only, so selecting the mode
    // from code does not write it.
    ComboBox_modes_of_operation = KX2fb_add_combo_box(Panel_modes_of_operation, "ComboBox_modes_of_operation", 240);
    // Every pick of the user, also of the mode shown, writes the mode again.
    connect(ComboBox_modes_of_operation, qOverload<int>(&QComboBox::activated), this,
            [this](int) { ComboBox_modes_of_operationChange(); });
}

void Kx2fb_mode_page::on_edit_state(std::uint8_t)
{
    // The argument is ignored in favour of the application's own edit state, and with the bus
    // inactive the row keeps its last look.
    if (bus_active())
        utxgraph_set_par_state_label(KX2page_image(0).raw + mode_offset_, ComboBox_modes_of_operation,
                                     Panel_modes_of_operation, Qx.kx2.app.edit_state);
}
