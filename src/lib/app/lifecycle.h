#pragma once

#include "app/app_state.h"

namespace tl {

// Page-load hook: whenever a page starts loading, a running export is taken
// out of VideoState and shut down on a new thread, so a reload never waits
// for ffmpeg. A poisoned VideoState is left alone.
void on_page_load_started(AppState&);

// Exit: the running export, if any, is shut down here on the event-loop
// thread while VideoState stays locked, so the process ends after ffmpeg.
void on_exit(AppState&);

}
