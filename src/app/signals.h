#pragma once

#include <functional>

namespace tavenra::app {

// SIGTERM and SIGINT call onSignal on the event loop (never inside the signal handler),
// so the console shuts down the same way as when its window is closed.
void installQuitSignals(std::function<void()> onSignal);

// True once the system has asked the console to stop: nobody is left to answer a message
// box, so messages go to the standard error stream instead.
bool quitRequested();

}  // namespace tavenra::app
