#include "export/frame_pool.h"

#include <gtest/gtest.h>

using namespace tl;

namespace {

constexpr size_t MiB = size_t(1) << 20;

}

TEST(FramePool, hands_a_buffer_out_again_only_once_the_pipe_has_passed_it)
{
    FramePool pool(64 * MiB);
    auto first = pool.take(3 * MiB, 0);
    auto second = pool.take(3 * MiB, 0);
    unsigned char* const spliced = first.data();
    unsigned char* const copied = second.data();
    pool.give_back(std::move(first), 1000);
    pool.give_back(std::move(second), 0);

    // Only the buffer never lent to the pipe is free while the reader is short of 1000.
    auto again = pool.take(3 * MiB, 999);
    EXPECT_EQ(again.data(), copied);
    auto fresh = pool.take(3 * MiB, 999);
    EXPECT_NE(fresh.data(), spliced);
    EXPECT_NE(fresh.data(), copied);
    pool.give_back(std::move(fresh), 0);
    pool.give_back(std::move(again), 0);

    auto passed = pool.take(3 * MiB, 1000);
    auto passed_too = pool.take(3 * MiB, 1000);
    auto passed_third = pool.take(3 * MiB, 1000);
    EXPECT_TRUE(passed.data() == spliced || passed_too.data() == spliced || passed_third.data() == spliced);
}

TEST(FramePool, keeps_no_more_than_its_bytes_and_only_the_current_size)
{
    FramePool pool(10 * MiB);
    std::vector<FrameBuffer> batch;
    for (int i = 0; i < 6; ++i)
        batch.push_back(pool.take(3 * MiB, 0));
    size_t const each = batch.front().capacity();
    FrameBuffer late = std::move(batch.back());
    batch.pop_back();
    for (auto& buffer : batch)
        pool.give_back(std::move(buffer), 0);
    EXPECT_EQ(pool.idle_bytes(), 10 * MiB / each * each);

    // Another frame size: the kept buffers would not serve and are let go,
    // and so is one of the old size coming back late; an oversized one is not kept either.
    auto bigger = pool.take(6 * MiB, 0);
    EXPECT_GE(bigger.capacity(), 6 * MiB);
    EXPECT_EQ(pool.idle_bytes(), 0u);
    pool.give_back(std::move(late), 0);
    EXPECT_EQ(pool.idle_bytes(), 0u);
    pool.give_back(FrameBuffer(13 * MiB), 0);
    EXPECT_EQ(pool.idle_bytes(), 0u);
    size_t const big = bigger.capacity();
    pool.give_back(std::move(bigger), 0);
    EXPECT_EQ(pool.idle_bytes(), big);

    // Small frames come from the heap and are kept the same way.
    auto small = pool.take(1000, 0);
    unsigned char* const kept = small.data();
    pool.give_back(std::move(small), 0);
    EXPECT_EQ(pool.take(1000, 0).data(), kept);
}
