// Feeds arbitrary bytes to the reader of the settings file's envelope: it may refuse them, but
// never crash or hang, however deeply they nest.
#include <cstdint>
#include <string_view>

#include "store/envelope.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    (void)quorvel_lib::store::read_envelope(std::string_view(reinterpret_cast<char const*>(data), size));
    return 0;
}
