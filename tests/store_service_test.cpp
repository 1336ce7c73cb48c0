#include <gtest/gtest.h>

#include <thread>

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
