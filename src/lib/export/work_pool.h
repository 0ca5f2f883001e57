#pragma once

#include <tbb/task_arena.h>

namespace tl {

// The one data-parallel pool of the process: frame inflation and PNG encoding.
tbb::task_arena& work_pool();

}
