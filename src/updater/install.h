#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "updater/minisign.h"

namespace tl::updater {

// The per-user install: `$TESSALOOM_INSTALL_DIR`, else
// `$XDG_DATA_HOME/com.bramo.tessaloom/app` (or ~/.local/share/…), holding the
// executable `tessaloom`.
std::string install_folder();
inline std::string installed_executable(std::string const& folder) { return folder + "/tessaloom"; }

inline constexpr uint64_t max_package_bytes = 512ull * 1024 * 1024;

// Verifies the package file against the signature text (key id, trusted
// comment naming `version`, the package's own signature) and only then puts
// it in place of the installed executable in one rename. The bytes written
// are checked once more against what was verified. Answers the installed path.
std::expected<std::string, std::string> verify_and_install(PublicKey const&, std::string_view signature_text,
    std::string_view version, std::string const& package_path, std::string const& folder);

}
