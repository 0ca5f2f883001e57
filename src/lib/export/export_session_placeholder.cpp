#include "export/video_state.h"

namespace tl {

// Placeholder until the export session lands: nothing can create a session yet.
class ExportSession { };

void ExportSessionDeleter::operator()(ExportSession* session) const { delete session; }

void shutdown_session(ExportSessionPtr) { }

}
