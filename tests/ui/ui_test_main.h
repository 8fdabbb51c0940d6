#pragma once

// Entry point of a UI test: the real windows on Qt's offscreen platform, with a profile of
// their own (home, data, config and runtime folders in a temporary folder) so nothing touches
// the user's files.

#include "skin_style.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

/// Points HOME and the XDG folders into a temporary folder for the test's lifetime.
class IsolatedProfile
{
public:
    IsolatedProfile()
    {
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
            const QString path = m_root.filePath(QString::fromLatin1(name).toLower());
            QDir().mkpath(path);
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
            qputenv(name, QFile::encodeName(path));
        }
        qputenv("HOME", QFile::encodeName(m_root.path()));
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QString home() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
};

#define BRV_UI_TEST_MAIN(TestClass)                                                                \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        IsolatedProfile profile;                                                                   \
        QApplication app(argc, argv);                                                              \
        installUiStyle(app);                                                                       \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
