/*
 * Runs velmora-cli as a separate process, stops it with a signal partway through a long job, then
 * checks what it leaves on disk and what it logs. TChild forks and executes the program with
 * stdout and stderr going into one log file. It reads the child's state from /proc to tell when
 * the signal handlers are installed and when reading of pictures has begun, and WaitFor polls
 * those checks. ManyPictures copies one photo into hundreds of numbered files so the job lasts
 * long enough to be cut short. Each test sends its signal only after its waits have succeeded.
 */
#include "support/PdfPageViews.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using testsupport::TTempDir;

// Path of the built program; VELMORA_BIN_DIR is supplied by the build.
const std::string kCli = std::string(VELMORA_BIN_DIR) + "/velmora-cli";

// velmora-cli running as a child, its output going into a file.
class TChild
{
public:
    // In the child, the log file takes both stdout and stderr before execv replaces the process;
    // if execv returns, the child exits with 127. The parent keeps only the pid.
    TChild(const std::vector<std::string>& arguments, const fs::path& log)
    {
        m_pid = fork();
        if (m_pid == 0)
        {
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
            std::vector<char*> args{const_cast<char*>(kCli.c_str())};
            for (const std::string& a : arguments)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
    }
    ~TChild()
    {
        // A child that Wait has not reaped, for example after a failed ASSERT, is killed and
        // reaped so that no process outlives the test.
        if (m_pid > 0 && !m_reaped)
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t Pid() const { return m_pid; }
    // True while the child has a file of folder open.
    bool HasOpenFileIn(const fs::path& folder) const
    {
        std::error_code ec;
        // Each entry of /proc/<pid>/fd is a link to an open file. If the directory cannot be read,
        // for example because the child has already exited, the loop ends and the result is false.
        for (const auto& entry :
             fs::directory_iterator("/proc/" + std::to_string(m_pid) + "/fd", ec))
        {
            const fs::path target = fs::read_symlink(entry.path(), ec);
            if (!ec && target.parent_path() == folder)
                return true;
        }
        return false;
    }
    // True once the child catches signalNumber (its handler is installed).
    bool Catches(int signalNumber) const
    {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.starts_with("SigCgt:"))
                return (std::stoull(line.substr(7), nullptr, 16) >> (signalNumber - 1)) & 1;
        return false;
    }
    // The bytes the child has read so far (the pictures; the program's own files are
    // mapped, not read).
    std::uint64_t BytesRead() const
    {
        // rchar counts the bytes passed through read calls; a key that is not found gives 0.
        std::ifstream io("/proc/" + std::to_string(m_pid) + "/io");
        std::string key;
        std::uint64_t value = 0;
        while (io >> key >> value)
            if (key == "rchar:")
                return value;
        return 0;
    }
    // The exit status, or -1 when the child did not exit by itself.
    int Wait()
    {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_reaped = true;
        // A child that exits through its own handler yields its code, which in these tests is 128
        // plus the signal number. A child killed by the signal yields -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
};

template <typename Condition> bool WaitFor(Condition condition)
{
    // Polls every 5 ms, at most 6000 times (about 30 seconds), and returns false on timeout.
    for (int i = 0; i < 6000; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::vector<fs::path> FilesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path());
    // Sorted so the lists compare equal whatever the directory order, and so per-page files can be
    // checked by index.
    std::sort(files.begin(), files.end());
    return files;
}

// Many pictures, so that a stop comes long before the end. Returns their folder.
fs::path ManyPictures(const TTempDir& dir, int count)
{
    const fs::path folder = dir / "pictures";
    fs::create_directory(folder);
    testsupport::WritePhotoJpeg(folder / "p0000.jpg", 640, 480);
    for (int i = 1; i < count; ++i)
    {
        std::string name = std::to_string(i);
        // Zero-pads the number to four digits, so 7 gives p0007.jpg and name order matches number
        // order for counts up to 10000.
        name = "p" + std::string(4 - name.size(), '0') + name + ".jpg";
        fs::copy_file(folder / "p0000.jpg", folder / name);
    }
    return folder;
}

constexpr int kPictures = 300;

TEST(VelmoraCliSignals, InterruptOrHangUpInOneDocumentLeavesTheOldFileAndNoTemporaryFile)
{
    TTempDir dir;
    const fs::path pictures = ManyPictures(dir, kPictures);
    const fs::path outFolder = dir / "out";
    fs::create_directory(outFolder);
    const fs::path out = outFolder / "album.pdf";
    // Placeholder content that a stopped run must leave untouched.
    testsupport::WriteFileText(out, "the user's old document");
    struct TSignalCase
    {
        int signalNumber;
        int exitCode;
        const char* name;
    };
    for (const TSignalCase& c :
         {TSignalCase{SIGINT, 130, "SIGINT"}, TSignalCase{SIGHUP, 129, "SIGHUP"}})
    {
        SCOPED_TRACE(c.name);
        // Both signals share the same output path and log; each pass starts a fresh child, which
        // truncates the log.
        TChild child({"-j", "2", "-o", out.string(), pictures.string()}, dir / "log.txt");
        // Once the handlers are in place and a few pictures have been read (or one is seen
        // open), the job is under way.
        ASSERT_TRUE(WaitFor([&] { return child.Catches(c.signalNumber); }))
            << testsupport::ReadFileText(dir / "log.txt");
        // Counted from after the handlers are in place, so reads made during startup don't count.
        // More than four pictures' worth of reads, or a picture seen open, shows that the job has
        // started.
        const std::uint64_t before = child.BytesRead();
        const std::uint64_t picture = fs::file_size(pictures / "p0000.jpg");
        ASSERT_TRUE(WaitFor(
            [&]
            { return child.BytesRead() > before + 4 * picture || child.HasOpenFileIn(pictures); }))
            << testsupport::ReadFileText(dir / "log.txt");
        kill(child.Pid(), c.signalNumber);
        const int status = child.Wait();
        const std::string log = testsupport::ReadFileText(dir / "log.txt");
        // 130 is 128 plus SIGINT (2), and 129 is 128 plus SIGHUP (1).
        EXPECT_EQ(status, c.exitCode) << log;
        EXPECT_EQ(testsupport::ReadFileText(out), "the user's old document");
        // outFolder must hold album.pdf and nothing else, so any temporary output has been
        // removed.
        EXPECT_EQ(FilesIn(outFolder), std::vector<fs::path>{out});
        EXPECT_NE(log.find(std::string("Stopped by ") + c.name), std::string::npos) << log;
    }
}

TEST(VelmoraCliSignals, TerminateInPerPageModeKeepsTheWrittenPages)
{
    TTempDir dir;
    const fs::path pictures = ManyPictures(dir, kPictures);
    const fs::path outFolder = dir / "out";
    fs::create_directory(outFolder);
    TChild child({"--per-page", outFolder.string(), pictures.string()}, dir / "log.txt");
    // The first page file appearing shows that the per-page job is under way.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(outFolder / "p0000.pdf"); }))
        << testsupport::ReadFileText(dir / "log.txt");
    kill(child.Pid(), SIGTERM);
    // 143 is 128 plus SIGTERM (15).
    EXPECT_EQ(child.Wait(), 143) << testsupport::ReadFileText(dir / "log.txt");
    const std::vector<fs::path> kept = FilesIn(outFolder);
    ASSERT_FALSE(kept.empty());
    // Fewer pages than pictures proves the stop came before the end of the job.
    EXPECT_LT(kept.size(), static_cast<std::size_t>(kPictures));
    // The pages are p0000.pdf, p0001.pdf ... without a gap and each one complete.
    for (std::size_t i = 0; i < kept.size(); ++i)
    {
        std::string name = std::to_string(i);
        EXPECT_EQ(kept[i].filename(), "p" + std::string(4 - name.size(), '0') + name + ".pdf");
    }
    // Only the last page is checked, since it is the one written closest to the signal.
    EXPECT_TRUE(testsupport::QpdfCheck(kept.back()));
    EXPECT_NE(testsupport::ReadFileText(dir / "log.txt").find("Stopped by SIGTERM"),
              std::string::npos);
}

} // namespace
