// Faults that must lose nothing, through velmora-cli run as a child: whatever happens to a
// conversion (killed, a full disk, a file-size or descriptor limit, a read-only folder, a
// target that is no document, several conversions into one file), an existing target stays
// byte for byte as it was unless a complete new document replaced it, no stray file is left in
// the target folder or the temporary folder, and the reason is reported.

#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using testsupport::FileNamesIn;
using testsupport::ReadFileBytes;
using testsupport::TRgb;
using testsupport::TTempDir;

const std::string kCli = std::string(VELMORA_BIN_DIR) + "/velmora-cli";
const std::vector<std::uint8_t> kOldTarget = {'o', 'l', 'd', ' ', 'd', 'o', 'c', '\n'};

// What a child is given besides its arguments.
struct TChildSetup
{
    fs::path tempFolder;                  // TMPDIR
    rlim_t fileSizeLimit = RLIM_INFINITY; // RLIMIT_FSIZE
    rlim_t openFilesLimit = RLIM_INFINITY;
    bool ignoreFileSizeSignal = false;
    std::vector<std::string> extraEnvironment; // "NAME=value"
};

// velmora-cli running as a child; its standard output and error go to one pipe.
class TCliChild
{
public:
    TCliChild(const std::vector<std::string>& arguments, const TChildSetup& setup)
    {
        std::vector<std::string> environment = {"TMPDIR=" + setup.tempFolder.string(),
                                                "PATH=/usr/bin:/bin", "LC_ALL=C"};
        environment.insert(environment.end(), setup.extraEnvironment.begin(),
                           setup.extraEnvironment.end());
        std::vector<char*> argv{const_cast<char*>(kCli.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& variable : environment)
            envp.push_back(const_cast<char*>(variable.c_str()));
        envp.push_back(nullptr);

        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe");
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::dup2(fds[1], STDOUT_FILENO);
            ::dup2(fds[1], STDERR_FILENO);
            // Only the three standard descriptors, whatever the test runner left open: the
            // descriptor limits below count from there.
            ::close_range(3, ~0u, 0);
            if (setup.ignoreFileSizeSignal)
                std::signal(SIGXFSZ, SIG_IGN);
            const rlimit size{setup.fileSizeLimit, setup.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &size);
            if (setup.openFilesLimit != RLIM_INFINITY)
            {
                const rlimit files{setup.openFilesLimit, setup.openFilesLimit};
                ::setrlimit(RLIMIT_NOFILE, &files);
            }
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        m_output = fds[0];
    }
    ~TCliChild()
    {
        if (!m_reaped && m_pid > 0)
        {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0)
            ::close(m_output);
    }
    TCliChild(const TCliChild&) = delete;
    TCliChild& operator=(const TCliChild&) = delete;

    pid_t Pid() const { return m_pid; }

    // Waits for the end; the exit code, or 128 + the signal that ended it.
    int Wait()
    {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(m_output, buffer, sizeof buffer)) > 0)
            m_text.append(buffer, static_cast<std::size_t>(got));
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    const std::string& Output() const { return m_text; }

private:
    pid_t m_pid = -1;
    int m_output = -1;
    bool m_reaped = false;
    std::string m_text;
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A folder for the pictures, one for the document (holding an old one) and one as TMPDIR.
class CliFaultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directory(m_root / "pictures");
        fs::create_directory(m_root / "out");
        fs::create_directory(m_root / "tmp");
        testsupport::WriteFileBytes(Target(), kOldTarget);
    }

    fs::path Pictures() const { return m_root / "pictures"; }
    fs::path Out() const { return m_root / "out"; }
    fs::path Target() const { return Out() / "doc.pdf"; }
    TChildSetup Setup() const
    {
        TChildSetup setup;
        setup.tempFolder = m_root / "tmp";
        return setup;
    }

    // count photo-like JPEGs of width x height.
    std::vector<std::string> MakePhotos(int count, int width, int height)
    {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i)
        {
            const fs::path path = Pictures() / ("p" + std::to_string(1000 + i) + ".jpg");
            testsupport::WritePhotoJpeg(path, width, height, static_cast<unsigned>(i + 1));
            paths.push_back(path.string());
        }
        return paths;
    }

    // The target is the old document, byte for byte, and alone in its folder; the temporary
    // folder is empty.
    void ExpectNothingLost(const std::string& output)
    {
        EXPECT_EQ(ReadFileBytes(Target()), kOldTarget) << output;
        EXPECT_EQ(FileNamesIn(Out()), std::set<std::string>{"doc.pdf"}) << output;
        EXPECT_TRUE(FileNamesIn(m_root / "tmp").empty()) << output;
    }

    // The job failed (exit 2) naming the reason, said that the old document was kept, and
    // nothing was lost.
    void ExpectFailedLosingNothing(int code, const std::string& output, const std::string& reason)
    {
        EXPECT_EQ(code, 2) << output;
        EXPECT_TRUE(Contains(output, reason)) << output;
        EXPECT_TRUE(Contains(output, "was left as it was")) << output;
        ExpectNothingLost(output);
    }

    TTempDir m_root;
};

std::vector<std::string> Args(std::vector<std::string> first, const std::vector<std::string>& rest)
{
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

// A kill at any moment, while pictures are read or while the document is saved, leaves the
// old document or the complete new one, and never a stray file: the staged document and the
// spooled pictures have no names.
TEST_F(CliFaultTest, KilledAtAnyMomentLeavesTheOldDocumentOrTheNewOne)
{
    const std::vector<std::string> photos = MakePhotos(6, 480, 360);
    const auto started = std::chrono::steady_clock::now();
    {
        TCliChild child(Args({"-o", (Out() / "probe.pdf").string()}, photos), Setup());
        ASSERT_EQ(child.Wait(), 0) << child.Output();
    }
    const auto runTime = std::chrono::steady_clock::now() - started;
    fs::remove(Out() / "probe.pdf");

    int killed = 0;
    for (int step = 0; step < 6; ++step)
    {
        SCOPED_TRACE("kill after " + std::to_string(step) + "/6 of a run");
        TCliChild child(Args({"-o", Target().string()}, photos), Setup());
        std::this_thread::sleep_for(runTime * step / 6);
        ::kill(child.Pid(), SIGKILL);
        const int code = child.Wait();
        if (code == 128 + SIGKILL)
            ++killed;
        else
            ASSERT_EQ(code, 0) << child.Output();
        // Killed after the new document took its name, or not killed at all: it is complete.
        if (ReadFileBytes(Target()) != kOldTarget)
        {
            EXPECT_TRUE(testsupport::QpdfCheck(Target()));
            testsupport::WriteFileBytes(Target(), kOldTarget);
        }
        EXPECT_EQ(FileNamesIn(Out()), std::set<std::string>{"doc.pdf"});
        EXPECT_TRUE(FileNamesIn(m_root / "tmp").empty());
    }
    EXPECT_GT(killed, 0) << "every run ended before the kill";
}

// The write position of the child's unnamed staged document in folder (0 while none is being
// written): the system lists such a file as "<folder>/#<inode> (deleted)".
std::uint64_t StagedWritePosition(pid_t pid, const fs::path& folder)
{
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    const std::string prefix = folder.string() + "/#";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fds, ec))
    {
        const fs::path target = fs::read_symlink(entry.path(), ec);
        if (ec || target.string().rfind(prefix, 0) != 0)
            continue;
        std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" +
                           entry.path().filename().string());
        std::string key;
        std::uint64_t position = 0;
        if (info >> key >> position && key == "pos:" && position > 0)
            return position;
    }
    return 0;
}

// Killed while the document is being written out: the old document stays and the part that
// was written vanishes with the process.
TEST_F(CliFaultTest, KilledWhileSavingLeavesTheOldDocument)
{
    // Uncompressed pictures at full resolution make a save of several megabytes.
    const std::vector<std::string> photos = MakePhotos(10, 800, 600);
    bool killedWhileSaving = false;
    for (int attempt = 0; attempt < 5 && !killedWhileSaving; ++attempt)
    {
        TCliChild child(
            Args({"--compression", "none", "--resolution", "100", "-o", Target().string()}, photos),
            Setup());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (StagedWritePosition(child.Pid(), Out()) == 0 &&
               std::chrono::steady_clock::now() < deadline && ::kill(child.Pid(), 0) == 0)
            std::this_thread::yield();
        ::kill(child.Pid(), SIGKILL);
        const int code = child.Wait();
        if (code == 128 + SIGKILL && ReadFileBytes(Target()) == kOldTarget)
        {
            killedWhileSaving = true;
            ExpectNothingLost(child.Output());
        }
        else if (ReadFileBytes(Target()) != kOldTarget)
        {
            // The save ended before the kill: a complete document.
            EXPECT_TRUE(testsupport::QpdfCheck(Target()));
            testsupport::WriteFileBytes(Target(), kOldTarget);
        }
    }
    if (!killedWhileSaving)
        GTEST_SKIP() << "every save ended before the kill could reach it";
}

// A file-size limit makes a write fail part way (the spool or the document): the job fails
// with the system's reason. With SIGXFSZ at its default the limit kills the process instead;
// nothing is lost either way.
TEST_F(CliFaultTest, FileSizeLimitFailsTheJobAndLosesNothing)
{
    const std::vector<std::string> photos = MakePhotos(3, 400, 300);
    for (const bool ignoreSignal : {true, false})
    {
        SCOPED_TRACE(ignoreSignal ? "SIGXFSZ ignored" : "SIGXFSZ at its default");
        TChildSetup setup = Setup();
        setup.fileSizeLimit = 20'000;
        setup.ignoreFileSizeSignal = ignoreSignal;
        TCliChild child(Args({"-o", Target().string()}, photos), setup);
        const int code = child.Wait();
        if (code == 128 + SIGXFSZ)
        {
            EXPECT_FALSE(ignoreSignal);
            ExpectNothingLost(child.Output());
        }
        else
            ExpectFailedLosingNothing(code, child.Output(), "File too large");
    }
}

// The pictures' spool files share one descriptor: far more pictures than the process may open
// files are converted, every one of them placed.
TEST_F(CliFaultTest, OpenFilesDoNotGrowWithThePictures)
{
    std::vector<std::string> pictures;
    for (int i = 0; i < 150; ++i)
    {
        const fs::path path = Pictures() / ("s" + std::to_string(1000 + i) + ".png");
        testsupport::WriteSolidPng(path, 8, 8, TRgb{i, 100, 200}, 255);
        pictures.push_back(path.string());
    }
    TChildSetup setup = Setup();
    setup.openFilesLimit = 32;
    // Two threads, so that the pictures being read at once do not depend on the processors.
    TCliChild child(Args({"-j", "2", "-o", Target().string()}, pictures), setup);
    ASSERT_EQ(child.Wait(), 0) << child.Output();
    EXPECT_FALSE(Contains(child.Output(), "warning")) << child.Output();
    const testsupport::TCommandResult images =
        testsupport::RunCommand({"/usr/bin/pdfimages", "-list", Target().string()});
    ASSERT_EQ(images.exitCode, 0);
    // Two heading lines, then one line per image.
    EXPECT_EQ(std::count(images.output.begin(), images.output.end(), '\n'), 2 + 150);
    EXPECT_TRUE(FileNamesIn(m_root / "tmp").empty());
}

// Running out of descriptors is the machine's fault, not the pictures': the job fails (exit 2)
// instead of passing with empty pages.
TEST_F(CliFaultTest, NoDescriptorsLeftFailsTheJobInsteadOfEmptyingPages)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer runtime needs descriptors of its own under so tight a limit";
#endif
    const std::vector<std::string> photos = MakePhotos(4, 64, 48);
    for (const rlim_t limit : {4, 5, 6})
    {
        SCOPED_TRACE("open files at most " + std::to_string(limit));
        TChildSetup setup = Setup();
        setup.openFilesLimit = limit;
        TCliChild child(Args({"-o", Target().string()}, photos), setup);
        const int code = child.Wait();
        if (code == 0)
        {
            // Enough for this run after all: every picture placed, none skipped.
            EXPECT_FALSE(Contains(child.Output(), "warning")) << child.Output();
            testsupport::WriteFileBytes(Target(), kOldTarget);
            continue;
        }
        EXPECT_FALSE(Contains(child.Output(), "its place stays empty")) << child.Output();
        ExpectFailedLosingNothing(code, child.Output(), "Too many open files");
    }
}

// Targets that are not documents, or are files the conversion reads, are refused before
// anything is read (exit 1) and stay as they were.
TEST_F(CliFaultTest, TargetsThatMustNotBeReplaced)
{
    const std::vector<std::string> photos = MakePhotos(1, 40, 30);
    const fs::path settings = Out() / "Options.ini";
    testsupport::WriteFileText(settings, "[OPTION]\nCop=4\n");
    ASSERT_EQ(::mkfifo((Out() / "fifo").c_str(), 0600), 0);
    fs::create_symlink("fifo", Out() / "fifo-link.pdf");
    fs::create_hard_link(photos[0], Out() / "photo-link.pdf");
    struct TCase
    {
        std::string name;
        std::string target;
        std::string reason;
    };
    const TCase cases[] = {
        {"the settings file", settings.string(), "is the settings file"},
        {"an input", photos[0], "is one of the pictures"},
        {"a hard link to an input", (Out() / "photo-link.pdf").string(), "is one of the pictures"},
        {"a FIFO", (Out() / "fifo").string(), "is a pipe (FIFO)"},
        {"a link to a FIFO", (Out() / "fifo-link.pdf").string(), "is a pipe (FIFO)"},
        {"a device", "/dev/null", "is a device"},
    };
    const std::vector<std::uint8_t> photo = ReadFileBytes(photos[0]);
    for (const TCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        TCliChild child(Args({"-o", row.target, "--settings", settings.string()}, photos), Setup());
        EXPECT_EQ(child.Wait(), 1) << child.Output();
        EXPECT_TRUE(Contains(child.Output(), row.reason)) << child.Output();
    }
    EXPECT_EQ(testsupport::ReadFileText(settings), "[OPTION]\nCop=4\n");
    EXPECT_EQ(ReadFileBytes(photos[0]), photo);
    EXPECT_TRUE(fs::is_fifo(Out() / "fifo"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(FileNamesIn(Out()), (std::set<std::string>{"Options.ini", "doc.pdf", "fifo",
                                                         "fifo-link.pdf", "photo-link.pdf"}));
    EXPECT_TRUE(FileNamesIn(m_root / "tmp").empty());
}

// A target reached through a symbolic link is written through it: the link stays and the file
// it points at gets the new document with its permission bits.
TEST_F(CliFaultTest, TargetReachedThroughALinkIsWrittenThrough)
{
    const std::vector<std::string> photos = MakePhotos(1, 40, 30);
    fs::create_directory(m_root / "real");
    const fs::path real = m_root / "real" / "doc.pdf";
    testsupport::WriteFileBytes(real, kOldTarget);
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    fs::remove(Target());
    fs::create_symlink(real, Target());
    TCliChild child(Args({"-o", Target().string()}, photos), Setup());
    ASSERT_EQ(child.Wait(), 0) << child.Output();
    EXPECT_TRUE(fs::is_symlink(Target()));
    EXPECT_TRUE(testsupport::QpdfCheck(real));
    struct stat info
    {
    };
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(FileNamesIn(m_root / "real"), std::set<std::string>{"doc.pdf"});
    EXPECT_EQ(FileNamesIn(Out()), std::set<std::string>{"doc.pdf"});
}

// Four conversions into one target at once: each puts a complete document in place with one
// rename, so the target ends as exactly one of the four documents and nothing else is left.
TEST_F(CliFaultTest, FourConversionsIntoOneTargetLeaveOneCompleteDocument)
{
    const std::vector<std::string> photos = MakePhotos(4, 320, 240);
    TChildSetup setup = Setup();
    // Reproducible documents, so that each run's bytes are known beforehand.
    setup.extraEnvironment = {"SOURCE_DATE_EPOCH=1700000000"};
    std::set<std::vector<std::uint8_t>> expected;
    for (int i = 0; i < 4; ++i)
    {
        const fs::path alone = m_root / ("alone" + std::to_string(i) + ".pdf");
        TCliChild child({"-o", alone.string(), photos[static_cast<std::size_t>(i)]}, setup);
        ASSERT_EQ(child.Wait(), 0) << child.Output();
        expected.insert(ReadFileBytes(alone));
    }
    ASSERT_EQ(expected.size(), 4u);

    std::vector<std::unique_ptr<TCliChild>> children;
    for (int i = 0; i < 4; ++i)
        children.push_back(std::make_unique<TCliChild>(
            std::vector<std::string>{"-o", Target().string(), photos[static_cast<std::size_t>(i)]},
            setup));
    for (auto& child : children)
        EXPECT_EQ(child->Wait(), 0) << child->Output();
    EXPECT_EQ(expected.count(ReadFileBytes(Target())), 1u);
    EXPECT_EQ(FileNamesIn(Out()), std::set<std::string>{"doc.pdf"});
    EXPECT_TRUE(FileNamesIn(m_root / "tmp").empty());
}

// A picture that shrinks after the inputs were listed is reported as unreadable when its turn
// comes; the other pictures still make their pages.
TEST_F(CliFaultTest, PictureThatShrinksAfterListingIsReportedAndSkipped)
{
    std::vector<std::string> pictures = MakePhotos(24, 480, 360);
    const fs::path last = Pictures() / "z-last.png";
    testsupport::WriteSolidPng(last, 200, 200, TRgb{10, 20, 30}, 255);
    pictures.push_back(last.string());
    fs::create_directory(m_root / "pages");
    TCliChild child(Args({"-j", "1", "--per-page", (m_root / "pages").string()}, pictures),
                    Setup());
    // The first page on disk means the inputs were listed long ago; with one thread reading
    // ahead two pictures at most, the last picture is read only at the end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (FileNamesIn(m_root / "pages").empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    fs::resize_file(last, 40);
    ASSERT_EQ(child.Wait(), 0) << child.Output();
    EXPECT_TRUE(Contains(child.Output(), "warning: cannot read " + last.string()))
        << child.Output();
    // Its page is still made, empty, like that of any picture that cannot be read.
    EXPECT_EQ(FileNamesIn(m_root / "pages").size(), 25u);
    EXPECT_TRUE(FileNamesIn(m_root / "tmp").empty());
}

// A --per-page folder replaced by a symbolic link while the pages are written: no page lands
// where the link leads; the job fails with exit 2 naming the reason, and the pages written
// before stay in the folder the user chose.
TEST_F(CliFaultTest, PerPageFolderReplacedByALinkMidRunWritesNothingElsewhere)
{
    const std::vector<std::string> photos = MakePhotos(40, 480, 360);
    const fs::path pages = m_root / "pages";
    const fs::path moved = m_root / "pages-moved";
    const fs::path elsewhere = m_root / "elsewhere";
    fs::create_directory(pages);
    fs::create_directory(elsewhere);
    TCliChild child(Args({"-j", "1", "--per-page", pages.string()}, photos), Setup());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (FileNamesIn(pages).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    fs::rename(pages, moved);
    fs::create_directory_symlink(elsewhere, pages);
    const int code = child.Wait();
    if (code == 0 && FileNamesIn(moved).size() == photos.size())
        GTEST_SKIP() << "every page was written before the folder could be replaced";
    EXPECT_EQ(code, 2) << child.Output();
    EXPECT_TRUE(Contains(child.Output(), "moved or replaced")) << child.Output();
    EXPECT_TRUE(Contains(child.Output(), "written before the error were kept")) << child.Output();
    EXPECT_TRUE(FileNamesIn(elsewhere).empty());
    EXPECT_FALSE(FileNamesIn(moved).empty());
    EXPECT_TRUE(FileNamesIn(m_root / "tmp").empty());
}

// ---- faults that need a file system of their own (a small tmpfs, a read-only mount) ----

// A mount point made by the test and taken down at the end; skipped where mounting is not
// allowed.
class TMount
{
public:
    TMount(const fs::path& folder, const char* type, const char* source, unsigned long flags,
           const char* options)
        : m_folder(folder)
    {
        m_mounted = ::mount(source, folder.c_str(), type, flags, options) == 0;
        m_error = errno;
    }
    ~TMount()
    {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    TMount(const TMount&) = delete;
    TMount& operator=(const TMount&) = delete;
    bool Mounted() const { return m_mounted; }
    std::string Why() const { return std::strerror(m_error); }

private:
    fs::path m_folder;
    bool m_mounted = false;
    int m_error = 0;
};

TEST_F(CliFaultTest, FullDiskFailsTheJobAndLosesNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    const std::vector<std::string> photos = MakePhotos(6, 640, 480);
    struct TCase
    {
        const char* name;
        bool outputFull; // else the temporary folder is full
    };
    for (const TCase row :
         {TCase{"document folder full", true}, TCase{"temporary folder full", false}})
    {
        SCOPED_TRACE(row.name);
        const fs::path small = m_root / "small";
        fs::create_directory(small);
        TMount mount(small, "tmpfs", "tmpfs", 0, "size=64k");
        if (!mount.Mounted())
            GTEST_SKIP() << "cannot mount a tmpfs here: " << mount.Why();
        fs::path target = Target();
        TChildSetup setup = Setup();
        if (row.outputFull)
        {
            target = small / "doc.pdf";
            testsupport::WriteFileBytes(target, kOldTarget);
        }
        else
            setup.tempFolder = small;
        TCliChild child(Args({"-o", target.string()}, photos), setup);
        EXPECT_EQ(child.Wait(), 2) << child.Output();
        EXPECT_TRUE(Contains(child.Output(), "No space left on device")) << child.Output();
        EXPECT_TRUE(Contains(child.Output(), "was left as it was")) << child.Output();
        EXPECT_EQ(ReadFileBytes(target), kOldTarget);
        EXPECT_EQ(FileNamesIn(target.parent_path()), std::set<std::string>{"doc.pdf"});
        EXPECT_TRUE(FileNamesIn(setup.tempFolder).empty());
    }
}

// One document per page onto a disk that fills up: the pages written before keep their
// complete documents, the page that did not fit leaves nothing.
TEST_F(CliFaultTest, FullDiskInPerPageModeKeepsTheCompletePages)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    const std::vector<std::string> photos = MakePhotos(8, 640, 480);
    const fs::path small = m_root / "small";
    fs::create_directory(small);
    TMount mount(small, "tmpfs", "tmpfs", 0, "size=96k");
    if (!mount.Mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here: " << mount.Why();
    TCliChild child(Args({"--per-page", small.string()}, photos), Setup());
    EXPECT_EQ(child.Wait(), 2) << child.Output();
    EXPECT_TRUE(Contains(child.Output(), "No space left on device")) << child.Output();
    const std::set<std::string> pages = FileNamesIn(small);
    EXPECT_GT(pages.size(), 0u);
    EXPECT_LT(pages.size(), photos.size());
    for (const std::string& page : pages)
    {
        SCOPED_TRACE(page);
        EXPECT_EQ(page.front(), 'p'); // named after its picture: no staged file left
        EXPECT_TRUE(testsupport::QpdfCheck(small / page));
    }
    EXPECT_TRUE(FileNamesIn(m_root / "tmp").empty());
}

TEST_F(CliFaultTest, ReadOnlyFolderFailsTheJobAtOnce)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a read-only bind mount needs root (and root ignores mode bits)";
    const std::vector<std::string> photos = MakePhotos(2, 64, 48);
    TMount bind(Out(), nullptr, Out().c_str(), MS_BIND, nullptr);
    if (!bind.Mounted())
        GTEST_SKIP() << "cannot bind-mount here: " << bind.Why();
    TMount readOnly(Out(), nullptr, Out().c_str(), MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr);
    if (!readOnly.Mounted())
        GTEST_SKIP() << "cannot make the mount read-only: " << readOnly.Why();
    TCliChild child(Args({"-o", Target().string()}, photos), Setup());
    const int code = child.Wait();
    ExpectFailedLosingNothing(code, child.Output(), "Read-only file system");
}

} // namespace
