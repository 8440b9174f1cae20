#pragma once
// Small shared steps of the client screens' handlers: toasts, the loader, screen loads and the
// hooks of features built later. Each does nothing (but log) when the object it needs is absent.
#include <functional>
#include <string>
#include <string_view>

#include "app/ApplicationDialogManager.h"
#include "app/ApplicationManager.h"
#include "platform/screens/ScreenManager.h"
#include "platform/time/Log.h"
#include "platform/ui/Event.h"

namespace ludo::screen_actions {

inline ApplicationDialogManager* Dialogs() { return ApplicationDialogManager::Instance; }

inline void Toast(const std::string& message) {
    if (ApplicationManager::Instance) ApplicationManager::Instance->ShowToast(message, true);
    else LogLine("toast: " + message);
}

inline void ShowLoader(std::string_view message) {
    if (auto* d = Dialogs()) d->ShowLoader(message);
}

inline void HideLoader() {
    if (auto* d = Dialogs()) d->HideLoader();
}

inline void LoadScreen(std::string_view name) {
    auto* screens = ScreenManager::CurrentOrNull();
    if (!screens) return;
    if (auto loaded = screens->LoadScreen(name); !loaded) LogLine("screens: " + loaded.error());
}

// Adds `fn` to `event` and answers the call that removes it again (kept by a dialog while it is
// shown; the event must outlive the call).
template <class Event, class Fn>
std::function<void()> ListenWhileShown(Event& event, Fn fn) {
    const ListenerId id = event.AddListener(std::move(fn));
    return [&event, id] { event.RemoveListener(id); };
}

// Runs a hook of a feature built later; without one, says so in the log.
inline void RunHook(const std::function<void()>& hook, std::string_view what) {
    if (hook) hook();
    else LogLine("screens: " + std::string(what) + " is not available in this build");
}

}  // namespace ludo::screen_actions
