// Test entry shared by every test program: one QApplication, offscreen, and the
// guard that fails a test on any message box or dictionary error it did not declare.
#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>

#include "testutil.h"

namespace {
// Before each test: the global records as at program start, the guard again (a test
// may have replaced a handler) and an empty record of the boxes shown.
class MessageGuard : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        test_reset_globals();
        test_install_message_guard();
        ui_messages().clear();
    }
    // A failing run in shuffled order names its seed last too, where a shortened log
    // still shows it.
    void OnTestIterationEnd(const ::testing::UnitTest& unit, int) override
    {
        if (unit.Failed() && ::testing::GTEST_FLAG(shuffle))
            std::printf("Failed in shuffled order: repeat with --gtest_shuffle --gtest_random_seed=%d\n",
                        unit.random_seed());
    }
};
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    test_install_message_guard();
    ::testing::UnitTest::GetInstance()->listeners().Append(new MessageGuard);
    return RUN_ALL_TESTS();
}
