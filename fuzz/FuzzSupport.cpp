/*
 * Gives fuzz targets a file path holding the current input, for code that only reads from paths.
 * One file per process is named on the first call, under TMPDIR or /tmp with the process id, and
 * removed at exit. Each call truncates and rewrites it, so the path holds only the latest input.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace fuzz
{

namespace
{

std::filesystem::path g_path;

void RemoveInputFile()
{
    if (!g_path.empty())
        ::unlink(g_path.c_str());
}

} // namespace

const std::filesystem::path& InputAsFile(const std::uint8_t* data, std::size_t size)
{
    if (g_path.empty())
    {
        const char* tmp = std::getenv("TMPDIR");
        g_path = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
                 ("velmora-fuzz-" + std::to_string(::getpid()) + ".input");
        std::atexit(RemoveInputFile);
    }
    const int fd = ::open(g_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot write " + g_path.string());
    for (std::size_t done = 0; done < size;)
    {
        // write may store fewer bytes than asked, so the loop continues from where it stopped.
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
        {
            ::close(fd);
            throw std::runtime_error("cannot write " + g_path.string());
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return g_path;
}

} // namespace fuzz
