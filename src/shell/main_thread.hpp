#pragma once
// Work that must run on the thread of the GTK main loop (everything that touches WebKit).

#include <functional>

namespace quorvel_lib::shell {

// Queues the work behind what is already queued, so work posted from one thread runs in the
// order it was posted.
void post_to_main(std::function<void()> work);

} // namespace quorvel_lib::shell
