// The KX1 drive-file window and motor-data window, driven through their widgets: the
// send merge by voltage class, the save question, the modified mark, the motor window's
// controls and turn-bit check.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cstddef>
#include <cstring>
#include <memory>

#include "controls/MemoUpDwx.h"
#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx1/files/KX1load_data_drive.h"
#include "kx1/files/KX1load_motor.h"
#include "kx1/KX1tree.h"
#include "model/Kx1init.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"
#include "testutil.h"

namespace {
struct FileHook {
    explicit FileHook(UiFileHook h) { ui_set_file_hook(std::move(h)); }
    ~FileHook() { ui_set_file_hook(nullptr); }
};

std::uint8_t* bytes(_Kx1_Par& p) { return kx1par_bytes(p); }

// Types a value into an edit and commits it with Return.
template <class T>
void type_into(MemoUpDwx<T>* e, const QString& text)
{
    e->memo->setFocus();
    e->memo->setText(text);
    QTest::keyClick(e->memo, Qt::Key_Return);
}

struct Kx1FileWin : ::testing::Test {
    void SetUp() override
    {
        SetDat.language = 1;
        Qx.cm.drive_folder = dir.path();
        Qx.cm.motor_folder = dir.path();
        KX1ver_set_id_version();
    }
    ScratchDir dir;
};
}  // namespace

// The image a file send writes: the drive keeps its size code and voltage class, and
// with another voltage class also its thresholds (38..45) and braking data (54..63);
// everything else, the other bits of byte 64 included, comes from the file.
TEST(Kx1FileSend, MergeByVoltageClass)
{
    struct Case {
        std::uint8_t drive64, file64;
        bool keeps_drive_limits;
        std::uint8_t sent64;
    };
    const Case cases[] = {
        {0x01, 0xF1, false, 0xF1},  // same class: the file's thresholds
        {0x02, 0xF1, true, 0xF2},   // other class: the drive's class bits and limits
        {0x03, 0x00, true, 0x03},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.file64));
        auto drive = std::make_unique<_Kx1_Par>();
        auto file = std::make_unique<_Kx1_Par>();
        for (std::size_t i = 0; i < KX1_PAR_SIZE; ++i) {
            bytes(*drive)[i] = std::uint8_t(0xA0 ^ i);
            bytes(*file)[i] = std::uint8_t(0x11 + i);
        }
        bytes(*drive)[64] = c.drive64;
        bytes(*file)[64] = c.file64;
        const _Kx1_Par sent = KX1ldd_send_image(*drive, *file);
        const std::uint8_t* s = kx1par_bytes(sent);
        EXPECT_EQ(s[2], bytes(*drive)[2]);
        EXPECT_EQ(s[64], c.sent64);
        for (std::size_t i = 28; i < KX1_PAR_SIZE; ++i) {
            if (i == 64)
                continue;
            const bool limit = (i >= 38 && i < 46) || (i >= 54 && i < 64);
            const std::uint8_t want = limit && c.keeps_drive_limits ? bytes(*drive)[i] : bytes(*file)[i];
            ASSERT_EQ(s[i], want) << i;
        }
    }
}

// Opening on defaults and changing a value shows "Modified" and enables Save; saving
// writes the file and clears the mark; Default keeps the file name, so a later Save
// writes to the same file.
TEST_F(Kx1FileWin, DriveWindowModifiedSaveAndDefault)
{
    KX1init_drive_data(Qx.kx1.par[1], 0, 0);
    Qx.kx1.drive_file_name.clear();
    Qx.kx1.cur_image = 1;
    TKX1Form_load_data_drive w(nullptr);
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.windowTitle(), "Load Drive Data");
    EXPECT_EQ(w.BitBtn_invia->text(), "Send");
    EXPECT_FALSE(w.BitBtn_salva_dati_drive->isEnabled());
    EXPECT_FALSE(w.BitBtn_invia->isEnabled());  // no drive
    ASSERT_NE(Qx.kx1.main.cur_node[1], nullptr);

    Qx.kx1.par[1].nominal_speed = 1111;
    w.Timer_runTimer();
    EXPECT_EQ(w.modified, 1);
    EXPECT_TRUE(w.BitBtn_salva_dati_drive->isEnabled());
    EXPECT_TRUE(w.Menu_Save->isEnabled());

    const QString file = QString::fromStdString(dir.file("a.ivt"));
    {
        FileHook hook([&](const UiFileRequest& r) {
            EXPECT_TRUE(r.save);
            return file;
        });
        ExpectMessages saved({"Data Saved !"}, UI_ID_OK, ExpectMessages::Required);
        w.BitBtn_salva_dati_drive->click();
    }
    EXPECT_EQ(w.modified, 0);
    EXPECT_FALSE(w.BitBtn_salva_dati_drive->isEnabled());
    EXPECT_EQ(Qx.kx1.drive_file_name, file.toStdString());
    auto back = std::make_unique<_Kx1_Par>();
    ASSERT_TRUE(KX1drvfile_load(nullptr, file, *back, KX1drvfile_save_request()));
    EXPECT_EQ(back->nominal_speed, 1111);

    {
        ExpectMessages ask({"Default Data Set ?", "Default Data Set !"}, UI_ID_OK, ExpectMessages::Required);
        w.BitBtn_open_dati_drive_def->click();
    }
    EXPECT_EQ(Qx.kx1.drive_file_name, file.toStdString());
    EXPECT_NE(Qx.kx1.par[1].nominal_speed, 1111);
    EXPECT_EQ(w.modified, 0);
    Qx.kx1.par[1].nominal_speed = 3333;
    w.Timer_runTimer();
    {
        ExpectMessages saved({"Data Saved !"}, UI_ID_OK, ExpectMessages::Required);
        w.Menu_Save->trigger();
    }
    ASSERT_TRUE(KX1drvfile_load(nullptr, file, *back, KX1drvfile_save_request()));
    EXPECT_EQ(back->nominal_speed, 3333);

    // A file opened in the window replaces image 1.
    Qx.kx1.par[1].nominal_speed = 2222;
    w.Timer_runTimer();
    {
        ExpectMessages no_save({"Do you want to save changes on File : a.ivt ?"}, UI_ID_NO, ExpectMessages::Required);
        ExpectMessages loaded({"Data Loaded !"}, UI_ID_OK, ExpectMessages::Required);
        FileHook hook([&](const UiFileRequest& r) {
            EXPECT_FALSE(r.save);
            return file;
        });
        w.BitBtn_open_dati_drive->click();
    }
    EXPECT_EQ(Qx.kx1.par[1].nominal_speed, back->nominal_speed);
    EXPECT_EQ(w.modified, 0);
    w.close();
    EXPECT_FALSE(w.isVisible());
    Qx.kx1.cur_image = 0;
}

// At its first start the window shows every page of its tree with rows tall enough for
// their text: no label of a page (Advanced Setup's "Voltage size" ...) is lower than its
// font needs.
TEST_F(Kx1FileWin, DriveWindowPagesShowTheirRowsWhole)
{
    KX1init_drive_data(Qx.kx1.par[1], 0, 0);
    Qx.kx1.cur_image = 1;
    Qx.cm.access = ACCESS_RESERVED;
    TKX1Form_load_data_drive w(nullptr);
    w.show();
    QApplication::processEvents();
    QStringList low;
    int pages = 0;
    w.TreeView_menu->expandAll();
    for (QTreeWidgetItemIterator it(w.TreeView_menu); *it; ++it) {
        w.TreeView_menu->setCurrentItem(*it);
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
        const Vpage* page = page_of(Qx.kx1.main.cur_node[1], 1);
        ASSERT_NE(page, nullptr) << (*it)->text(0).toStdString();
        ++pages;
        for (const QLabel* l : page->findChildren<QLabel*>()) {
            if (!l->isVisibleTo(page) || l->text().isEmpty())
                continue;
            const int needs = l->fontMetrics().height() + 2 * l->frameWidth();
            if (l->height() < needs)
                low << QStringLiteral("%1: %2 \"%3\" %4 high, needs %5")
                           .arg((*it)->text(0), l->objectName(), l->text())
                           .arg(l->height())
                           .arg(needs);
        }
    }
    EXPECT_GT(pages, 20);
    EXPECT_TRUE(low.isEmpty()) << low.join("\n").toStdString();
}

// The save question before closing, Default and Open, for every combination of the
// data's state, their file name, the answer and the save dialog's outcome: what the
// user sees, whether a file is written, whether the edits stay marked and whether the
// operation goes on.
TEST_F(Kx1FileWin, SaveQuestionMatrix)
{
    struct Case {
        bool modified;
        bool named;
        int answer;
        bool dialog_cancelled;
        bool with_cancel;
        int result;
        bool written;
        bool still_modified;
    };
    const Case cases[] = {
        {false, false, UI_ID_YES, false, true, UI_ID_NO, false, false},    // nothing to ask
        {true, false, UI_ID_YES, false, true, UI_ID_YES, true, false},     // saved under a new name
        {true, false, UI_ID_YES, true, true, UI_ID_CANCEL, false, true},   // dialog cancelled: nothing lost
        {true, false, UI_ID_YES, true, false, UI_ID_CANCEL, false, true},  // the same on Default and Open
        {true, false, UI_ID_NO, false, true, UI_ID_NO, false, true},       // edits left to the caller
        {true, false, UI_ID_CANCEL, false, true, UI_ID_CANCEL, false, true},
        {true, true, UI_ID_YES, false, false, UI_ID_YES, true, false},  // written to its file
        {true, true, UI_ID_NO, false, false, UI_ID_NO, false, true},
        {true, true, UI_ID_CANCEL, false, true, UI_ID_CANCEL, false, true},
    };
    KX1init_drive_data(Qx.kx1.par[1], 0, 0);
    Qx.kx1.cur_image = 1;
    const QString named = QString::fromStdString(dir.file("named.ivt"));
    const QString chosen = QString::fromStdString(dir.file("chosen.ivt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modified << c.named << c.answer << c.dialog_cancelled << c.with_cancel);
        QFile::remove(named);
        QFile::remove(chosen);
        Qx.kx1.drive_file_name = c.named ? named.toStdString() : std::string();
        TKX1Form_load_data_drive w(nullptr);
        w.show();
        QApplication::processEvents();
        if (c.modified) {
            Qx.kx1.par[1].nominal_speed = std::uint16_t(Qx.kx1.par[1].nominal_speed + 1);
            w.Timer_runTimer();
        }
        int dialogs = 0;
        FileHook hook([&](const UiFileRequest& r) {
            ++dialogs;
            EXPECT_EQ(r.caption, "Save");
            return c.dialog_cancelled ? QString() : chosen;
        });
        const QString question =
            c.named ? "Do you want to save changes on File : named.ivt ?" : "Do you want to save Data on File ?";
        ExpectMessages ask(
            [&](const UiMessage& m) {
                EXPECT_EQ(m.text, question);
                EXPECT_EQ(m.caption, "Attention");
                EXPECT_EQ(m.buttons, c.with_cancel ? unsigned(UI_YES_NO_CANCEL) : unsigned(UI_YES_NO));
                return true;
            },
            c.answer, c.modified ? ExpectMessages::Required : ExpectMessages::Optional);
        EXPECT_EQ(KX1ldd_ask_save(c.with_cancel), c.result);
        EXPECT_EQ(dialogs, !c.named && c.modified && c.answer == UI_ID_YES ? 1 : 0);
        EXPECT_EQ(QFile::exists(c.named ? named : chosen), c.written);
        EXPECT_EQ(w.modified != 0, c.still_modified);
        if (c.written && !c.named) {
            EXPECT_EQ(Qx.kx1.drive_file_name, chosen.toStdString());
        }
        Qx.kx1.par[1] = Qx.kx1.par[3];  // back to unmodified, so the window closes quietly
        w.modified = 0;
    }
    Qx.kx1.cur_image = 0;
}

// Closing with modified data and no name asks with three buttons; Cancel keeps the
// window open, No closes it without writing.
TEST_F(Kx1FileWin, CloseAsksAndCancelKeepsTheWindow)
{
    KX1init_drive_data(Qx.kx1.par[1], 0, 0);
    Qx.kx1.drive_file_name.clear();
    Qx.kx1.cur_image = 1;
    TKX1Form_load_data_drive w(nullptr);
    w.show();
    QApplication::processEvents();
    Qx.kx1.par[1].nominal_speed = 77;
    w.Timer_runTimer();
    {
        ExpectMessages cancel({"Do you want to save Data on File ?"}, UI_ID_CANCEL, ExpectMessages::Required);
        w.Menu_Chiudi->trigger();
    }
    EXPECT_TRUE(w.isVisible());
    {
        ExpectMessages no({"Do you want to save Data on File ?"}, UI_ID_NO, ExpectMessages::Required);
        w.Menu_Chiudi->trigger();
    }
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(Qx.kx1.drive_file_name.empty());
    Qx.kx1.cur_image = 0;
}

// The motor window: motor-type layout, resolution, flag word, feedback pages and the
// texts in the three languages.
TEST_F(Kx1FileWin, MotorWindowControls)
{
    KX1lmot_default_data(KX1mot_work);
    KX1mot_work.motor_flags = 0;
    KX1mot_ref = KX1mot_work;
    Qx.kx1.motor_file_name.clear();
    TKX1Form_load_motor w(nullptr);
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.windowTitle(), "KX1Form_load_motor");
    EXPECT_EQ(w.BitBtn_invia->text(), "Send");
    EXPECT_EQ(w.FlowPanel_vel_nom->caption(), "Nominal Speed [rpm]");
    EXPECT_TRUE(w.ComboBox_poli_motore_rotativo->isVisible());
    EXPECT_FALSE(w.FlowPanel_passo_polare->isVisible());

    w.ComboBox_motor_type->setCurrentIndex(1);
    EXPECT_EQ(KX1mot_work.type_motor, 1);
    EXPECT_EQ(w.FlowPanel_vel_nom->caption(), "Nominal Speed [mm/s]");
    EXPECT_TRUE(w.FlowPanel_passo_polare->isVisible());
    EXPECT_FALSE(w.ComboBox_poli_motore_rotativo->isVisible());
    EXPECT_TRUE(w.Panel_poli_motore_linear->isVisible());
    EXPECT_EQ(w.FlowPanel_encoder_imp_increment_only->caption(), "Pulses/magnet pitch");
    w.ComboBox_motor_type->setCurrentIndex(2);
    EXPECT_FALSE(w.FlowPanel_passo_polare->isVisible());
    EXPECT_FALSE(w.Panel_poli_motore->isVisible());
    w.ComboBox_motor_type->setCurrentIndex(0);
    w.ComboBox_poli_motore_rotativo->setCurrentIndex(4);
    EXPECT_EQ(KX1mot_work.motor_poles, 5);

    w.ComboBox_feedback_type->setCurrentIndex(0);
    type_into(w.edit_imp_increment_only, "1000");
    EXPECT_EQ(KX1mot_work.encoder_impulses, 1000u);
    EXPECT_EQ(w.Panel_encoder_risoluzione_giro_dat_increment_only->text(), "4000");
    EXPECT_EQ(w.Panel_encoder_risoluzione_giro_dat_increment_and_halls->text(), "4000");

    EXPECT_EQ(w.Panel_par_mot_flg_dat_feedback_reverse->text(), "0000h");
    w.CheckBox_feedback_reverse->click();
    EXPECT_EQ(KX1mot_work.motor_flags, 0x0002);
    EXPECT_EQ(w.Panel_feedback_reverse_on_off->text(), "On");
    w.CheckBox_cogging_compensa_encoder_only->click();
    w.ComboBox_enc_type_input_no_hall->setCurrentIndex(1);
    EXPECT_EQ(KX1mot_work.motor_flags, 0x000E);
    for (QLabel* l : {w.Panel_par_mot_flg_dat_feedback_reverse, w.Panel_par_mot_flg_dat_cogging_compensa_SSI,
                      w.Panel_par_mot_flg_enc_type_input_hall})
        EXPECT_EQ(l->text(), "000Eh");

    for (int type : {2, 4}) {
        w.ComboBox_feedback_type->setCurrentIndex(type);
        EXPECT_EQ(w.PageControl_feedback_type->currentIndex(), type);
        EXPECT_TRUE(w.PageControl_feedback_type->currentWidget()->findChildren<QWidget*>().isEmpty());
    }
    EXPECT_EQ(KX1mot_work.feedback_type, 4);

    w.Timer_runTimer();
    EXPECT_EQ(w.modified, 1);
    EXPECT_TRUE(w.BitBtn_salva_dati_motor->isEnabled());

    const char* const captions[3] = {"Tipo feedback", "Feedback type", "Type r\u00e9troaction"};
    for (unsigned lang = 0; lang < 3; ++lang) {
        SetDat.language = std::uint8_t(lang);
        KX1lmot_set_texts();
        EXPECT_EQ(w.Panel_feedback->caption(), QString::fromUtf8(captions[lang]));
    }
    SetDat.language = 1;
    ExpectMessages no({"Do you want to save Data on File ?"}, UI_ID_NO, ExpectMessages::Required);
    w.close();
}

// The turn-bit counts of the working copy may add up to 31: a single-turn count that
// would pass it is refused and explained; the check uses the working copy's own
// multi-turn count, whatever the connected drive holds.
TEST_F(Kx1FileWin, MotorTurnBitsUseTheWorkingCopy)
{
    KX1lmot_default_data(KX1mot_work);
    KX1mot_work.feedback_type = 3;
    KX1mot_work.bit_single_turn = 12;
    KX1mot_work.bit_multi_turn = 16;
    KX1mot_ref = KX1mot_work;
    Qx.kx1.par[0].motor_166 = 0;  // the drive's multi-turn count would allow anything
    TKX1Form_load_motor w(nullptr);
    w.show();
    QApplication::processEvents();
    ASSERT_EQ(w.PageControl_feedback_type->currentIndex(), 3);
    {
        ExpectMessages range([](const UiMessage&) { return true; });
        type_into(w.edit_bit_single_turn, "16");
        EXPECT_EQ(KX1mot_work.bit_single_turn, 12);
        ASSERT_TRUE(pump_until([&] { return !range.seen().empty(); }, 3000));
        bool explained = false;
        for (const UiMessage& m : range.seen())
            explained |=
                m.text == "The sum of 'Bit single-turn'  and  'Bit multi-turn'\n must not exceed the value 31!";
        EXPECT_TRUE(explained);
    }
    type_into(w.edit_bit_single_turn, "15");
    EXPECT_EQ(KX1mot_work.bit_single_turn, 15);
    w.Timer_runTimer();
    // The save question offers Yes and No only; No closes the window without writing.
    ExpectMessages no({"Do you want to save Data on File ?"}, UI_ID_NO, ExpectMessages::Required);
    w.close();
    ASSERT_EQ(no.seen().size(), 1u);
    EXPECT_EQ(no.seen()[0].buttons, unsigned(UI_YES_NO));
    EXPECT_FALSE(w.isVisible());
}

// Yes, then the save dialog cancelled: the question is answered, the window closes and
// keeps nothing of the changes as unsaved.
TEST_F(Kx1FileWin, MotorSaveQuestionYesWithTheDialogCancelledCloses)
{
    KX1lmot_default_data(KX1mot_work);
    KX1mot_ref = KX1mot_work;
    Qx.kx1.motor_file_name.clear();
    TKX1Form_load_motor w(nullptr);
    w.show();
    QApplication::processEvents();
    KX1mot_work.nominal_speed = std::uint16_t(KX1mot_work.nominal_speed + 100);
    w.Timer_runTimer();
    ASSERT_EQ(w.modified, 1);
    int dialogs = 0;
    FileHook hook([&](const UiFileRequest&) {
        ++dialogs;
        return QString();
    });
    ExpectMessages yes({"Do you want to save Data on File ?"}, UI_ID_YES, ExpectMessages::Required);
    w.close();
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.modified, 0);
}
