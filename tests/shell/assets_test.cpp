// The embedded page files: the lookup rules of a request path, brotli round trips, a damaged
// stream counting as a missing file, and the generator's table of the fixture page.

#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "context/assets.hpp"

using namespace quorvel_lib::context;

namespace {

std::string compress(std::string const& plain)
{
    std::size_t size = BrotliEncoderMaxCompressedSize(plain.size()) + 16;
    std::string out(size, '\0');
    EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
        reinterpret_cast<uint8_t const*>(plain.data()), &size, reinterpret_cast<uint8_t*>(out.data())));
    out.resize(size);
    return out;
}

std::span<unsigned char const> bytes_of(std::string const& s)
{
    return { reinterpret_cast<unsigned char const*>(s.data()), s.size() };
}

// An asset set built in memory the way the generator lays out its table.
class MemoryAssets {
public:
    explicit MemoryAssets(std::vector<std::pair<std::string, std::string>> files)
    {
        std::vector<std::string> keys;
        for (auto& [key, stored] : files) {
            keys.push_back(key);
            stored_.push_back(std::move(stored));
        }
        keys_ = keys;
        auto plan = plan_slots(keys);
        slots_.assign(plan.slot_count, AssetSlot { {}, nullptr, 0 });
        for (std::size_t i = 0; i < keys_.size(); ++i)
            slots_[plan.slot_of_key[i]] = AssetSlot { keys_[i], bytes_of(stored_[i]).data(), stored_[i].size() };
        set_.emplace(slots_, plan.seed);
    }
    EmbeddedAssetSet const& set() const { return *set_; }

private:
    std::vector<std::string> keys_;
    std::vector<std::string> stored_;
    std::vector<AssetSlot> slots_;
    std::optional<EmbeddedAssetSet> set_;
};

std::string const entry_page = "<!doctype html><div id=\"root\"></div>";

MemoryAssets site()
{
    return MemoryAssets({
        { "/index.html", compress(entry_page) },
        { "/assets/index-abc.js", compress("console.log('page')") },
        { "/assets/index-abc.css", compress("body{}") },
        { "/favicon.svg", compress("<svg/>") },
        { "/about.html", compress("about page") },
        { "/guide/index.html", compress("guide page") },
        { "/broken.js", "this is not a brotli stream" },
    });
}

} // namespace

TEST(EmbeddedAssets, RequestPathsFollowTheLookupRules)
{
    auto assets = site();
    struct Case {
        std::string path;
        std::string key;
        std::string mime;
    } const cases[] = {
        { "", "/index.html", "text/html" },
        { "/", "/index.html", "text/html" },
        { "/index.html", "/index.html", "text/html" },
        { "/assets/index-abc.js", "/assets/index-abc.js", "text/javascript" },
        { "/assets/index-abc.css", "/assets/index-abc.css", "text/css" },
        { "/favicon.svg", "/favicon.svg", "image/svg+xml" },
        { "/about", "/about.html", "text/html" },
        { "/about/", "/about.html", "text/html" },
        { "/guide", "/guide/index.html", "text/html" },
        { "/guide/", "/guide/index.html", "text/html" },
        { "/dashboard/0f3c/licenses", "/index.html", "text/html" },
        { "/dashboard/0f3c/licenses/", "/index.html", "text/html" },
        { "/assets/missing.js", "/index.html", "text/html" },
        { "/../../etc/passwd", "/index.html", "text/html" },
        // A stream that does not decompress is a missing file: the entry page answers.
        { "/broken.js", "/index.html", "text/html" },
    };
    for (auto const& c : cases) {
        auto asset = assets.set().lookup(c.path);
        ASSERT_TRUE(asset) << c.path;
        EXPECT_EQ(asset->key, c.key) << c.path;
        EXPECT_EQ(asset->mime_type, c.mime) << c.path;
    }
    EXPECT_EQ(assets.set().lookup("/")->bytes, entry_page);
    EXPECT_EQ(assets.set().lookup("")->bytes, assets.set().lookup("/index.html")->bytes);
}

TEST(EmbeddedAssets, NoAnswerWhenTheEntryPageCannotBeProduced)
{
    MemoryAssets damaged({ { "/index.html", compress(entry_page).substr(0, 10) }, { "/app.js", compress("x") } });
    EXPECT_FALSE(damaged.set().lookup("/dashboard"));
    EXPECT_TRUE(damaged.set().lookup("/app.js"));
    MemoryAssets empty({});
    EXPECT_FALSE(empty.set().lookup("/"));
}

TEST(EmbeddedAssets, BrotliRoundTrip)
{
    std::mt19937 random(7);
    std::string noise(300'000, '\0');
    for (auto& c : noise)
        c = static_cast<char>(random());
    std::string repetitive;
    for (int i = 0; i < 20'000; ++i)
        repetitive += "export const row = { id: " + std::to_string(i) + " };\n";
    for (auto const& plain : { std::string(), std::string("a"), noise, repetitive }) {
        auto stored = compress(plain);
        auto back = brotli_decompress(bytes_of(stored));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, plain);
    }
}

TEST(EmbeddedAssets, DamagedStreamsDoNotDecompress)
{
    auto stored = compress(std::string(50'000, 'q') + "tail");
    std::string trailing = stored + "x";
    std::string flipped = stored;
    flipped[flipped.size() / 2] ^= 0x5a;
    for (auto const& bad : { stored.substr(0, stored.size() - 3), trailing, std::string("plain text") }) {
        EXPECT_FALSE(brotli_decompress(bytes_of(bad)));
    }
    auto maybe = brotli_decompress(bytes_of(flipped));
    if (maybe)
        EXPECT_NE(*maybe, std::string(50'000, 'q') + "tail");
}

TEST(EmbeddedAssets, GeneratedTableHoldsTheFixturePageUnchanged)
{
    namespace fs = std::filesystem;
    auto const& assets = embedded_assets();
    std::vector<std::string> on_disk;
    for (auto const& entry : fs::recursive_directory_iterator(FIXTURE_PAGE_DIR)) {
        if (!entry.is_regular_file())
            continue;
        auto key = "/" + fs::relative(entry.path(), FIXTURE_PAGE_DIR).generic_string();
        on_disk.push_back(key);
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream plain;
        plain << in.rdbuf();
        auto asset = assets.lookup(key);
        ASSERT_TRUE(asset) << key;
        EXPECT_EQ(asset->key, key);
        EXPECT_EQ(asset->bytes, plain.str()) << key;
    }
    auto keys = assets.keys();
    EXPECT_EQ(keys.size(), on_disk.size());
}
