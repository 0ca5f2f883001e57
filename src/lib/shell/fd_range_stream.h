#pragma once

#include <gio/gio.h>

namespace tl::shell {

// An input stream over `length` bytes of an open file from `offset`, read
// with pread; it owns the descriptor and closes it. Reads run on GIO's
// worker threads when consumed asynchronously.
GInputStream* fd_range_stream_new(int fd, goffset offset, goffset length);

}
