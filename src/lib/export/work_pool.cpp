/*
 * Returns one task arena, built on first use and shared by every caller.
 */
#include "export/work_pool.h"

namespace tl {

tbb::task_arena& work_pool()
{
    static tbb::task_arena arena;
    return arena;
}

}
