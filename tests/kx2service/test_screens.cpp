// Every service window in the three languages: the captions follow the language. With
// VANTREL_SCREENSHOT_DIR set, each window is also saved there as a PNG to look at.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <memory>
#include <mutex>

#include "core/AboutBox.h"
#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/main/Kx2treelist.h"
#include "core/Password.h"
#include "kx2/service/KX2Allarmi.h"
#include "kx2/service/KX2Terminal.h"
#include "kx2/service/KX2datavar.h"
#include "kx2/service/KX2e2p_chks.h"
#include "kx2/service/KX2e2p_offset_er.h"
#include "kx2/service/KX2monitor_i2t.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "model/Kx2size.h"
#include "testutil.h"

namespace {
// Waits first, then saves a picture if a directory is set. The language must be 0 to 2, as it
// indexes the file name tags.
void save(QWidget* w, const QString& name, int lang)
{
    // The condition is never true, so this pumps events for the full time, even when no picture is
    // wanted.
    pump_until([] { return false; }, 60);  // layouts settle as they do on screen
    const QByteArray dir = qgetenv("VANTREL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    const char* tags[3] = {"it", "en", "fr"};
    w->grab().save(QString::fromLocal8Bit(dir) + "/" + name + "_" + tags[lang] + ".png");
}

// Fills the link records and the drive image with fixed values, so that the windows have something
// to show without a drive or a link thread.
struct Screens : ::testing::Test {
    void SetUp() override
    {
        KX2bus_init_ranges();
        KX2bus_init_dicts();
        KX2size_sort_lists();
        KX2com_queue_init();
        SetDat.family = 1;
        Qx.kx2.link.link_state = 2;
        Qx.kx2.link.flags = LNK_CONNECTED | LNK_COMPATIBLE;
        Qx.kx2.link.image_flags = IMG_READY;
        Qx.kx2.app.size_code = 2;
        Qx.cm.access = ACCESS_RESERVED;
        // Held to the end of SetUp, so it covers all the writes below.
        std::lock_guard<std::mutex> g(Qx.kx2.link.data_lock);
        // Sets bits 0, 4, 14 and 20, so the state window has several rows.
        Qx.kx2.link.stat.alarms = 0x00104011;
        Qx.kx2.link.stat.speed = 1500;
        Qx.kx2.link.query.temps[0] = 40;
        Qx.kx2.link.query.temps[1] = 35;
        Qx.kx2.par[0].f.generic_data[0] = 0x4142;
        Qx.kx2.par[0].f.generic_data[5] = 0x1A2B;
    }
    void TearDown() override
    {
        // These three windows live through all the languages and are destroyed here; the dialogs
        // in the test are local and go at the end of their blocks.
        KX2terminal_destroy();
        KX2monitor_i2t_destroy();
        KX2allarmi_destroy();
        page_destroy(&KX2node_data_var, 0);
        KX2com_queue_clear();
    }
};
}  // namespace

TEST_F(Screens, EveryWindowInEveryLanguage)
{
    const char* close[3] = {"Chiudi", "Close", "Fermer"};
    for (int lang = 0; lang < 3; ++lang) {
        // Set before any window of this round is built or given its texts, since the captions are
        // taken from it.
        SetDat.language = std::uint8_t(lang);
        {
            TForm_AboutBox about(nullptr);
            about.show();
            save(&about, "about", lang);
        }
        {
            TForm_Password pw(nullptr);
            pw.show();
            save(&pw, "password", lang);
        }
        {
            TKX2Form_e2p_chks d(nullptr);
            d.show();
            EXPECT_EQ(d.BitBtn_close->text(), close[lang]);
            pump_until([] { return false; }, 50);
            save(&d, "e2p_chks", lang);
        }
        {
            TKX2Form_e2p_offset_er d(nullptr);
            d.show();
            EXPECT_EQ(d.BitBtn_close->text(), close[lang]);
            // Called by hand so that the state line is up to date in the picture.
            d.Timer_comTimer();
            save(&d, "e2p_offset", lang);
        }
        // The length counts the carriage return and the newline: 18 + 2. The text is added in each
        // round, so the terminal holds one more line per language.
        KX2com_text_ring_append("KX2 console> ready\r\n", 20);
        KX2terminal_show();
        KX2terminal_poll();
        save(KX2Form_terminal, "terminal", lang);
        KX2monitor_i2t_show();
        // After the first round this window already exists with the captions of the previous
        // language, so its texts are set again.
        KX2Form_monitor_I2t->set_texts();
        KX2Form_monitor_I2t->Timer_check_i2tTimer();
        EXPECT_EQ(KX2Form_monitor_I2t->BitBtn_close->text(), close[lang]);
        save(KX2Form_monitor_I2t, "monitor_i2t", lang);
        KX2allarmi_show();
        KX2Form_allarmi->set_texts();
        // The alarm word is the same in every round. Overwriting the kept status copy makes it
        // differ, so the refresh builds the list again in the new language.
        std::memset(Qx.kx2.app.stat_copy, 0xFF, sizeof Qx.kx2.app.stat_copy);
        KX2Form_allarmi->refresh_list();
        KX2allarmi_set_alarm_panel(lang == 0 ? "ALLARME" : "ALARM", 0x0000FF);
        EXPECT_EQ(KX2Form_allarmi->BitBtn_close->text(), close[lang]);
        save(KX2Form_allarmi, "system_state", lang);
        auto page = std::make_unique<QWidget>();
        page->resize(700, 360);
        page->show();
        page_create(&KX2node_data_var, 0, page.get());
        page_set_edit_state(&KX2node_data_var, 1);
        // The octal escapes are the UTF-8 bytes of the accented letters, hence the fromUtf8 in the
        // comparison.
        const char* generic[3] = {"Dati generici", "Generic data", "Donn\303\251es g\303\251n\303\251riques"};
        EXPECT_EQ(KX2datavar_frame(0)->GroupBox_dati_generici->title(), QString::fromUtf8(generic[lang]));
        save(page.get(), "generic_data", lang);
        // Destroyed while its parent widget still exists, which goes at the end of the round; the
        // next round then creates the page afresh in its own language.
        page_destroy(&KX2node_data_var, 0);
    }
}
