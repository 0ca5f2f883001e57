#include "shell/run.h"

#include <cstdio>

namespace tl {

// Placeholder until the window layer lands.
int run(int, char**)
{
    std::fputs("tessaloom: the window layer is not built yet\n", stderr);
    return 1;
}

}
