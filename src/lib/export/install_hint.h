#pragma once

#include <string>
#include <string_view>

namespace tl {

// The command that installs ffmpeg from the distribution's own packages, for
// an os-release text (ID, then each ID_LIKE in order); a plain description
// when the distribution is not one we know.
std::string ffmpeg_install_command(std::string_view os_release);

// The same for this machine (/etc/os-release, else /usr/lib/os-release).
std::string ffmpeg_install_command();

}
