#include "shell/main_thread.hpp"

#include <glib.h>

namespace quorvel_lib::shell {

void post_to_main(std::function<void()> work)
{
    auto* boxed = new std::function<void()>(std::move(work));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

} // namespace quorvel_lib::shell
