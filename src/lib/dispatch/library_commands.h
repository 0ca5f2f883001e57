#pragma once

#include "dispatch/command_table.h"

namespace tl {

// The gauge, profile and draft libraries: listings and saves run on the
// blocking pool, deletes inline.
Outcome list_gauges_command(AppState&, Call const&);
Outcome save_gauge_command(AppState&, Call const&);
Outcome delete_gauge_command(AppState&, Call const&);
Outcome list_profiles_command(AppState&, Call const&);
Outcome save_profile_command(AppState&, Call const&);
Outcome delete_profile_command(AppState&, Call const&);
Outcome list_drafts_command(AppState&, Call const&);
Outcome save_draft_command(AppState&, Call const&);
Outcome delete_draft_command(AppState&, Call const&);

}
