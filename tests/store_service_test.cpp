#include <gtest/gtest.h>

#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/services_fixture.hpp"

using namespace quorvel_lib;
using namespace quorvel_lib::services;
using quorvel_test::read_text;

using StoreService_ = quorvel_test::ServicesFixture;

TEST_F(StoreService_, RemovingAnAbsentKeyStillRewritesTheFile)
{
    auto store = app.try_state<StoreService>();
    ASSERT_TRUE(store->set("k", std::string("v")));
    auto before = read_text(file);
    auto removed = store->remove("absent");
    ASSERT_TRUE(removed);
    EXPECT_FALSE(*removed);
    EXPECT_NE(read_text(file), before) << "a new nonce every write";
    auto taken = store->remove("k");
    ASSERT_TRUE(taken && *taken);
    EXPECT_EQ(**taken, "v");
    EXPECT_EQ(on_disk(), nlohmann::json::object());
}

TEST_F(StoreService_, ConcurrentSetsAllReachTheFile)
{
    auto store = app.try_state<StoreService>();
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i)
        threads.emplace_back([&, i] { ASSERT_TRUE(store->set("k" + std::to_string(i), i)); });
    for (auto& t : threads)
        t.join();
    auto disk = on_disk();
    EXPECT_EQ(disk.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(disk["k" + std::to_string(i)], i);
}

// A failed write puts every touched entry back, so memory and file keep agreeing.
TEST_F(StoreService_, AFailedWriteLeavesEveryEntryAsItWas)
{
    auto store = app.try_state<StoreService>();
    ASSERT_TRUE(store->set("kept", std::string("old")));
    ASSERT_TRUE(store->set("gone", 1));
    auto before = on_disk();
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);

    auto set = store->set("kept", std::string("new"));
    ASSERT_FALSE(set);
    EXPECT_NE(set.error().message().find("Is a directory"), std::string::npos) << set.error().message();
    EXPECT_FALSE(store->remove("gone"));
    EXPECT_FALSE(store->apply({ { "kept", nlohmann::json("x") }, { "fresh", nlohmann::json(2) }, { "gone", std::nullopt } }));
    EXPECT_EQ(store->get<std::string>("kept"), "old");
    EXPECT_EQ(store->get<int>("gone"), 1);
    EXPECT_FALSE(store->contains("fresh"));

    std::filesystem::remove(file);
    ASSERT_TRUE(store->remove("absent"));
    EXPECT_EQ(on_disk(), before);
}

TEST_F(StoreService_, ChangesAppliedTogetherReachTheFileInOneWrite)
{
    auto store = app.try_state<StoreService>();
    ASSERT_TRUE(store->set("old", 1));
    ASSERT_TRUE(store->apply({ { "a", nlohmann::json("x") }, { "old", std::nullopt }, { "a", nlohmann::json("y") } }));
    EXPECT_EQ(on_disk(), (nlohmann::json { { "a", "y" } }));
}

// A data directory the user may write to but not read (mode 0300): the file can be replaced,
// yet the directory cannot be opened to flush it. The write must then be refused before the
// file is replaced, so the answer, memory and the file seen at the next start agree. Run as
// an unprivileged user in a child process (root would read the directory anyway).
TEST(StoreServiceUnreadableDir, ARefusedWriteLeavesTheFileAsMemoryHasIt)
{
    constexpr uid_t nobody = 65534;
    auto dir = std::filesystem::temp_directory_path() / ("quorvel-0300-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    if (::geteuid() == 0)
        ASSERT_EQ(::chown(dir.c_str(), nobody, nobody), 0);
    auto file = dir / "settings.dat";
    auto key = store::EncryptedStore::derive_key("machine-0300");

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only async-signal-safe exits from here: the child reports by its exit code.
        if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(10);
        auto opened = store::EncryptedStore::open(file, key);
        if (!opened)
            ::_exit(11);
        StoreService service(std::move(opened).value());
        if (!service.set("first", 1))
            ::_exit(12);
        ::chmod(dir.c_str(), 0300);
        auto added = service.set("accounts", std::string("A1"));
        ::chmod(dir.c_str(), 0700);
        if (added)
            ::_exit(13); // the flush cannot happen here, so the write may not claim success
        if (service.contains("accounts"))
            ::_exit(14);
        auto reopened = store::EncryptedStore::open(file, key);
        if (!reopened)
            ::_exit(15);
        if (reopened->contains("accounts"))
            ::_exit(16); // refused, yet on disk for the next start
        if (reopened->get<int>("first") != 1)
            ::_exit(17);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child stopped at step " << WEXITSTATUS(status);
}
