#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform
{

// Starting another program that lives on by itself.
class TDetachedProcess
{
public:
    // Starts `program` with the arguments as separate argv entries (no shell, so blanks and
    // quotes in an argument reach it unchanged), in a session of its own, with standard input
    // from /dev/null and the caller's other descriptors closed for it. Does not wait. Gives the
    // process id, or nothing when the program is missing or cannot be started; never throws.
    static std::optional<int> Start(const std::filesystem::path& program,
                                    const std::vector<std::string>& arguments);
};

} // namespace platform
