// The MP4/MOV walker: the input as a whole file (top-level scan, moov, sample
// table, payload reads) and as an in-memory moov buffer.

#include "parse/gpmf/mp4_sample_table.h"
#include "parse/readers.h"

#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

int clip_fd()
{
    static int const fd = memfd_create("clip", 0);
    return fd;
}

}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    tl::Bytes const buffer(data, size);
    if (auto box = tl::parse_box_header(buffer, 0, size))
        (void)tl::find_gpmd_sample_table(buffer, *box);

    int const fd = clip_fd();
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != ssize_t(size))
        return 0;
    auto file = tl::InputFile::open("/proc/self/fd/" + std::to_string(fd));
    if (file)
        (void)tl::parse_gpmf(*file, "clip");
    return 0;
}
