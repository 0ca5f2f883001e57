#pragma once

// The decoder lives in the base library; this name stays for the readers
// that include it.
#include "base/utf8.h"
