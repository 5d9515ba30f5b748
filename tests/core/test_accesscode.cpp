/*
 * Takes access codes from their hashed store up to the rights they open. The Codes tests point the
 * settings path at a scratch folder, where the first check creates the code file; some then
 * replace a code or rewrite a line and check again. Later tests type codes into the modal password
 * dialog and read the resulting bits in the global Qx.cm.access, the callbacks of the window
 * family chosen by SetDat.family, or the rights of the start switch. The about box test follows
 * the web link through a replaced URL opener.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include "core/AboutBox.h"
#include "core/Accesscode.h"
#include "core/Familywin.h"
#include "core/Globvar.h"
#include "core/Maker.h"
#include "core/Password.h"
#include "testutil.h"

namespace {
// The access-code file beside the settings file of a scratch working folder.
struct Codes : ::testing::Test {
    ScratchDir dir;
    // Initialised when the fixture is constructed, before SetUp lowers the global, so it holds the
    // value TearDown must put back.
    unsigned iterations = accesscode_iterations;
    void SetUp() override
    {
        // Has to come before any accesscode call, because the code file is looked for beside this
        // path.
        Qx.cm.settings_path = dir.file("set_dat.dat");
        accesscode_iterations = 1000;  // codes set by a test derive quickly
    }
    void TearDown() override
    {
        // The iteration count and the family table are globals that outlive the fixture; callbacks
        // left in the table would still be called by a later test's dialog.
        accesscode_iterations = iterations;
        for (auto& f : password_family)
            f = {};
    }
    QString file_text() const
    {
        // A file that cannot be opened reads as empty text.
        QFile f(QString::fromStdString(accesscode_path()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};
}  // namespace

TEST_F(Codes, FactoryCodesOpenTheirLevelOnlyAsTheWholeText)
{
    // The refused texts differ from a real code by a blank, by case, by a missing last character
    // or by being doubled, so trimming, case folding or a prefix match would each fail a row.
    const struct {
        const char* text;
        AccessLevel level;
    } cases[] = {
        {"TRW2946", ACCESS_LEVEL_SERVICE}, {"MPLUR8274", ACCESS_LEVEL_FLASH}, {"6729", ACCESS_LEVEL_REMOTE},
        {"TRW2946 ", ACCESS_LEVEL_NONE},   {" 6729", ACCESS_LEVEL_NONE},      {"trw2946", ACCESS_LEVEL_NONE},
        {"TRW294", ACCESS_LEVEL_NONE},     {"", ACCESS_LEVEL_NONE},           {"67296729", ACCESS_LEVEL_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(accesscode_check(QString::fromLatin1(c.text)), c.level) << '"' << c.text << '"';
    EXPECT_TRUE(accesscode_is(ACCESS_LEVEL_SERVICE, "TRW2946"));
    EXPECT_FALSE(accesscode_is(ACCESS_LEVEL_FLASH, "TRW2946"));
}

TEST_F(Codes, FileIsCreatedBesideTheSettingsWithHashesOnly)
{
    EXPECT_EQ(accesscode_path(), dir.file("access.dat"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(accesscode_path())));
    // Even a wrong text creates the file; asking for its path alone does not.
    accesscode_check("x");
    const QString text = file_text();
    // MultilineOption lets ^ and $ match at each line, so the count is the number of well-formed
    // lines, one per level. The 64 hex digits are the 32 bytes of a SHA-256 result.
    EXPECT_EQ(text.count(QRegularExpression("^(service|flash|remote) pbkdf2-sha256 \\d+ [0-9a-f]+ [0-9a-f]{64}$",
                                            QRegularExpression::MultilineOption)),
              3);
    for (const char* code : {"TRW2946", "MPLUR8274", "6729"})
        EXPECT_FALSE(text.contains(code)) << code;
}

TEST_F(Codes, ChangedCodeIsHonouredAndTheOldOneRefused)
{
    ASSERT_TRUE(accesscode_set(ACCESS_LEVEL_SERVICE, "Site-2024"));
    EXPECT_EQ(accesscode_check("Site-2024"), ACCESS_LEVEL_SERVICE);
    EXPECT_EQ(accesscode_check("TRW2946"), ACCESS_LEVEL_NONE);
    EXPECT_EQ(accesscode_check("6729"), ACCESS_LEVEL_REMOTE);  // the others stay
    EXPECT_FALSE(file_text().contains("Site-2024"));
}

TEST_F(Codes, LineWrittenByHandWithTheStandardDerivation)
{
    // openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt pass:abc -kdfopt hexsalt:00112233 -kdfopt iter:1000 PBKDF2
    accesscode_check("x");  // creates the file
    QString text = file_text();
    QStringList lines = text.split('\n');
    // Only the remote line is exchanged. Its hash was derived with the salt 00112233, so the check
    // succeeds only if it takes the salt from the line itself.
    for (QString& l : lines)
        if (l.startsWith("remote "))
            l = "remote pbkdf2-sha256 1000 00112233 "
                "8b8703285b5cb6b55834ccfe885a40af11675026a919339470c9108a0b357040";
    QFile f(QString::fromStdString(accesscode_path()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(lines.join('\n').toUtf8());
    f.close();
    EXPECT_EQ(accesscode_check("abc"), ACCESS_LEVEL_REMOTE);
    EXPECT_EQ(accesscode_check("6729"), ACCESS_LEVEL_NONE);
    EXPECT_EQ(accesscode_check("MPLUR8274"), ACCESS_LEVEL_FLASH);
}

TEST_F(Codes, DamagedLineOpensNothingAndTheFileIsNotReplaced)
{
    accesscode_check("x");
    QString text = file_text();
    // The extra word shifts the fields, putting "zz" where the iteration count belongs. The
    // factory code must not step in for the unreadable line, and the other levels keep working.
    text.replace("service pbkdf2-sha256", "service pbkdf2-sha256 zz");
    QFile f(QString::fromStdString(accesscode_path()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
    f.close();
    EXPECT_EQ(accesscode_check("TRW2946"), ACCESS_LEVEL_NONE);
    EXPECT_EQ(accesscode_check("MPLUR8274"), ACCESS_LEVEL_FLASH);
    EXPECT_EQ(file_text(), text);
}

namespace {
// At namespace scope, so that lambdas without captures can count in them.
int flash_calls = 0, reserved_calls = 0, service_calls = 0;

// Runs the password dialog: types the text, presses OK, then (if still open) Cancel.
bool enter(const QString& text)
{
    auto* d = new TForm_Password(nullptr);
    bool stayed_open = false;
    // Queued before exec(), which blocks: the zero timer fires once the dialog's own event loop
    // runs. The captured locals are still alive then, as exec() has not returned.
    QTimer::singleShot(0, d, [&] {
        d->Password->setText(text);
        d->BitBtn1->click();
        // An accepted code closes the dialog within the click, a refused one leaves it open with
        // the field emptied. Without the Cancel below, exec() would then never return.
        stayed_open = d->isVisible();
        if (stayed_open) {
            EXPECT_TRUE(d->Password->text().isEmpty());
            d->BitBtn2->click();
        }
    });
    const bool ok = d->exec() == QDialog::Accepted;
    delete d;
    EXPECT_EQ(ok, !stayed_open);
    return ok;
}
}  // namespace

TEST_F(Codes, PasswordDialogSetsTheBitOfEachCodeAndTellsTheWindow)
{
    SetDat.family = 1;
    SetDat.language = 1;
    flash_calls = reserved_calls = service_calls = 0;
    // Slot 1 matches the family set above; slot 0 fails the test if the dialog tells the wrong
    // window.
    password_family[1] = {[] { ++flash_calls; }, [] { ++reserved_calls; }, [] { ++service_calls; }};
    password_family[0] = {[] { ADD_FAILURE() << "KX1 window told"; }, nullptr, nullptr};
    ExpectMessages ok({"Correct Password !"}, UI_ID_OK, ExpectMessages::Required);
    {
        // The inner scope takes the refusal message for itself, so the outer list ends with just
        // the four confirmations counted at the end.
        ExpectMessages wrong({"Incorrect Password !"}, UI_ID_OK, ExpectMessages::Required);
        EXPECT_FALSE(enter("TRW2946 "));
        EXPECT_EQ(Qx.cm.access, 0);
    }
    EXPECT_TRUE(enter("6729"));
    EXPECT_EQ(Qx.cm.access, ACCESS_REMOTE);
    EXPECT_TRUE(enter("MPLUR8274"));
    EXPECT_EQ(Qx.cm.access, ACCESS_REMOTE | ACCESS_FLASH);
    EXPECT_EQ(flash_calls, 1);
    EXPECT_TRUE(enter("TRW2946"));
    // The message appears a second time, but the bit is already set, so both counters stay at 1.
    EXPECT_TRUE(enter("TRW2946"));  // again: confirmed, nothing added
    EXPECT_EQ(Qx.cm.access, ACCESS_REMOTE | ACCESS_FLASH | ACCESS_RESERVED);
    EXPECT_EQ(reserved_calls, 1);
    EXPECT_EQ(service_calls, 1);
    EXPECT_EQ(ok.seen().size(), 4u);
}

TEST_F(Codes, PasswordCancelChangesNothing)
{
    SetDat.family = 0;
    auto* d = new TForm_Password(nullptr);
    QTimer::singleShot(0, d, [d] {
        // A valid code is typed on purpose: only the Cancel keeps it from counting.
        d->Password->setText("TRW2946");
        d->BitBtn2->click();
    });
    EXPECT_EQ(d->exec(), QDialog::Rejected);
    delete d;
    EXPECT_EQ(Qx.cm.access, 0);
}

namespace {
QUrl opened;
}

TEST(AboutBox, ShowsReleaseAddressAndOpensTheConfiguredSite)
{
    opened = QUrl();
    // Records the URL instead of starting a browser; passing nullptr further down takes the hook
    // out again.
    maker_set_url_opener([](const QUrl& u) { opened = u; });
    TForm_AboutBox box(nullptr);
    box.show();
    EXPECT_EQ(box.Panel_ver->text(), "Software Release Version: 4.11");
    EXPECT_EQ(box.Label_sito_internet->text(), maker_web_label());
    EXPECT_FALSE(box.Memo_indirizzo_ditta->toPlainText().isEmpty());
    box.Label_sito_internet->setText("evil.example/x");  // the label's text is not what opens
    box.Label_sito_internetClick();
    maker_set_url_opener(nullptr);
    EXPECT_EQ(opened, QUrl("https://" + maker_web_label()));
}

// The service switch opens its access rights only with the service code of the store,
// asked in the code dialog when the program starts.
TEST_F(Codes, ServiceSwitchRightsNeedTheServiceCode)
{
    SetDat.language = 1;
    // With the service code replaced, the factory one in the third row has to be refused.
    ASSERT_TRUE(accesscode_set(ACCESS_LEVEL_SERVICE, "site-service"));
    const struct {
        const char* line;
        const char* code;
        std::uint16_t access;
    } cases[] = {
        {"-Y", "site-service", 7},
        {"-J", "site-service", 7},
        {"-Y", "TRW2946", 0},
        {"-Y", "MPLUR8274", 0},
        {"-Y", "", 0},
        {"-Y x", "site-service", 0},
        {"", "site-service", 0},
    };
    ExpectMessages boxes({"Correct Password !", "Incorrect Password !"});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " / " + c.code);
        Qx.cm.command_line = c.line;
        const bool switched = familywin_service_switch();
        bool stayed_open = false;
        // Without a recognised switch no dialog opens, and a queued timer would fire in some later
        // event loop, after stayed_open is gone.
        if (switched)
            QTimer::singleShot(0, [&] {
                // The dialog is created inside password_ask_service_switch, so it can be reached
                // only as the active modal widget.
                auto* d = qobject_cast<TForm_Password*>(QApplication::activeModalWidget());
                ASSERT_NE(d, nullptr);
                d->Password->setText(QString::fromLatin1(c.code));
                d->BitBtn1->click();
                stayed_open = d->isVisible();
                if (stayed_open)
                    d->BitBtn2->click();
            });
        EXPECT_EQ(password_ask_service_switch(nullptr), c.access != 0);
        // Read after the dialog has closed, since the switch alone gives no rights: "-Y" with a
        // refused code still yields 0.
        EXPECT_EQ(familywin_switch_access(), c.access);
        EXPECT_EQ(stayed_open, switched && c.access == 0);
    }
}
