#pragma once

// GPMF key-length-value records: a four-character key, a type letter (0 for
// nested records), the bytes per entry and the entry count, then the data
// padded to a multiple of four bytes.

#include "parse/gpmf/big_endian.h"

#include <cstdint>

namespace tl {

struct GpmfRecord {
    uint32_t key = 0;
    uint8_t type = 0;
    uint8_t struct_size = 0;
    uint16_t repeat = 0;
    Bytes data; // struct_size × repeat bytes

    bool nested() const { return type == 0; }
};

// Calls `handle(record)` for each record of one level, in order. A record
// whose data do not fit ends the level.
template<typename Handler>
void walk_gpmf(Bytes level, Handler&& handle)
{
    size_t offset = 0;
    size_t const length = level.size();
    while (length >= 8 && offset <= length - 8) {
        uint8_t const* p = level.data() + offset;
        GpmfRecord record;
        record.key = be_u32(p);
        record.type = p[4];
        record.struct_size = p[5];
        record.repeat = be_u16(p + 6);
        size_t const data_length = size_t(record.struct_size) * record.repeat;
        if (data_length > length - offset - 8)
            return;
        record.data = level.subspan(offset + 8, data_length);
        handle(record);
        offset += 8 + ((data_length + 3) & ~size_t(3));
    }
}

}
