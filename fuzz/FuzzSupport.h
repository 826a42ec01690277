#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace fuzz
{

// The readers read files, never memory: the input is put into one file of this process
// (in TMPDIR, removed at exit) and its path handed on.
const std::filesystem::path& InputAsFile(const std::uint8_t* data, std::size_t size);

} // namespace fuzz
