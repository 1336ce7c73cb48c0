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
