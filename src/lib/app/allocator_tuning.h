#pragma once

#include <optional>
#include <string>

namespace tl {

// glibc's allocator settings for the processes the shell starts (the web
// view's processes above all). An export hands 8 MB frames from the page to
// its workers many times a second; with glibc's defaults such blocks go back
// to the kernel when freed, and every new one costs its page faults again —
// about 25 ms per 1080p frame on a virtual machine. Blocks up to 32 MiB are
// kept in the heap instead, and up to 256 MiB of free space at its top.
inline constexpr char allocator_tunables[] = "glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=268435456";

// The GLIBC_TUNABLES value for children, given the current one: ours when
// there is none; nothing (leave it) when the user set one.
std::optional<std::string> child_allocator_tunables(char const* current);

// Puts it into the environment; call before any thread starts.
void tune_child_allocators();

}
