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
    // One bucket, three slots: find a seed and a displacement pair that
    // place the three paths apart, as the generator does.
    int32_t slots[3];
    uint32_t displacement[2] = { 0, 0 };
    uint64_t seed = 0;
    for (bool placed = false; !placed; ++seed) {
        for (uint32_t d1 = 0; d1 < 3 && !placed; ++d1) {
            for (uint32_t d2 = 0; d2 < 3 && !placed; ++d2) {
                std::fill(std::begin(slots), std::end(slots), -1);
                placed = true;
                for (int32_t i = 0; i < 3 && placed; ++i) {
                    auto& slot = slots[asset_slot(asset_path_hash(seed, paths[i]), d1, d2, 3)];
                    placed = slot == -1;
                    slot = i;
                }
                if (placed) {
                    displacement[0] = d1;
                    displacement[1] = d2;
                }
            }
        }
        if (placed)
            break;
    }
    EmbeddedAssetTable table { seed, displacement, slots, assets };
    for (auto const& path : paths) {
        ASSERT_NE(table.find(path), nullptr) << path;
        EXPECT_EQ(table.find(path)->path, path);
    }
    for (char const* absent : { "/", "index.html", "/index.htm", "/INDEX.HTML", "/assets/app.js/" })
        EXPECT_EQ(table.find(absent), nullptr) << absent;
    EXPECT_EQ(EmbeddedAssetTable {}.find("/index.html"), nullptr);
}
