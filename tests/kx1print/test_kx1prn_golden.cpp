// One text dump per print set of a small fixture image (the connected drive, first drive
// line, defaults with a few entries set), compared with the dumps kept beside the tests.
// KX1PRN_UPDATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include <QFile>

#include "Kx1prn_testutil.h"
#include "controls/MemoUpDwx.h"

extern const char* const kx1prn_golden_dir;  // where the build put it

TEST(Kx1PrnGolden, EachPrintSetOfTheFixture)
{
    kx1_fixture();
    img(0)[3] = 1;               // newest alarm entry at ring position 1
    img(0)[5] = 0x83;            // fault, overcurrent
    img(0)[4] = 0x0C;            // warning, undervoltage
    set32(0, 1540, 0x00001234);  // an emergency code no alarm has
    const std::string sep = QString(memoupdwx::decimal_separator()).toStdString();
    for (std::int16_t set : {0, 1, 2}) {
        build(0, set);
        std::string got = dump_list();
        // The decimal separator is the system's; the dumps hold a point.
        if (sep != ".")
            for (std::size_t p = 0; (p = got.find(sep, p)) != std::string::npos;)
                got.replace(p, sep.size(), ".");
        const QString path = QString::fromLocal8Bit(kx1prn_golden_dir) + QStringLiteral("/set%1.txt").arg(set);
        if (qEnvironmentVariableIsSet("KX1PRN_UPDATE_GOLDEN")) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(got.c_str());
            continue;
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(got, f.readAll().toStdString()) << "set " << set;
    }
}
