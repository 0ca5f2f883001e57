#pragma once

#include "dispatch/command_table.h"

namespace tl {

// The projects folder and the watch folder: every one reads the disk on the
// blocking pool.
Outcome list_projects_command(AppState&, Call const&);
Outcome delete_project_command(AppState&, Call const&);
Outcome move_projects_command(AppState&, Call const&);
Outcome scan_watch_dir_command(AppState&, Call const&);

}
