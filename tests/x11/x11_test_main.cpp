#include "test_support.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The X11 layers against a real, virtual X server and real outside clients.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QTemporaryDir scratch;
    TestSupport::useScratchHome(scratch.path());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
