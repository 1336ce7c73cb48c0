/*
 * Answers page requests from a table of compressed files. A request path becomes an ordered list
 * of candidate keys; each is hashed to its one possible slot, and the first whose data
 * decompresses is returned with a type taken from its name. The planner produces the seed and slot
 * count that the table is laid out by, so it and the reader must use the same hash and the same
 * remainder.
 */
#include "context/assets.hpp"

#include <brotli/decode.h>

#include <array>
#include <memory>

namespace quorvel_lib::context {

// Only a view of the table is kept, so the table must outlive the set.
EmbeddedAssetSet::EmbeddedAssetSet(std::span<AssetSlot const> slots, std::uint64_t seed)
    : slots_(slots)
    , seed_(seed)
{
}

std::optional<std::span<unsigned char const>> EmbeddedAssetSet::stored(std::string_view key) const
{
    // Unused slots have an empty key, so an empty request key would match one of them. The check
    // on slots_ also keeps the remainder below from dividing by zero.
    if (slots_.empty() || key.empty())
        return std::nullopt;
    auto const& slot = slots_[asset_slot_hash(key, seed_) % slots_.size()];
    if (slot.key != key)
        return std::nullopt;
    return std::span<unsigned char const>(slot.data, slot.size);
}

std::optional<Asset> EmbeddedAssetSet::lookup(std::string_view path) const
{
    // "docs/" becomes "/docs" and tries "/docs", "/docs.html", "/docs/index.html" and
    // "/index.html" in turn; "/" becomes empty and goes straight to the entry page. The empty
    // fillers are turned down by stored().
    std::string base(path);
    if (!base.empty() && base.back() == '/')
        base.pop_back();
    if (!base.empty() && base.front() != '/')
        base.insert(base.begin(), '/');

    std::array<std::string, 4> candidates;
    if (base.empty()) {
        candidates = { "/index.html", "", "", "" };
    } else {
        candidates = { base, base + ".html", base + "/index.html", "/index.html" };
    }
    for (auto const& key : candidates) {
        auto data = stored(key);
        if (!data)
            continue;
        // A file whose stream does not decompress counts as missing.
        auto bytes = brotli_decompress(*data);
        if (!bytes)
            continue;
        // The type follows the key that answered, not the path asked for: an unknown "/x.png" that
        // falls back to the entry page is "text/html".
        return Asset { key, std::move(*bytes), mime_type_for(key) };
    }
    return std::nullopt;
}

std::vector<std::string_view> EmbeddedAssetSet::keys() const
{
    std::vector<std::string_view> out;
    for (auto const& slot : slots_)
        if (!slot.key.empty())
            out.push_back(slot.key);
    return out;
}

// Keys must be distinct: two equal keys share a slot under every seed, so no plan could be found.
SlotPlan plan_slots(std::vector<std::string> const& keys)
{
    // Twice as many slots as keys, more when no seed fits after a while (large pages).
    std::size_t count = keys.empty() ? 1 : keys.size() * 2;
    for (std::uint64_t seed = 0;; ++seed) {
        // Ten keys try 20 slots with seeds 0 to 19999, then 40 slots from seed 20000 on; the seed
        // is not restarted.
        if (seed > 0 && seed % 20000 == 0)
            count *= 2;
        std::vector<bool> used(count, false);
        std::vector<int> slots;
        bool clash = false;
        for (auto const& key : keys) {
            auto index = asset_slot_hash(key, seed) % count;
            if (used[index]) {
                clash = true;
                break;
            }
            used[index] = true;
            slots.push_back(static_cast<int>(index));
        }
        if (!clash)
            return { seed, std::move(slots), count };
    }
}

std::optional<std::string> brotli_decompress(std::span<unsigned char const> stored)
{
    using Decoder = std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)>;
    Decoder decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!decoder)
        return std::nullopt;

    std::string out;
    out.reserve(stored.size());
    std::array<std::uint8_t, 4096> chunk;
    std::size_t available_in = stored.size();
    std::uint8_t const* next_in = stored.data();
    for (;;) {
        // The output window starts afresh each round, while available_in and next_in carry the
        // decoder's place in the input across rounds.
        std::size_t available_out = chunk.size();
        std::uint8_t* next_out = chunk.data();
        auto result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        out.append(reinterpret_cast<char const*>(chunk.data()), chunk.size() - available_out);
        // Bytes left over after the end of the stream make the whole result a failure, not just
        // the surplus.
        if (result == BROTLI_DECODER_RESULT_SUCCESS)
            return available_in == 0 ? std::optional(std::move(out)) : std::nullopt;
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT)
            continue;
        // An error, or a stream that ends before its last block.
        return std::nullopt;
    }
}

std::string_view mime_type_for(std::string_view key)
{
    struct Kind {
        std::string_view suffix;
        std::string_view type;
    };
    static constexpr Kind kinds[] = {
        { ".html", "text/html" },
        { ".js", "text/javascript" },
        { ".mjs", "text/javascript" },
        { ".css", "text/css" },
        { ".svg", "image/svg+xml" },
        { ".png", "image/png" },
        { ".ico", "image/x-icon" },
        { ".json", "application/json" },
        { ".woff2", "font/woff2" },
        { ".txt", "text/plain" },
    };
    // Matching is case-sensitive, and a key that is nothing but a suffix gets the fallback type.
    for (auto const& k : kinds)
        if (key.size() > k.suffix.size() && key.ends_with(k.suffix))
            return k.type;
    return "application/octet-stream";
}

} // namespace quorvel_lib::context
