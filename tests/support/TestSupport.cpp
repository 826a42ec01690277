/*
 * Test helpers built on POSIX processes and std::filesystem: a temporary folder that deletes
 * itself, running an outside program with its output captured, running code in a child process
 * under a file-size limit, whole-file reads and writes, a small binary PNM reader, and wrappers
 * around pdftoppm and qpdf. RenderPdfPage uses several of these in turn. It makes a TTempDir, has
 * RunCommand run pdftoppm into it, and reads the PPM back with ReadPnm before the folder is
 * removed on return. File reads and writes throw std::runtime_error on failure, and outside
 * programs report failure through their exit code.
 */
#include "support/TestSupport.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport
{

TTempDir::TTempDir()
{
    // Each candidate name is built from two random numbers. create_directory returns false when
    // the name is taken, so a clash just moves on to the next attempt, and after 100 failed
    // attempts the constructor throws.
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto candidate = std::filesystem::temp_directory_path() /
                               ("velmora-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec))
        {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary test folder");
}

TTempDir::~TTempDir()
{
    std::error_code ec;
    // Owner rights are added back first so that remove_all can still list and empty a folder whose
    // rights were taken away. Errors go into ec because a destructor must not throw.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

TCommandResult RunCommand(const std::vector<std::string>& argv)
{
    TCommandResult result;
    int pipeFds[2];
    // An empty argv or a failed pipe returns the default result (exitCode -1, no output) without
    // starting anything.
    if (argv.empty() || pipe(pipeFds) != 0)
        return result;
    const pid_t pid = fork();
    if (pid == 0)
    {
        // In the child, standard output and standard error both go into the pipe's write end, so
        // output holds them interleaved as they were written.
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        // Standard input comes from /dev/null, so a program that reads input sees end-of-file
        // instead of waiting.
        const int devNull = open("/dev/null", O_RDONLY);
        if (devNull >= 0)
            dup2(devNull, STDIN_FILENO);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // execvp searches PATH and returns only on failure; the child then exits with 127, which
        // the parent sees as the exit code.
        execvp(args[0], args.data());
        _exit(127);
    }
    // The parent closes its copy of the write end, or read would never reach end-of-file. Reading
    // everything before waitpid keeps a talkative child from blocking on a full pipe.
    close(pipeFds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    // pid > 0 rules out a failed fork. A child that was killed by a signal leaves exitCode at -1.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

int RunWithFileSizeLimit(std::uint64_t limitBytes, const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0)
    {
        std::signal(SIGXFSZ, SIG_IGN); // a write beyond the limit fails instead of killing
        // The soft and hard limits are both limitBytes, so the child cannot raise its own limit
        // again.
        const rlimit limit{static_cast<rlim_t>(limitBytes), static_cast<rlim_t>(limitBytes)};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Only the low 8 bits of body's result reach the parent; for example, a result of 256
        // arrives as 0.
        _exit(body());
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // The stream state after the write catches both a failed open and a short write.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFileText(const std::filesystem::path& path)
{
    const auto bytes = ReadFileBytes(path);
    return {bytes.begin(), bytes.end()};
}

std::set<std::string> FileNamesIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

void WriteFileText(const std::filesystem::path& path, const std::string& text)
{
    WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

TRgbImage ReadPnm(const std::filesystem::path& path)
{
    const auto bytes = ReadFileBytes(path);
    std::size_t pos = 0;
    // Returns the next header token and skips '#' comments up to the newline. pos is left on the
    // white space that ended the token, so the caller can step over exactly one byte after the
    // maximum value. At the end of the data the token may be empty, and std::stoi then throws.
    auto token = [&]()
    {
        std::string t;
        while (pos < bytes.size())
        {
            const char c = static_cast<char>(bytes[pos]);
            if (c == '#')
            {
                while (pos < bytes.size() && bytes[pos] != '\n')
                    ++pos;
            }
            else if (std::isspace(static_cast<unsigned char>(c)))
            {
                if (!t.empty())
                    break;
                ++pos;
            }
            else
            {
                t += c;
                ++pos;
            }
        }
        return t;
    };
    const std::string magic = token();
    TRgbImage image;
    image.width = std::stoi(token());
    image.height = std::stoi(token());
    const int maxValue = std::stoi(token());
    ++pos; // the single blank after the header
    if (maxValue != 255 || (magic != "P6" && magic != "P5"))
        throw std::runtime_error("unsupported PNM " + path.string());
    // The output is always three bytes per pixel, whatever the input's channel count.
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    image.pixels.resize(count * 3);
    const int channels = magic == "P6" ? 3 : 1;
    // The length is checked before copying, so a truncated file throws instead of reading past the
    // buffer.
    if (bytes.size() < pos + count * channels)
        throw std::runtime_error("short PNM " + path.string());
    for (std::size_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            image.pixels[i * 3 + c] = bytes[pos + i * channels + (channels == 3 ? c : 0)];
    return image;
}

TRgbImage RenderPdfPage(const std::filesystem::path& pdf, int page, int dpi)
{
    TTempDir dir;
    const auto prefix = dir / "page";
    // -singlefile keeps the page number out of the output name, which is why the file read back is
    // prefix plus ".ppm".
    const auto result =
        RunCommand({"pdftoppm", "-r", std::to_string(dpi), "-f", std::to_string(page), "-l",
                    std::to_string(page), "-singlefile", pdf.string(), prefix.string()});
    if (result.exitCode != 0)
    {
        ADD_FAILURE() << "pdftoppm failed on " << pdf << ": " << result.output;
        return {};
    }
    // dir is still alive here, and the folder is removed only after ReadPnm has returned.
    return ReadPnm(prefix.string() + ".ppm");
}

::testing::AssertionResult QpdfCheck(const std::filesystem::path& pdf)
{
    // Any non-zero exit code fails the check, and the message carries both the code and qpdf's
    // combined output.
    const auto result = RunCommand({"qpdf", "--check", pdf.string()});
    if (result.exitCode == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "qpdf --check " << pdf << " exited " << result.exitCode << ":\n"
           << result.output;
}

} // namespace testsupport
