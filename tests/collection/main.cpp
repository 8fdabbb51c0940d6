#include "core/app_folders.h"
#include "engine/image_ops.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Never touch the real user profile: the data folder lives in a temporary folder.
    QTemporaryDir root;
    qputenv("XDG_DATA_HOME", (root.path() + "/data").toUtf8());
    qputenv("BRV_TEST_ROOT", root.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    initImageLibrary();
    EnsureAppFolders();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
