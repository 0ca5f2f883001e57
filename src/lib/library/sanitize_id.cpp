#include "library/sanitize_id.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tl {

namespace {

bool kept(UChar32 c)
{
    if (c == '-' || c == '.' || c == '_')
        return true;
    // Numeric as the general categories Nd, Nl and No have it; the vowel
    // signs of Indic scripts are marks, but Alphabetic.
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(c) & (U_GC_ND_MASK | U_GC_NL_MASK | U_GC_NO_MASK)) != 0;
}

}

std::string sanitize_id(std::string_view id)
{
    std::string out;
    out.reserve(id.size());
    int32_t const length = int32_t(id.size());
    for (int32_t i = 0; i < length;) {
        int32_t const start = i;
        UChar32 c;
        U8_NEXT(reinterpret_cast<uint8_t const*>(id.data()), i, length, c);
        if (c >= 0 && kept(c))
            out.append(id.substr(size_t(start), size_t(i - start)));
        else
            out += '_';
    }
    return out;
}

}
