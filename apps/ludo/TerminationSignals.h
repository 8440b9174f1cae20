#pragma once
// TerminationSignals: SIGTERM and SIGINT end the client as closing the window does (the app's quit
// runs, preferences are saved) instead of killing it mid-frame; the process then exits with
// 128 + the signal's number, as a shell reports a process ended by that signal.
//
// Block() must run in main before any thread starts (SDL's, the hub's, curl's): every thread
// inherits the blocked mask, and one watcher thread takes the signals with sigwait. The watcher
// only posts to the main inbox; the quit itself runs on the main thread.
#include <functional>

namespace ludo::client {

class TerminationSignals {
public:
    // Blocks SIGTERM and SIGINT for this thread and every thread started after it.
    static void Block();
    // Starts the watcher: on a signal, `onSignal` runs on the main thread (posted to the inbox).
    static void Watch(std::function<void()> onSignal);
    // The signal received, 0 when none.
    static int Received();
};

}  // namespace ludo::client
