#include "startup.h"

#include "core/app_info.h"
#include "core/settings.h"
#include "engine/image_ops.h"
#include "online/update_check.h"
#include "ui/update_prompts.h"
#include "ui/user_prompts.h"

bool prepareStartup(UserPrompts& prompts)
{
    initImageLibrary();
    LoadProductIdentity();
    // Synchronous on purpose: no window exists yet that could stop responding meanwhile.
    CheckForUpdate();

    if (AppInfo().updateAvailable == 0) {
        return true;
    }
    const TipTexts offer = startupUpdateTexts(QString::fromStdString(AppInfo().updateNotes));
    if (prompts.tip(nullptr, offer) != TipOk) {
        return true;
    }
    if (LaunchUpdater()) {
        return false;
    }
    // Without its updater the program is still usable: say so and open the main window.
    prompts.tip(nullptr, updaterFailedTexts());
    return true;
}
