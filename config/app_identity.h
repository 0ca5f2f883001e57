/*
 * Fixed identity strings: product name, bundle identifier, authors and description.
 */
#pragma once

#include "app_version.h"

namespace tl::config {

inline constexpr char const* product_name = "Tessaloom";
inline constexpr char const* bundle_identifier = "com.bramo.tessaloom";
inline constexpr char const* package_authors = "Bramo";
inline constexpr char const* package_description = "Tessaloom — gauge overlay designer for activity footage";

}
