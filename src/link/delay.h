#pragma once

namespace tavenra::link {

// Waits ms milliseconds while the event loop goes on: received blocks, timers and clicks are
// handled during the wait, so callers must expect state to change under them.
void Delay(int ms);

// Blocks the thread for ms milliseconds; nothing is handled meanwhile.
void plainPause(int ms);

}  // namespace tavenra::link
