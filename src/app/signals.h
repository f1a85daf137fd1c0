#pragma once

#include <functional>

namespace tavenra::app {

// SIGTERM, SIGINT and SIGHUP call onSignal on the event loop (never inside the signal handler),
// so the console shuts down the same way as when its window is closed.
void installQuitSignals(std::function<void()> onSignal);

}  // namespace tavenra::app
