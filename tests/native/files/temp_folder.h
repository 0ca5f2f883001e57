/*
 * Scratch-file helpers for tests: TempFolder makes a unique folder with mkdtemp and deletes the
 * whole tree when it goes out of scope. The free functions write, read back and list files in such
 * a folder as raw bytes.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <algorithm>
#include <iterator>
#include <vector>

#include <stdlib.h>

namespace tl::testing {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tl-files-XXXXXX").string();
        // mkdtemp fills in the trailing XXXXXX in place, which is why the pattern is a mutable
        // string whose buffer is passed.
        m_path = mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }

    std::string path(std::string const& name) const { return m_path + "/" + name; }
    std::string const& root() const { return m_path; }

private:
    std::string m_path;
};

inline void write_file(std::string const& path, std::string const& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string file_text(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    // Binary mode keeps the bytes unchanged, and the range runs until the stream buffer reports
    // end of file.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::string> names_in(std::string const& folder)
{
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator has no fixed order, so sorting lets tests compare against a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

}
