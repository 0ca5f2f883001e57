#pragma once

#include "export/video_state.h"

namespace tl {

// The state the application keeps under management for the life of the
// process. Created by the run routine before any command can run.
struct AppState {
    VideoState video;
};

}
