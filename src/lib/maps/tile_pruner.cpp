/*
 * Bounds the tile cache by size. collect_tile_files walks the tree with descriptor-relative calls
 * and records each file's mtime, size and path. prune_tile_cache deletes the oldest files first
 * until the total fits, and prune_tiles_once runs that pass once per process on a detached thread,
 * guarded by an atomic flag.
 */
#include "maps/tile_pruner.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tl {

namespace {

// Deeper than any tile path; it only keeps a hostile tree from using up
// file descriptors.
constexpr int max_depth = 64;

void walk(int folder_fd, std::string const& path, int depth, std::vector<TileFileEntry>& out)
{
    // fdopendir takes over folder_fd, which closedir closes later; only when fdopendir fails must
    // the descriptor be closed here.
    DIR* dir = fdopendir(folder_fd);
    if (!dir) {
        ::close(folder_fd);
        return;
    }
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info;
        // AT_SYMLINK_NOFOLLOW records a link by its own size instead of following it. An entry
        // whose stat fails, such as one removed since readdir, is skipped.
        if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        std::string child = path + "/" + entry->d_name;
        if (S_ISDIR(info.st_mode)) {
            if (depth >= max_depth)
                continue;
            int child_fd = openat(dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child_fd >= 0)
                walk(child_fd, child, depth + 1, out);
            continue;
        }
        int64_t modified = int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
        out.push_back({ modified, uint64_t(info.st_size), std::move(child) });
    }
    closedir(dir);
}

std::atomic<bool> pruner_started { false };

}

std::vector<TileFileEntry> collect_tile_files(std::string const& folder)
{
    std::vector<TileFileEntry> entries;
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        walk(fd, folder, 0, entries);
    return entries;
}

uint64_t prune_tile_cache(std::string const& folder, uint64_t limit)
{
    std::vector<TileFileEntry> entries = collect_tile_files(folder);
    uint64_t total = 0;
    for (auto const& entry : entries)
        total += entry.size;
    if (total <= limit)
        return total;
    // stable_sort keeps walk order among equal times. For example, sizes 3, 5 and 4 (oldest first)
    // with limit 8 total 12, so the 3 goes (leaving 9) and then the 5 (leaving 4).
    std::stable_sort(entries.begin(), entries.end(),
        [](TileFileEntry const& a, TileFileEntry const& b) { return a.modified < b.modified; });
    for (auto const& entry : entries) {
        if (total <= limit)
            break;
        // A file that cannot be unlinked keeps its bytes in the total, and the loop moves on to
        // the next file.
        if (::unlink(entry.path.c_str()) == 0)
            total -= entry.size;
    }
    return total;
}

void prune_tiles_once(std::string const& folder)
{
    // exchange lets only the first caller see false, even when several calls race.
    if (pruner_started.exchange(true))
        return;
    std::thread([folder] {
        pthread_setname_np(pthread_self(), "tl-tile-pruner");
        prune_tile_cache(folder);
    }).detach();
}

}
