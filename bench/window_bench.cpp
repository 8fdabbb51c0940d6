/*
 * Runs one measurement inside the real main window with nobody at the screen. The environment is
 * pointed at a temporary profile first, then the application and the window are built, with
 * prompts that answer by themselves. The measurement is started before the event loop and printed
 * after it; the loop ends when the measurement quits it or the timer does, and done() then tells
 * the two apart.
 */
#include "window_bench.h"

#include "core/app_folders.h"
#include "engine/image_ops.h"
#include "ui/main_dlg.h"
#include "ui/skin_style.h"
#include "ui/user_prompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// Answers the window's questions without a person: the folder chooser returns the folder to add.
class FolderPrompts final : public UserPrompts
{
public:
    explicit FolderPrompts(QString folder) : m_folder(std::move(folder)) {}

    // Written to standard error so that standard output holds only the figures.
    int tip(QWidget*, const TipTexts& texts) override
    {
        std::fprintf(stderr, "prompt: %s %s\n", qPrintable(texts.message), qPrintable(texts.note1));
        return TipOk;
    }
    QString chooseFolder(QWidget*, const QString&, const QString&) override { return m_folder; }
    QStringList chooseFiles(QWidget*, const QString&, const QString&) override { return {}; }
    int settings(QWidget*, OutputOptions&) override { return TipClosed; }
    int customerService(QWidget*) override { return TipClosed; }
    void openUrl(const QUrl&) override {}

private:
    QString m_folder;
};

// The run gets a profile of its own, so its scratch files go away with it.
void isolateProfile(const QTemporaryDir& root)
{
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = root.filePath(QString::fromLatin1(name).toLower());
        QDir().mkpath(path);
        // Owner-only access, which the XDG rules demand of the runtime folder.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
        qputenv(name, QFile::encodeName(path));
    }
    qputenv("HOME", QFile::encodeName(root.path()));
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

int runInMainWindow(int argc, char** argv, const QString& folder, int timeoutSeconds,
                    const std::function<std::unique_ptr<WindowBenchRun>(CMainDlg&)>& makeRun,
                    const char* timeoutMessage)
{
    // Declared before the window, so it is destroyed after it and the folder outlives everything
    // that uses it.
    QTemporaryDir profile;
    // Must come before QApplication, which reads the platform name when it is built.
    isolateProfile(profile);
    QApplication app(argc, argv);
    installUiStyle(app);
    initImageLibrary();
    EnsureAppFolders();

    CMainDlg window(std::make_unique<FolderPrompts>(folder));
    window.OnInit();
    window.resize(1020, 670);
    window.show();
    // Declared after the window, so a run that holds a reference to it is destroyed first.
    const std::unique_ptr<WindowBenchRun> run = makeRun(window);
    run->start();
    QTimer::singleShot(timeoutSeconds * 1000, [] { QApplication::quit(); });
    QApplication::exec();
    // Also reached on a timeout, so print() has to cope with figures that were never taken.
    run->print();
    if (run->done())
        return EXIT_SUCCESS;
    std::fprintf(stderr, "%s (%d s)\n", timeoutMessage, timeoutSeconds);
    return EXIT_FAILURE;
}
