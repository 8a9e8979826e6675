// One suite, both stores: accounts, boards and their ranks, secrets and counters.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "PrivateRedis.h"
#include "server/RedisStore.h"
#include "server/SqliteStore.h"


// Runs the same checks on accounts, boards, secrets and counters through the Store interface, once
// for each backend named by the parameter. SetUp opens an empty store for each test and TearDown
// closes it, so no test sees another's data. The tests pass the current time in as plain numbers,
// so expiry is checked without waiting. RankKey is tested apart, as it needs no store.
class StoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        static int serial = 0;
        // The pid keeps test programs running at once apart, the serial the tests within one
        // program.
        dir = std::filesystem::temp_directory_path() / ("zv-store-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(dir);
        std::string error;
        if (GetParam() == "sqlite") {
            store = SqliteStore::Open((dir / "backend.db").string(), error);
        } else {
            ASSERT_TRUE(SharedRedis().ready) << "redis-server did not start";
            auto r = RedisStore::Open(SharedRedis().socket, error);
            // The redis-server is shared by the whole program, so what an earlier test stored is
            // wiped here; SQLite gets a new file instead.
            if (r) r->FlushAll();
            store = std::move(r);
        }
        ASSERT_TRUE(store) << error;
    }
    void TearDown() override {
        // The store is closed before its folder goes, since the SQLite file lies in it.
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
    std::unique_ptr<Store> store;
};

TEST_P(StoreTest, AccountsAndTokens) {
    std::string a = store->CreateAccount("hash-a");
    std::string b = store->CreateAccount("hash-b");
    EXPECT_NE(a, b);
    EXPECT_EQ(store->AccountOfToken("hash-a"), a);
    EXPECT_EQ(store->AccountOfToken("nope"), "");
    PlayerAccount acc;
    // Save takes no id of its own, so the account is loaded first and then changed.
    ASSERT_TRUE(store->Load(a, acc));
    acc.name = "Ali";
    acc.email = "ali@example.org";
    acc.gold = 250;
    acc.level = 7;
    acc.phone = "09120000000";
    store->Save(acc);
    PlayerAccount back;
    ASSERT_TRUE(store->Load(a, back));
    EXPECT_EQ(back.name, "Ali");
    EXPECT_EQ(back.gold, 250);
    EXPECT_EQ(back.level, 7);
    EXPECT_EQ(back.phone, "09120000000");
    EXPECT_EQ(store->AccountOfEmail("ali@example.org"), a);
    // An empty address finds no account, though b was never given an e-mail.
    EXPECT_EQ(store->AccountOfEmail(""), "");
    store->AddToken(a, "hash-c");
    EXPECT_EQ(store->AccountOfToken("hash-c"), a);
    EXPECT_FALSE(store->Load("999999", back));
}

TEST_P(StoreTest, BoardsKeepTheBestAndRankByGoalsThenTime) {
    store->Submit("user-weekly", 100, "1", 3, 40.0);
    store->Submit("user-weekly", 100, "2", 5, 90.0);
    store->Submit("user-weekly", 100, "3", 3, 35.5);
    store->Submit("user-weekly", 100, "1", 2, 10.0);   // worse: kept 3 in 40
    store->Submit("user-weekly", 100, "4", 3, 35.5);   // ties with 3
    store->Submit("user-weekly", 107, "1", 9, 1.0);    // another week
    store->Submit("user-cup", 100, "1", 1, 1.0);       // another board
    std::vector<std::string> order;
    for (const BoardRow& r : store->Top("user-weekly", 100, 10)) order.push_back(r.id + ":" + std::to_string(r.goal));
    ASSERT_EQ(order.size(), 4u);
    if (order[1] == "4:3") std::swap(order[1], order[2]);  // a tie: either order
    EXPECT_EQ(order, (std::vector<std::string>{"2:5", "3:3", "4:3", "1:3"}));
    BoardRow row;
    int rank = 0;
    ASSERT_TRUE(store->Entry("user-weekly", 100, "1", row, rank));
    // A rank is one more than the number of strictly better rows, so the four players stand at 1,
    // 2, 2, 4.
    EXPECT_EQ(rank, 4);
    EXPECT_EQ(row.goal, 3);
    // Goals and time are kept as a pair: the 10.0 of the worse run does not mix with the 3 goals.
    EXPECT_DOUBLE_EQ(row.record, 40.0);
    ASSERT_TRUE(store->Entry("user-weekly", 100, "4", row, rank));
    EXPECT_EQ(rank, 2);  // equal scores share a rank
    ASSERT_TRUE(store->Entry("user-weekly", 100, "2", row, rank));
    EXPECT_EQ(rank, 1);
    store->Submit("user-weekly", 100, "1", 6, 50.0);  // better: moves to the top
    ASSERT_TRUE(store->Entry("user-weekly", 100, "1", row, rank));
    EXPECT_EQ(rank, 1);
    // Six runs were submitted for this week, but each player holds one row.
    EXPECT_EQ(store->BoardSize("user-weekly", 100), 4);
    EXPECT_FALSE(store->Entry("user-weekly", 100, "77", row, rank));
    EXPECT_EQ(store->Top("user-weekly", 100, 2).size(), 2u);
    EXPECT_TRUE(store->Top("user-weekly", 93, 10).empty());
}

TEST_P(StoreTest, SecretsExpireAndCountersWindow) {
    store->PutSecret("k", "v", 1000);
    // The last argument says whether the secret is used up: false leaves it for the next call,
    // true removes it.
    EXPECT_EQ(store->TakeSecret("k", 999, false), "v");
    EXPECT_EQ(store->TakeSecret("k", 999, true), "v");
    EXPECT_EQ(store->TakeSecret("k", 999, true), "");
    store->PutSecret("old", "v", 1000);
    // The expiry second itself is already too late.
    EXPECT_EQ(store->TakeSecret("old", 1000, false), "");
    EXPECT_EQ(store->Bump("c", 0, 600), 1);
    EXPECT_EQ(store->Bump("c", 10, 610), 2);
    // The first call fixed the window's end at 600; had the second moved it to 610, this would
    // count 3.
    EXPECT_EQ(store->Bump("c", 600, 1200), 1);  // a new window
    EXPECT_TRUE(store->MarkOnce("m"));
    EXPECT_FALSE(store->MarkOnce("m"));
}

TEST(RankKey, MoreGoalsThenLessTime) {
    EXPECT_GT(RankKey(4, 100), RankKey(3, 1));
    EXPECT_GT(RankKey(3, 10.0), RankKey(3, 11.0));
    EXPECT_EQ(RankKey(3, 10.4), RankKey(3, 10.0));
    // Goals are capped at 1023 and a negative time counts as 0.
    EXPECT_EQ(RankKey(99999, -5), RankKey(1023, 0));
    // 1024 goal values times 16384 time values fill exactly 24 bits.
    EXPECT_LT(RankKey(1023, 0), 1u << 24);
    EXPECT_EQ(RankKey(2, 1e9), RankKey(2, 16383));
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "redis"));
