#pragma once

#include "main_dlg.h"
#include "scripted_prompts.h"

#include <memory>

/// The real main window at its default size, shown, with scripted prompts; `prompts` is set to
/// them, owned by the window.
inline std::unique_ptr<CMainDlg> openScriptedWindow(ScriptedPrompts*& prompts)
{
    auto owned = std::make_unique<ScriptedPrompts>();
    prompts = owned.get();
    auto window = std::make_unique<CMainDlg>(std::move(owned));
    window->OnInit();
    window->resize(1020, 670);
    window->show();
    return window;
}
