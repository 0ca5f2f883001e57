/*
 * A GInputStream subclass that reads a fixed window of an open file descriptor with pread: it
 * starts at an offset and stops after a length. The descriptor's own file position is never moved.
 * The stream owns the descriptor and closes it on close or on finalize, whichever comes first.
 */
#include "shell/fd_range_stream.h"

#include <cerrno>
#include <unistd.h>

#include "base/os_error.h"

namespace {

struct TlFdRangeStream {
    GInputStream parent;
    int fd;
    goffset offset;
    goffset remaining;
};

struct TlFdRangeStreamClass {
    GInputStreamClass parent_class;
};

GType tl_fd_range_stream_get_type();

G_DEFINE_TYPE(TlFdRangeStream, tl_fd_range_stream, G_TYPE_INPUT_STREAM)

TlFdRangeStream* as_range_stream(gpointer object)
{
    return G_TYPE_CHECK_INSTANCE_CAST(object, tl_fd_range_stream_get_type(), TlFdRangeStream);
}

gssize range_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error)
{
    TlFdRangeStream* self = as_range_stream(stream);
    if (self->remaining <= 0)
        return 0;
    // A read never passes the window: with 10 bytes left, a request for 4096 reads 10.
    gsize wanted = count < static_cast<gsize>(self->remaining) ? count : static_cast<gsize>(self->remaining);
    for (;;) {
        ssize_t got = pread(self->fd, buffer, wanted, self->offset);
        // A read interrupted by a signal is simply retried.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            int code = errno;
            g_set_error_literal(error, G_IO_ERROR, g_io_error_from_errno(code), tl::os_error_text(code).c_str());
            return -1;
        }
        self->offset += got;
        self->remaining -= got;
        // End of file before the length sets remaining to zero, so later reads return 0 at once.
        if (got == 0)
            self->remaining = 0; // the file shrank; end early
        return got;
    }
}

gboolean range_stream_close(GInputStream* stream, GCancellable*, GError**)
{
    TlFdRangeStream* self = as_range_stream(stream);
    if (self->fd >= 0)
        close(self->fd);
    // Marked closed so finalize does not close the descriptor a second time.
    self->fd = -1;
    return TRUE;
}

void range_stream_finalize(GObject* object)
{
    TlFdRangeStream* self = as_range_stream(object);
    if (self->fd >= 0)
        close(self->fd);
    self->fd = -1;
    G_OBJECT_CLASS(tl_fd_range_stream_parent_class)->finalize(object);
}

void tl_fd_range_stream_class_init(TlFdRangeStreamClass* klass)
{
    G_OBJECT_CLASS(klass)->finalize = range_stream_finalize;
    G_INPUT_STREAM_CLASS(klass)->read_fn = range_stream_read;
    G_INPUT_STREAM_CLASS(klass)->close_fn = range_stream_close;
}

void tl_fd_range_stream_init(TlFdRangeStream* self)
{
    self->fd = -1;
    self->offset = 0;
    self->remaining = 0;
}

}

namespace tl::shell {

// The stream takes ownership of fd; a length of zero or less gives a stream that is at its end at
// once.
GInputStream* fd_range_stream_new(int fd, goffset offset, goffset length)
{
    auto* stream = as_range_stream(g_object_new(tl_fd_range_stream_get_type(), nullptr));
    stream->fd = fd;
    stream->offset = offset;
    stream->remaining = length;
    return G_INPUT_STREAM(stream);
}

}
