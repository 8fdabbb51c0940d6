#pragma once

#include "main_dlg.h"
#include "scripted_prompts.h"

#include <memory>

/// The real main window at its default size, shown, with scripted prompts (ScriptedPrompts or a
/// kind of them); `prompts` is set to them, owned by the window.
template <typename Prompts> std::unique_ptr<CMainDlg> openScriptedWindow(Prompts*& prompts)
{
    auto owned = std::make_unique<Prompts>();
    prompts = owned.get();
    auto window = std::make_unique<CMainDlg>(std::move(owned));
    window->OnInit();
    window->resize(1020, 670);
    window->show();
    return window;
}
