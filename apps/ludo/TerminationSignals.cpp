#include "apps/ludo/TerminationSignals.h"

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <thread>

#include "platform/time/Inbox.h"
#include "platform/time/Log.h"

namespace ludo::client {

namespace {

std::atomic<int> received{0};

sigset_t TerminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

void TerminationSignals::Block() {
    // A shell starts background jobs with SIGINT ignored; an ignored signal never reaches sigwait.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    const sigset_t set = TerminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void TerminationSignals::Watch(std::function<void()> onSignal) {
    // Detached: it lives as long as the process and touches nothing but the atomic and the inbox.
    std::thread([onSignal = std::move(onSignal)] {
        const sigset_t set = TerminationSet();
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0) return;
            // A second signal while the first quit runs changes nothing.
            int none = 0;
            if (!received.compare_exchange_strong(none, signal)) continue;
            Inbox::Main().Post([onSignal, signal] {
                LogLine(std::string("ludo: ") + (signal == SIGTERM ? "SIGTERM" : "SIGINT") + ": quitting");
                onSignal();
            });
        }
    }).detach();
}

int TerminationSignals::Received() { return received.load(); }

}  // namespace ludo::client
