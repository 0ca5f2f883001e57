#pragma once

#include "app/event_sink.h"
#include "export/video_state.h"

namespace tl {

// The state the application keeps under management for the life of the
// process. Created by the run routine before any command can run.
struct AppState {
    VideoState video;
    // Set by whoever runs the commands (the window, the invoke tool) before
    // the first command; empty, events are dropped.
    EventSink events;
};

}
