#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <utility>

namespace tl {

// A file opened for reading by seeking. Readers that must not load a file
// whole (video clips) get one of these.
class InputFile {
public:
    static std::expected<InputFile, std::string> open(std::filesystem::path const&);

    InputFile(InputFile&&) noexcept;
    InputFile& operator=(InputFile&&) noexcept;
    InputFile(InputFile const&) = delete;
    InputFile& operator=(InputFile const&) = delete;
    ~InputFile();

    std::expected<uint64_t, std::string> size() const;

    // Reads up to buffer.size() bytes at offset; fewer only at the end of the file.
    std::expected<size_t, std::string> read_at(uint64_t offset, std::span<std::byte> buffer) const;

    // Reads everything from the start.
    std::expected<std::string, std::string> read_all() const;

    int fd() const { return m_fd; }

private:
    explicit InputFile(int fd) : m_fd(fd) { }
    int m_fd = -1;
};

}
