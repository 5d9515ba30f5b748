// Qt's own texts follow the program's language.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include "platform/Qtlang.h"
#include "testutil.h"

namespace {
// What a user reads on a standard button of a message box opened now.
QString button_text(QMessageBox::StandardButton which)
{
    QMessageBox box(QMessageBox::Warning, "t", "m", QMessageBox::Yes | QMessageBox::Cancel);
    return box.button(which)->text();
}

qsizetype translators() { return qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly).size(); }

struct QtLanguage : ::testing::Test {
    void TearDown() override
    {
        ui_set_qt_catalogue_folder({});
        ui_set_qt_language(1);
    }
};
}  // namespace

TEST_F(QtLanguage, StandardButtonsInEachLanguageAndBackToEnglish)
{
    struct Case {
        unsigned language;
        const char* cancel;
        const char* yes;
    };
    const Case cases[] = {{2, "Annuler", "&Oui"}, {0, "Annulla", "&S\u00ec"}, {1, "Cancel", "&Yes"}};
    for (int round = 0; round < 20; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.language);
            const QString file = ui_qt_catalogue(c.language);
            ASSERT_TRUE(c.language == 1 || QFile::exists(file))
                << file.toStdString()
                << " is missing: Qt's translations are not installed (package qt6-translations-l10n, "
                   "installed by scripts/deps.sh)";
            ASSERT_TRUE(ui_set_qt_language(c.language));
            EXPECT_EQ(button_text(QMessageBox::Cancel), QString::fromUtf8(c.cancel));
            EXPECT_EQ(button_text(QMessageBox::Yes), QString::fromUtf8(c.yes));
            // One translator at most, however often the language changes.
            EXPECT_EQ(translators(), c.language == 1 ? 0 : 1);
        }
    }
}

// Without the catalogues the program goes on with Qt's English texts, also after
// another language was in use.
TEST_F(QtLanguage, MissingCatalogueLeavesEnglish)
{
    ASSERT_TRUE(ui_set_qt_language(2)) << "Qt's translations are not installed (package qt6-translations-l10n)";
    ScratchDir empty;
    ui_set_qt_catalogue_folder(QString::fromStdString(empty.path()));
    for (unsigned language : {0u, 2u}) {
        EXPECT_FALSE(ui_set_qt_language(language));
        EXPECT_EQ(button_text(QMessageBox::Cancel), "Cancel");
        EXPECT_EQ(translators(), 0);
    }
}
