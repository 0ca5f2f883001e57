#pragma once

#include "dispatch/command_table.h"

namespace tl {

// The map commands: checks and cache reads on the worker, network transfers
// handed to the blocking pool.
Outcome fetch_map_tile_command(AppState&, Call const&);
Outcome reverse_geocode_command(AppState&, Call const&);
Outcome verify_carto_key_command(AppState&, Call const&);

}
