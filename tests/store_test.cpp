#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/core.h>

#include "store/base64.hpp"
#include "store/cipher.hpp"
#include "store/encrypted_store.hpp"
#include "store/envelope.hpp"
#include "support/settings_file.hpp"

using namespace quorvel_lib;
using namespace quorvel_lib::store;
using quorvel_test::read_text;
using quorvel_test::TempDir;
using quorvel_test::write_text;

namespace {

Key test_key()
{
    Key k {};
    for (size_t i = 0; i < k.size(); ++i)
        k[i] = static_cast<std::uint8_t>(i);
    return k;
}

EncryptedStore::NonceSource fixed_nonce()
{
    return [] {
        Nonce n {};
        for (size_t i = 0; i < n.size(); ++i)
            n[i] = static_cast<std::uint8_t>(100 + i);
        return Result<Nonce>(n);
    };
}

// The envelope of an empty store under test_key() and the fixed nonce, computed with an
// independent AES-GCM implementation.
constexpr char const* empty_store_envelope = R"({"nonce":"ZGVmZ2hpamtsbW5v","ciphertext":"M2bJmobX/InRCmHSdwe0lID2"})";

struct StoreFixture : ::testing::Test {
    TempDir dir;
    std::filesystem::path file = dir.path() / "settings.dat";

    EncryptedStore open_store() { return std::move(EncryptedStore::open(file, test_key(), fixed_nonce()).value()); }
    Result<EncryptedStore> try_open() { return EncryptedStore::open(file, test_key()); }
};

std::string hex(std::vector<std::uint8_t> const& v)
{
    std::string out;
    for (auto b : v)
        out += fmt::format("{:02x}", b);
    return out;
}

}

TEST(Base64, EncodesAndDecodesOnlyCanonicalText)
{
    struct Case {
        std::string bytes, text;
    };
    for (auto const& c : { Case { "", "" }, Case { "f", "Zg==" }, Case { "fo", "Zm8=" }, Case { "foo", "Zm9v" }, Case { "foob", "Zm9vYg==" }, Case { std::string("\xff\xfe\x00", 3), "//4A" } }) {
        std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(base64::encode(bytes), c.text);
        auto decoded = base64::decode(c.text);
        ASSERT_TRUE(decoded) << c.text;
        EXPECT_EQ(*decoded, bytes);
    }
    for (char const* bad : { "Zg", "Zg=", "Zg=a", "Z===", "Zh==", "Zm9=", "Zm 9v", "Zm9v\n", "Zm9v====", "Z-9v", "=Zm9" })
        EXPECT_FALSE(base64::decode(bad)) << bad;
}

TEST(Cipher, MatchesThePublishedGcmVectorAndRefusesAlteredBytes)
{
    // AES-256-GCM test case 14 of the GCM specification: zero key, zero nonce, 16 zero bytes.
    Cipher cipher(Key {});
    auto sealed = cipher.seal(Nonce {}, std::string(16, '\0'));
    ASSERT_TRUE(sealed);
    EXPECT_EQ(hex(*sealed), "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919");

    auto opened = cipher.open(Nonce {}, *sealed);
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, std::string(16, '\0'));
    for (size_t i : { size_t(0), size_t(20), sealed->size() - 1 }) {
        auto altered = *sealed;
        altered[i] ^= 1;
        auto r = cipher.open(Nonce {}, altered);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message().rfind("Failed to decrypt data: ", 0), 0u);
    }
    auto too_short = cipher.open(Nonce {}, std::vector<std::uint8_t>(15));
    ASSERT_FALSE(too_short);
    EXPECT_EQ(too_short.error().message().rfind("Failed to decrypt data: ", 0), 0u);
}

TEST(Cipher, KeyIsTheSha256OfTheMachineIdText)
{
    auto key = derive_key("machine-1");
    EXPECT_EQ(hex({ key.begin(), key.end() }), "f7a7266df8b420793d51b92561955db28792ce00570593d47d44d954189b3685");
}

TEST_F(StoreFixture, KnownAnswerEnvelopeOfAnEmptyStore)
{
    auto store = open_store();
    ASSERT_TRUE(store.save());
    auto text = read_text(file);
    EXPECT_EQ(text, empty_store_envelope);
    auto envelope = read_envelope(text).value();
    EXPECT_EQ(envelope.ciphertext.size(), 24u);
    EXPECT_EQ(base64::decode(envelope.ciphertext)->size(), 18u); // "{}" and the 16-byte tag
}

TEST_F(StoreFixture, KnownAnswerEnvelopeWithEntries)
{
    auto store = open_store();
    store.set("accounts", records::Json::object());
    store.set("x", records::Json::array({ 1, "y" }));
    ASSERT_TRUE(store.save());
    EXPECT_EQ(read_text(file), R"({"nonce":"ZGVmZ2hpamtsbW5v","ciphertext":"Mzm/BRqGI/BKEX3SoRhG3zrgPFG6QNELhYzRV9EaKUygodCy043HTbcSdA=="})");
}

TEST_F(StoreFixture, EnvelopeVariantsThatLoad)
{
    for (char const* text : {
             R"({"ciphertext":"M2bJmobX/InRCmHSdwe0lID2","nonce":"ZGVmZ2hpamtsbW5v"})",
             R"({"nonce":"ZGVmZ2hpamtsbW5v","extra":{"a":[1,2]},"ciphertext":"M2bJmobX/InRCmHSdwe0lID2"})",
             R"(["ZGVmZ2hpamtsbW5v","M2bJmobX/InRCmHSdwe0lID2"])",
             " {\"nonce\":\"ZGVmZ2hpamtsbW5v\",\"ciphertext\":\"M2bJmobX/InRCmHSdwe0lID2\"}\n\t ",
         }) {
        write_text(file, text);
        EXPECT_TRUE(try_open()) << text;
    }
}

TEST_F(StoreFixture, EnvelopeFaultsFailTheLoadWithoutACrash)
{
    struct Case {
        char const* text;
        char const* error_prefix;
    };
    Case cases[] = {
        { R"({"nonce":"ZGVmZ2hpamtsbW5v"})", "Invalid settings envelope" },
        { R"({"nonce":5,"ciphertext":"M2bJmobX/InRCmHSdwe0lID2"})", "Invalid settings envelope" },
        { R"({"nonce":"ZGVmZ2hpamtsbW5v","ciphertext":"M2bJmobX/InRCmHSdwe0lID2","nonce":"ZGVmZ2hpamtsbW5v"})", "Invalid settings envelope: duplicate" },
        { R"(["ZGVmZ2hpamtsbW5v"])", "Invalid settings envelope" },
        { R"({"nonce":"ZGVmZ2hpamtsbW5v","ciphertext":"M2bJmobX/InRCmHSdwe0lID2"} x)", "Invalid settings envelope" },
        { "", "Invalid settings envelope" },
        { R"({"nonce":"ZGVmZ2hpamtsbW5v","ciphertext":"M2bJmobX/InRCmHSdwe0lID2","v":1e999})", "Invalid settings envelope" },
        { R"({"nonce":"ZGVmZ2hpamtsbW4=","ciphertext":"M2bJmobX/InRCmHSdwe0lID2"})", "Invalid nonce length" }, // 11 bytes
        { R"({"nonce":"ZGVmZ2hpamtsbW5vcA==","ciphertext":"M2bJmobX/InRCmHSdwe0lID2"})", "Invalid nonce length" }, // 13 bytes
        { R"({"nonce":"ZGVmZ2hpamtsbW5v","ciphertext":"M2bJmobX/InRCmHSdwe0lID"})", "Invalid Base64" },
        { R"({"nonce":"ZGVmZ2hp amtsbW5v","ciphertext":"M2bJmobX/InRCmHSdwe0lID2"})", "Invalid Base64" },
        { R"({"nonce":"ZGVmZ2hpamtsbW5v","ciphertext":"M2bJmobX/InRCmHS\ndwe0lID2"})", "Invalid Base64" },
        { R"({"nonce":"ZGVmZ2hpamtsbW5v","ciphertext":"M2bJmobX/InRCmHSdwe0lID3"})", "Failed to decrypt data: " },
        { R"({"nonce":"ZGVmZ2hpamtsbW5v","ciphertext":"AAAA"})", "Failed to decrypt data: " },
    };
    for (auto const& c : cases) {
        write_text(file, c.text);
        auto r = try_open();
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error().message().rfind(c.error_prefix, 0), 0u) << c.text << " -> " << r.error().message();
        EXPECT_EQ(read_text(file), c.text) << "a failed load never touches the file";
    }
}

TEST_F(StoreFixture, AFileFromAnotherMachineDoesNotDecrypt)
{
    ASSERT_TRUE(open_store().save());
    auto other = EncryptedStore::open(file, derive_key("another machine"));
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error().message().rfind("Failed to decrypt data: ", 0), 0u);
}

TEST_F(StoreFixture, PlaintextMustBeOneObjectAndLastDuplicateWins)
{
    Cipher cipher(test_key());
    auto envelope_of = [&](std::string const& plaintext) {
        Nonce n {};
        auto sealed = cipher.seal(n, plaintext).value();
        return write_envelope({ base64::encode(n), base64::encode(sealed) });
    };
    write_text(file, envelope_of(R"({"k":1,"k":"last","other":null})"));
    auto loaded = try_open();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->get<std::string>("k"), "last");
    EXPECT_TRUE(loaded->contains("other"));

    for (char const* bad : { "[]", "\"text\"", R"({"token":"s3cret")", R"({} {})" }) {
        write_text(file, envelope_of(bad));
        auto r = try_open();
        ASSERT_FALSE(r) << bad;
        EXPECT_EQ(r.error().message().rfind("Invalid settings data", 0), 0u);
        EXPECT_EQ(r.error().full().find("s3cret"), std::string::npos) << "no excerpt of the plaintext";
    }
}

TEST_F(StoreFixture, NoFileMeansAnEmptyStoreAndNothingCreatedUntilTheFirstSave)
{
    auto nested = dir.path() / "a" / "b" / "settings.dat";
    auto store = EncryptedStore::open(nested, test_key());
    ASSERT_TRUE(store);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "a"));
    EXPECT_FALSE(store->get<std::string>("anything"));

    store->set("k", std::string("v"));
    ASSERT_TRUE(store->save());
    struct stat st {};
    ASSERT_EQ(::stat(nested.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);
    ASSERT_EQ(::stat((dir.path() / "a" / "b").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700);
    EXPECT_EQ(EncryptedStore::open(nested, test_key())->get<std::string>("k"), "v");
}

TEST_F(StoreFixture, EverySaveDrawsANewNonceAndLoadsTheSame)
{
    auto store = std::move(EncryptedStore::open(file, derive_key("machine-1")).value());
    store.set("accounts", records::Json { { "b", 1 }, { "a", { { "z", 1 }, { "y", 2 } } } });
    ASSERT_TRUE(store.save());
    auto first = read_text(file);
    ASSERT_TRUE(store.save());
    auto second = read_text(file);
    EXPECT_NE(first, second);
    EXPECT_NE(read_envelope(first)->nonce, read_envelope(second)->nonce);
    auto reread = EncryptedStore::open(file, derive_key("machine-1"));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->get<records::Json>("accounts"), (records::Json { { "a", { { "y", 2 }, { "z", 1 } } }, { "b", 1 } }));
    // Compact, nested members in ascending name order.
    EXPECT_EQ(quorvel_test::decrypt_settings_text(file, "machine-1"), R"({"accounts":{"a":{"y":2,"z":1},"b":1}})");
}

TEST_F(StoreFixture, ValuesOfTheWrongShapeReadAsAbsent)
{
    auto store = open_store();
    store.set("accounts", std::string("not a map"));
    store.set("active_account_id", 5);
    EXPECT_FALSE((store.get<std::map<std::string, int>>("accounts")));
    EXPECT_FALSE(store.get<std::string>("active_account_id"));
    EXPECT_EQ(store.get<int>("active_account_id"), 5) << "the stored value stays unchanged";
}

// A write cut short by the file-size limit: the old file stays whole, no temporary is left,
// the entry stays in memory and reaches the file with the next successful save.
TEST_F(StoreFixture, AWriteCutShortLeavesTheOldFileIntact)
{
    auto store = open_store();
    store.set("k", std::string("old"));
    ASSERT_TRUE(store.save());
    auto before = read_text(file);

    store.set("k", std::string(64 * 1024, 'n'));
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto failed = store.save();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().message().find("os error"), std::string::npos) << failed.error().message();
    EXPECT_EQ(read_text(file), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary left behind";
    EXPECT_EQ(try_open()->get<std::string>("k"), "old");
    EXPECT_EQ(store.get<std::string>("k")->size(), 64u * 1024) << "memory keeps the change";

    ASSERT_TRUE(store.save());
    EXPECT_EQ(try_open()->get<std::string>("k")->size(), 64u * 1024);
}

// The process killed in the middle of the write (SIGXFSZ at the file-size limit): the next
// start-up still reads the old settings.
TEST_F(StoreFixture, AProcessKilledMidWriteLeavesALoadableOldFile)
{
    {
        auto store = open_store();
        store.set("k", std::string("old"));
        ASSERT_TRUE(store.save());
    }
    auto before = read_text(file);
    EXPECT_EXIT(
        {
            auto store = open_store();
            store.set("k", std::string(64 * 1024, 'n'));
            struct rlimit small {};
            ::getrlimit(RLIMIT_FSIZE, &small);
            small.rlim_cur = 4096;
            ::setrlimit(RLIMIT_FSIZE, &small);
            (void)store.save();
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGXFSZ), "");
    EXPECT_EQ(read_text(file), before);
    EXPECT_EQ(try_open()->get<std::string>("k"), "old");
}

// A save the system refuses says which file and which step: the system's text alone
// ("Permission denied") would leave the user guessing what could not be written. The paths
// below cannot be written even by root.
TEST_F(StoreFixture, ARefusedSaveNamesTheSettingsFileAndTheStep)
{
    struct Case {
        std::filesystem::path file;
        std::string message;
    };
    Case cases[] = {
        // The data directory is a file.
        { dir.path() / "plain-file" / "settings.dat",
            "Failed to create settings directory " + (dir.path() / "plain-file").string() + ": Not a directory (os error 20)" },
        // A directory below the data directory is a file.
        { dir.path() / "plain-file" / "deeper" / "settings.dat",
            "Failed to create settings directory " + (dir.path() / "plain-file" / "deeper").string() + ": Not a directory (os error 20)" },
        // The settings file's own path is a directory.
        { dir.path() / "settings-dir" / "settings.dat",
            "Failed to replace settings file " + (dir.path() / "settings-dir" / "settings.dat").string() + ": Is a directory (os error 21)" },
    };
    // Each store is opened while its path is free, as at a start with no settings yet.
    std::vector<EncryptedStore> stores;
    for (auto const& c : cases)
        stores.push_back(std::move(EncryptedStore::open(c.file, test_key(), fixed_nonce()).value()));
    write_text(dir.path() / "plain-file", "not a directory");
    std::filesystem::create_directories(dir.path() / "settings-dir" / "settings.dat" / "inside");
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto const& c = cases[i];
        auto& store = stores[i];
        store.set("k", std::string("v"));
        auto saved = store.save();
        ASSERT_FALSE(saved) << c.file;
        EXPECT_EQ(saved.error().message(), c.message);
        EXPECT_EQ(store.get<std::string>("k"), "v") << "memory keeps the change";
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "settings-dir"), {}), 1) << "no temporary left behind";
}

// A real read-only data directory. Root writes through permission bits, so the save runs in a
// child process as an unprivileged user and hands its message back through a pipe.
TEST_F(StoreFixture, ASaveIntoAReadOnlyDirectoryNamesTheFile)
{
    constexpr uid_t nobody = 65534;
    auto read_only = dir.path() / "read-only";
    std::filesystem::create_directories(read_only);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    if (::geteuid() == 0)
        ASSERT_EQ(::chown(read_only.c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chmod(read_only.c_str(), 0500), 0);
    auto target = read_only / "settings.dat";

    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(out[0]);
        if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(10);
        auto store = EncryptedStore::open(target, test_key(), fixed_nonce());
        if (!store)
            ::_exit(11);
        store->set("k", std::string("v"));
        auto saved = store->save();
        if (saved)
            ::_exit(12);
        auto const& message = saved.error().message();
        if (::write(out[1], message.data(), message.size()) != static_cast<ssize_t>(message.size()))
            ::_exit(13);
        ::_exit(0);
    }
    ::close(out[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the child stopped at step " << WEXITSTATUS(status);
    EXPECT_EQ(message, "Failed to write settings file " + target.string() + ": Permission denied (os error 13)");
    EXPECT_FALSE(std::filesystem::exists(target));
}
