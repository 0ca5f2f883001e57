#pragma once

#include <string>

#include <gio/gio.h>

namespace tl::shell {

// An input stream over `length` bytes of an open file from `offset`, read
// with pread; it owns the descriptor and closes it. Reads run on GIO's
// worker threads when consumed asynchronously.
GInputStream* fd_range_stream_new(int fd, goffset offset, goffset length);

}

namespace tl::shell {

// An input stream that owns `bytes`. Unlike a GMemoryInputStream it is not
// pollable, so WebKit's small reads of it complete on GIO's worker threads
// instead of one main-loop turn each; large answers reach the page faster.
GInputStream* string_stream_new(std::string bytes);

}
