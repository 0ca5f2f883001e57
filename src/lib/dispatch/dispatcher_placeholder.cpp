#include "dispatch/dispatcher.h"

namespace tl {

// Placeholder until the command table lands: every name is unknown.
bool invoke_handler(AppState&, CommandRequest)
{
    return false;
}

}
