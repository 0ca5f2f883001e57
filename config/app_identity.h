#pragma once

namespace tl::config {

inline constexpr char const* product_name = "Tessaloom";
inline constexpr char const* bundle_identifier = "com.bramo.tessaloom";

}
