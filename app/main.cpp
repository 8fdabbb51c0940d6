// The window program: brings up the toolkit and resources, keeps to one instance, initialises the
// image library, reads the product identity, asks for updates and runs the main window.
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
#include <QScreen>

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

void centreOnScreen(QWidget& window)
{
    if (const QScreen* screen = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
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

    InitSettings();
    SetWorkingDirToAppFolder();

    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("BrvPicCompressor"));
    installUiStyle(app);
    const UiTranslations translations(speaksChinese(savedLanguageChoice(), QLocale::system()));

    SingleInstance instance(QStringLiteral("BrvPicCompressor.exe"));
    if (!instance.claim()) {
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
    centreOnScreen(window);
    window.show();
    instance.setActivationHandler([&window] { return raiseWindow(window); });
    return app.exec();
}
