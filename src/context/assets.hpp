#pragma once
// The page's files, compiled into the executable as brotli streams keyed by URL path. The
// table is a perfect hash made at build time: a lookup costs one hash and one comparison.
// Files are decompressed anew on every request; nothing decompressed is kept.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel_lib::context {

struct AssetSlot {
    std::string_view key;            // empty for an unused slot
    unsigned char const* data;
    std::size_t size;
};

struct Asset {
    std::string key;                 // the file that answered
    std::string bytes;
    std::string_view mime_type;
};

// FNV-1a over the key, started from the seed: the generator picks the seed that places every
// key in a slot of its own.
constexpr std::uint64_t asset_slot_hash(std::string_view key, std::uint64_t seed)
{
    std::uint64_t h = 0xcbf29ce484222325ull ^ (seed * 0x9e3779b97f4a7c15ull);
    for (unsigned char c : key) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    // FNV's low bits depend only on the low bits of its input: mix before taking a remainder.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

class EmbeddedAssetSet {
public:
    // slots.size() > 0; each key sits at asset_slot_hash(key, seed) % slots.size().
    EmbeddedAssetSet(std::span<AssetSlot const> slots, std::uint64_t seed);

    // The stored (compressed) bytes of exactly this key, or none.
    std::optional<std::span<unsigned char const>> stored(std::string_view key) const;
    // Answers a request path: exact file, then ".html", then "/index.html", then the entry
    // page. None only when even the entry page cannot be produced.
    std::optional<Asset> lookup(std::string_view path) const;

    std::vector<std::string_view> keys() const;

private:
    std::span<AssetSlot const> slots_;
    std::uint64_t seed_;
};

// Finds a seed and a slot order for the keys; the generator writes the result as a table.
struct SlotPlan {
    std::uint64_t seed;
    std::vector<int> slot_of_key;    // per key, its slot index
    std::size_t slot_count;
};
SlotPlan plan_slots(std::vector<std::string> const& keys);

std::optional<std::string> brotli_decompress(std::span<unsigned char const> stored);
std::string_view mime_type_for(std::string_view key);

// The set compiled into this executable (generated from the page build).
EmbeddedAssetSet const& embedded_assets();

} // namespace quorvel_lib::context
