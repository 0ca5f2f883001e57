#pragma once

namespace tl {

// Starts the application and runs its event loop.
int run(int argc, char** argv);

}
