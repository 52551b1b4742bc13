#include "test_support.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Widgets paint offscreen, and every standard folder points into a scratch folder so
    // that no test touches the real home folder.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    TestSupport::useScratchHome(scratch.path());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
