#pragma once

#include "app/app_state.h"
#include "dispatch/command.h"

namespace tl {

// Matches the request's name against the command table. Returns false, having
// answered nothing, for a name not in the table; the shell then fails the call
// with "Command NAME not found". Inline commands answer before this returns;
// the others answer later from a runtime worker through the request's resolver.
bool invoke_handler(AppState&, CommandRequest request);

}
