/*
 * Holds the process's one HostWindow, whose pointers start out null.
 */
#include "shell/host_window.hpp"

namespace quorvel_lib::shell {

HostWindow& host_window()
{
    static HostWindow host;
    return host;
}

} // namespace quorvel_lib::shell
