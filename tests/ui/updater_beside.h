#pragma once

// The updater "AutoUpdate.exe" beside the running test executable, where the program looks for
// it, put into the state a test needs. Only that test executable uses the file.

#include <QCoreApplication>
#include <QFile>

enum class UpdaterBeside
{
    Recorder,      ///< the stand-in that records what it was given to $BRV_UPDATER_RECORD
    Missing,       ///< no file at all
    NotExecutable, ///< the stand-in without permission to run
};

/// True when the updater beside the test executable is now in `state`.
inline bool placeUpdater(UpdaterBeside state)
{
    const QString path = QCoreApplication::applicationDirPath() + "/AutoUpdate.exe";
    QFile::remove(path);
    if (state == UpdaterBeside::Missing) {
        return !QFile::exists(path);
    }
    if (!QFile::copy(QStringLiteral(BRV_UPDATER_STAND_IN), path)) {
        return false;
    }
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QFileDevice::Permissions runnable =
        QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    return QFile::setPermissions(path,
                                 state == UpdaterBeside::Recorder ? readable | runnable : readable);
}
