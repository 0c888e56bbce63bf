/*
 * Tests a notification center that delivers posts by name to observers, optionally filtered by
 * sender, each observation lasting as long as its token. An observer with a null sender hears
 * every post of its name. A token that is reset or destroyed, even during delivery, stops further
 * calls. Posting and adding observers from several threads at once loses no delivery.
 */
#include "kit/core/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using kit::Notification;
using kit::NotificationCenter;

TEST(NotificationCenterTest, DeliversByNameAndOptionalSender) {
    NotificationCenter center;
    int a = 0, b = 0;
    std::vector<QString> objects;
    const int senderA = 0, senderB = 0;
    // No sender filter: it hears both posts, from senderA and from null.
    auto any = center.addObserver("frame", nullptr, [&](const Notification& n) {
        objects.push_back(n.object.toString());
    });
    auto onlyA = center.addObserver("frame", &senderA, [&](const Notification&) { ++a; });
    // It hears neither post, so a post from a null sender reaches only observers without a filter.
    auto onlyB = center.addObserver("frame", &senderB, [&](const Notification&) { ++b; });
    auto other = center.addObserver("other", nullptr, [&](const Notification&) { FAIL(); });

    center.post("frame", &senderA, QStringLiteral("1"));
    center.post("frame", nullptr, QStringLiteral("2"));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(objects, (std::vector<QString>{"1", "2"}));
}

TEST(NotificationCenterTest, TokenEndsTheObservationEvenDuringDelivery) {
    NotificationCenter center;
    int first = 0, second = 0;
    NotificationCenter::Token secondToken;
    auto firstToken = center.addObserver("n", nullptr, [&](const Notification&) {
        ++first;
        // second stays at zero below, so dropping its token takes effect within the post that is
        // already being delivered.
        secondToken.reset();  // an observer that drops another one mid-post
    });
    secondToken = center.addObserver("n", nullptr, [&](const Notification&) { ++second; });
    center.post("n");
    center.post("n");
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
    {
        // The unnamed scope destroys the token right away, so this observer never hears anything.
        auto scoped = center.addObserver("n", nullptr, [&](const Notification&) { ++second; });
    }
    center.post("n");
    EXPECT_EQ(second, 0);
}

TEST(NotificationCenterTest, PostsFromManyThreads) {
    NotificationCenter center;
    std::atomic<int> count{0};
    auto token = center.addObserver("n", nullptr, [&](const Notification&) { ++count; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                center.post("n");
                // Each transient token dies at the end of its iteration, so observers are added
                // and removed while other threads post; 4 threads × 1000 posts must give 4000.
                auto transient = center.addObserver("m", nullptr, [](const Notification&) {});
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(count.load(), 4000);
}
