#pragma once

#include "dispatch/command_table.h"

namespace tl {

// The bridge's five commands as the dispatcher runs them.
Outcome resolve_status_command(AppState&, Call const&);
Outcome resolve_install_state_command(AppState&, Call const&);
Outcome resolve_install_bridge_command(AppState&, Call const&);
Outcome resolve_prepare_layers_dir_command(AppState&, Call const&);
Outcome resolve_send_job_command(AppState&, Call const&);

}
