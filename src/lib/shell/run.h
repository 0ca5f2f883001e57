#pragma once

namespace tl {

// Starts the application and runs its event loop; never returns. The switch
// --automation lets WebKitWebDriver drive the window.
[[noreturn]] void run(int argc, char** argv);

}
