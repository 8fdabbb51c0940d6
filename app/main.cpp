// The window program: brings up the toolkit and resources, keeps to one instance, initialises the
// image library, reads the product identity, asks for updates and runs the main window. Files and
// folders named on the command line are added to the window, or handed to the running one.
#include "single_instance.h"
#include "startup.h"

#include "core/app_folders.h"
#include "core/huge_pages.h"
#include "core/settings.h"
#include "ui/display_language.h"
#include "ui/main_dlg.h"
#include "ui/skin_style.h"
#include "ui/user_prompts.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

/// Brings `window` to the front and out of minimised, keeping it maximised when it was.
bool raiseWindow(CMainDlg& window)
{
    const bool wasMaximized = window.isMaximized();
    window.showMinimized();
    if (wasMaximized) {
        window.showMaximized();
    } else {
        window.showNormal();
    }
    window.raise();
    window.activateWindow();
    return window.isVisible() && !window.isMinimized();
}

/// The paths given on the command line, made absolute against the folder the program was started
/// in: the running instance, and this one after it changes its working directory, resolve
/// relative names elsewhere.
QStringList commandLinePaths(const QStringList& arguments, const QDir& startFolder)
{
    QStringList paths;
    for (const QString& argument : arguments.mid(1)) {
        if (!argument.isEmpty()) {
            paths.append(QDir::cleanPath(startFolder.absoluteFilePath(argument)));
        }
    }
    return paths;
}

/// Adds `paths` once the event loop runs, so that a question the adding asks comes up over the
/// shown window and a waiting second start has had its answer.
void addLater(CMainDlg& window, const QStringList& paths)
{
    if (!paths.isEmpty()) {
        QTimer::singleShot(0, &window, [&window, paths] { window.addPaths(paths); });
    }
}

} // namespace

int main(int argc, char** argv)
{
    restartWithHugePageMemory(argv);
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY") && !isSet("QT_QPA_PLATFORM")) {
        std::fputs("BrvPicCompressor: no display found (set DISPLAY, WAYLAND_DISPLAY or "
                   "QT_QPA_PLATFORM)\n",
                   stderr);
        return EXIT_FAILURE;
    }

    const QDir startFolder = QDir::current();
    InitSettings();
    SetWorkingDirToAppFolder();

    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("BrvPicCompressor"));
    app.setDesktopFileName(QStringLiteral(BRV_APP_ID));
    installUiStyle(app);
    const UiTranslations translations(speaksChinese(savedLanguageChoice(), QLocale::system()));

    SingleInstance instance(QStringLiteral("BrvPicCompressor.exe"));
    // QApplication has taken its own options (-platform, -style, ...) out of the arguments.
    const QStringList paths = commandLinePaths(QApplication::arguments(), startFolder);
    if (!instance.claim(paths)) {
        return EXIT_SUCCESS;
    }
    // Held until the window has gone, so no later start removes the previews it still shows.
    const ScratchFoldersLease scratch;

    DialogPrompts prompts;
    if (!prepareStartup(prompts)) {
        return EXIT_SUCCESS;
    }

    CMainDlg window;
    window.OnInit();
    window.show();
    addLater(window, paths);
    instance.setHandover([&window](const QStringList& handed) {
        addLater(window, handed);
        return raiseWindow(window);
    });
    return app.exec();
}
