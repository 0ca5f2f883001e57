/*
 * Tests two configuration helpers. run_on_context_thread runs a body on another thread with an 8
 * MiB stack and reports an exception as an error value. EmbeddedAssetTable finds assets by hashing
 * the path with a seed into a power-of-two slot array, then compares the path exactly.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <stdexcept>

#include "context_thread.h"
#include "embedded_assets.h"

using namespace tl::config;

TEST(ContextThread, runs_the_body_on_an_8_mib_stack)
{
    size_t stack = 0;
    bool other_thread = false;
    pthread_t caller = pthread_self();
    auto finished = run_on_context_thread([&] {
        pthread_attr_t attributes;
        // pthread_getattr_np reads the running thread's actual attributes, so the stack size
        // measured is the one the thread really got.
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
        other_thread = !pthread_equal(caller, pthread_self());
    });
    ASSERT_TRUE(finished.has_value());
    EXPECT_TRUE(other_thread);
    EXPECT_EQ(stack, 8u * 1024 * 1024);
}

TEST(ContextThread, a_crash_of_the_body_is_reported_not_propagated)
{
    // The thrown exception must come back as ContextThreadError::Crashed instead of escaping into
    // the test.
    auto finished = run_on_context_thread([] { throw std::bad_alloc(); });
    ASSERT_FALSE(finished.has_value());
    EXPECT_EQ(finished.error(), ContextThreadError::Crashed);
}

TEST(EmbeddedAssetTable, finds_only_exact_paths)
{
    std::string_view const paths[] = { "/index.html", "/assets/app.js", "/fonts/a b.woff2" };
    EmbeddedAsset assets[] = {
        { paths[0], "html", 4 },
        { paths[1], "js", 2 },
        { paths[2], "font", 4 },
    };
    // Place the assets by the table's own hash, as the generator does.
    int32_t slots[8];
    // Tries seeds until the three paths fall into different slots out of eight, using the low
    // three bits of the hash. The table then has no collisions to resolve.
    uint64_t seed = 0;
    for (;; ++seed) {
        std::fill(std::begin(slots), std::end(slots), -1);
        bool clash = false;
        for (int32_t i = 0; i < 3 && !clash; ++i) {
            auto& slot = slots[asset_path_hash(seed, paths[i]) & 7];
            clash = slot != -1;
            slot = i;
        }
        if (!clash)
            break;
    }
    EmbeddedAssetTable table { seed, slots, assets };
    for (auto const& path : paths) {
        ASSERT_NE(table.find(path), nullptr) << path;
        EXPECT_EQ(table.find(path)->path, path);
    }
    // Near misses such as a missing slash, a different case or a trailing slash must find nothing.
    for (char const* absent : { "/", "index.html", "/index.htm", "/INDEX.HTML", "/assets/app.js/" })
        EXPECT_EQ(table.find(absent), nullptr) << absent;
    // A default-constructed table has no slots and finds nothing.
    EXPECT_EQ(EmbeddedAssetTable {}.find("/index.html"), nullptr);
}
