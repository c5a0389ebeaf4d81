/*
 * While a StopSignals lives, SIGINT, SIGTERM and, where defined, SIGHUP run AskToStop, which only
 * sets the shared g_stop flag that Flag() exposes; each earlier handler is saved in g_previous at
 * its signal's index.
 */
#include "tools/q9dos/stop_signals.h"

#include <csignal>

namespace q9dos {

namespace {

std::atomic<bool> g_stop{false};

extern "C" void AskToStop(int) { g_stop.store(true); }

constexpr int kStopSignals[] = {
    SIGINT,
    SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
};

using Handler = void (*)(int);
Handler g_previous[sizeof kStopSignals / sizeof kStopSignals[0]];

}  // namespace

void IgnoreFileSizeSignal() {
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

StopSignals::StopSignals() {
  g_stop.store(false);
  for (size_t i = 0; i < sizeof kStopSignals / sizeof kStopSignals[0]; ++i)
    g_previous[i] = std::signal(kStopSignals[i], AskToStop);
}

// A handler that failed to install was saved as SIG_ERR, which is not a handler, so SIG_DFL is
// restored instead.
StopSignals::~StopSignals() {
  for (size_t i = 0; i < sizeof kStopSignals / sizeof kStopSignals[0]; ++i)
    std::signal(kStopSignals[i], g_previous[i] == SIG_ERR ? SIG_DFL : g_previous[i]);
}

const std::atomic<bool>* StopSignals::Flag() const { return &g_stop; }

}  // namespace q9dos
