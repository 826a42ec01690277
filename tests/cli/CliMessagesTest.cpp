// What velmora-cli prints about files: names with control characters reach a terminal or a log
// escaped, every other name as it is.

#include "cli/RunCli.h"

#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

// One case of PrintableText: name labels the generated test, text is the input bytes and printed
// is the exact string expected back.
struct TPrintableCase
{
    const char* name;
    std::string text;
    std::string printed;
};
// Lets gtest show a case by its name alone in its messages, so the raw control bytes of text are
// not written into the test log.
void PrintTo(const TPrintableCase& c, std::ostream* os)
{
    *os << c.name;
}

// The cases give the rules. Bytes below 0x20 and 0x7f become a backslash, x and two lowercase hex
// digits, so a newline gives \x0a. Valid UTF-8 stays as it is, unless it encodes a C1 control, in
// which case both of its bytes are escaped. Bytes that do not form valid UTF-8 are escaped one by
// one: in caf\xe9\x9b, \xe9 opens a three-byte sequence that the dot breaks, and a name cut inside
// a sequence is handled the same way. A backslash already in the name is not doubled.
const TPrintableCase kPrintableCases[] = {
    {"plain", "/home/ann/scans/page 1.jpg", "/home/ann/scans/page 1.jpg"},
    {"utf8", "/tmp/\xd1\x84\xd0\xbe\xd1\x82\xd0\xbe-\xe7\x85\xa7\xe7\x89\x87-\xf0\x9f\x93\xb7.png",
     "/tmp/\xd1\x84\xd0\xbe\xd1\x82\xd0\xbe-\xe7\x85\xa7\xe7\x89\x87-\xf0\x9f\x93\xb7.png"},
    {"escape_sequence", "a\x1b[2Jb.jpg", "a\\x1b[2Jb.jpg"},
    {"window_title", "\x1b]0;owned\x07.png", "\\x1b]0;owned\\x07.png"},
    {"newline_and_tab", "two\nlines\t.jpg", "two\\x0alines\\x09.jpg"},
    {"carriage_return_and_delete", "x\ry\x7f.jpg", "x\\x0dy\\x7f.jpg"},
    {"c1_control_in_utf8",
     "csi\xc2\x9b"
     "31m.jpg",
     "csi\\xc2\\x9b31m.jpg"},
    {"no_break_space_stays",
     "a\xc2\xa0"
     "b.jpg",
     "a\xc2\xa0"
     "b.jpg"},
    {"latin1_bytes", "caf\xe9\x9b.jpg", "caf\\xe9\\x9b.jpg"},
    {"cut_utf8_sequence", "end\xe7\x85", "end\\xe7\\x85"},
    {"backslash_stays", "C:\\x1b.jpg", "C:\\x1b.jpg"},
};

class PrintableText : public testing::TestWithParam<TPrintableCase>
{
};

TEST_P(PrintableText, EscapesControlCharactersOnly)
{
    EXPECT_EQ(cli::PrintableText(GetParam().text), GetParam().printed);
}

// The lambda names each generated test after its case, e.g.
// RunCli/PrintableText.EscapesControlCharactersOnly/utf8.
INSTANTIATE_TEST_SUITE_P(RunCli, PrintableText, testing::ValuesIn(kPrintableCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The exit status and everything RunCli wrote to its out and err streams during one run.
struct TCliRun
{
    int status = -1;
    std::string out;
    std::string err;
};

// Calls RunCli with argv[0] fixed to the program name and the arguments after it. The pointers
// stay valid because arguments outlives the call. terminal is passed straight through, so both the
// plain and the terminal form of the output can be checked without a real terminal.
TCliRun RunInProcess(const std::vector<std::string>& arguments, bool terminal)
{
    std::vector<const char*> argv{"velmora-cli"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    std::ostringstream out;
    std::ostringstream err;
    TCliRun run;
    run.status = cli::RunCli(static_cast<int>(argv.size()), argv.data(), out, err, terminal);
    run.out = out.str();
    run.err = err.str();
    return run;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Nothing of the names reaches the streams raw: the only escape character on err is the one
// that clears the progress bar on a terminal.
TEST(RunCli, FileNamesWithControlCharactersArePrintedEscaped)
{
    testsupport::TTempDir dir;
    // hostile holds ESC and BEL bytes; shown is the text that PrintableText must turn it into.
    const std::string hostile = "\x1b]0;owned\x07\x1b[2J";
    const std::string shown = "\\x1b]0;owned\\x07\\x1b[2J";
    const fs::path good = dir / "good.jpg";
    testsupport::WriteSolidJpeg(good, 8, 8, {});
    // Starts like a PNG but is cut short, so reading it fails and the run only warns, leaving that
    // page's place empty.
    const fs::path broken = dir / ("broken" + hostile + ".png");
    testsupport::WriteFileText(broken, "\x89PNG\r\n\x1a\n truncated");
    const fs::path out = dir / ("out" + hostile + ".pdf");

    // Each pass checks one output form. out is removed first, so the exists check proves that this
    // pass wrote it.
    for (const bool terminal : {false, true})
    {
        fs::remove(out);
        const TCliRun run =
            RunInProcess({"-o", out.string(), good.string(), broken.string()}, terminal);
        ASSERT_EQ(run.status, cli::kExitSuccess) << run.err;
        EXPECT_TRUE(fs::exists(out));
        // Only the hostile part is escaped; the temporary folder's own path has no control bytes
        // and is compared unchanged.
        EXPECT_EQ(run.out, (dir / "out").string() + shown + ".pdf\n");
        EXPECT_TRUE(Contains(run.err, "warning: cannot read " + (dir / "broken").string() + shown +
                                          ".png; its place stays empty."))
            << run.err;
        std::string err = run.err;
        // Removes each 4-byte clear-line sequence of the progress bar, searching again from the
        // start after every erase. Any ESC or BEL still left would have come from a file name.
        for (std::size_t at = err.find("\r\x1b[K"); at != std::string::npos;
             at = err.find("\r\x1b[K"))
            err.erase(at, 4);
        EXPECT_FALSE(Contains(err, "\x1b")) << run.err;
        EXPECT_FALSE(Contains(err, "\x07")) << run.err;
    }

    // Refusals and failures name the file the same way.
    const std::vector<std::vector<std::string>> refused = {
        {"-o", (dir / "x.pdf").string(), (dir / ("missing" + hostile + ".jpg")).string()},
        {"--per-page", (dir / ("nowhere" + hostile)).string(), good.string()},
        {"-o", (dir / ("no-folder" + hostile) / "x.pdf").string(), good.string()},
    };
    for (const std::vector<std::string>& arguments : refused)
    {
        const TCliRun run = RunInProcess(arguments, /*terminal=*/false);
        EXPECT_NE(run.status, cli::kExitSuccess) << run.err;
        EXPECT_TRUE(Contains(run.err, shown)) << run.err;
        EXPECT_FALSE(Contains(run.err, "\x1b")) << run.err;
    }
}

// A name in UTF-8, with spaces and punctuation, is printed byte for byte.
TEST(RunCli, PlainAndUtf8NamesArePrintedAsTheyAre)
{
    testsupport::TTempDir dir;
    // UTF-8 letters, accented letters, spaces, brackets and parentheses, none of which is a
    // control character.
    const std::string name = "\xe7\x85\xa7\xe7\x89\x87 d\xc3\xa9j\xc3\xa0 [1] (copy)";
    const fs::path good = dir / (name + ".jpg");
    testsupport::WriteSolidJpeg(good, 8, 8, {});
    const fs::path broken = dir / (name + ".png");
    testsupport::WriteFileText(broken, "not a picture");
    const fs::path out = dir / (name + ".pdf");
    const TCliRun run =
        RunInProcess({"-o", out.string(), good.string(), broken.string()}, /*terminal=*/false);
    ASSERT_EQ(run.status, cli::kExitSuccess) << run.err;
    // stdout names the output path exactly as given, followed by a newline.
    EXPECT_EQ(run.out, out.string() + "\n");
    // The semicolon right after the name shows that nothing was added to the name's bytes.
    EXPECT_TRUE(Contains(run.err, "warning: cannot read " + broken.string() + ";")) << run.err;
}

// A chain of folders below root whose whole path is longer than the system takes (PATH_MAX),
// made and removed step by step through descriptors; the deepest folder holds one picture.
class TDeepFolder
{
public:
    // Each step creates one 200-byte folder relative to the descriptor of the last, so no call is
    // given more than one name. The loop stops at the first level where the full path is longer
    // than PATH_MAX. For example, with a 50-byte root and PATH_MAX of 4096 that is 21 levels: 50 +
    // 20 * 201 = 4070 still fits, while 50 + 21 * 201 = 4271 does not.
    explicit TDeepFolder(const fs::path& root) : m_root(root)
    {
        int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        m_path = root;
        while (m_path.string().size() <= PATH_MAX)
        {
            ::mkdirat(fd, kName.c_str(), 0700);
            const int next = ::openat(fd, kName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
            m_path /= kName;
            ++m_levels;
        }
        const int picture = ::openat(fd, "a.jpg", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        // The picture copied in is root/a.jpg, so the caller must write that file before
        // constructing this object.
        const std::vector<std::uint8_t> bytes = testsupport::ReadFileBytes(m_root / "a.jpg");
        EXPECT_EQ(::write(picture, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(picture);
        ::close(fd);
    }
    ~TDeepFolder()
    {
        for (int level = m_levels; level > 0; --level)
        {
            std::string relative;
            for (int i = 0; i < level; ++i)
                relative += (i ? "/" : "") + kName;
            const int fd = ::open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            // Down to the folder above the one removed, so every call stays short.
            int parent = fd;
            for (int i = 0; i + 1 < level; ++i)
            {
                const int next =
                    ::openat(parent, kName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                ::close(parent);
                parent = next;
            }
            // Only the deepest folder holds files: the picture, and an x.pdf that a run given an
            // output there may have left.
            if (level == m_levels)
            {
                const int deepest =
                    ::openat(parent, kName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                for (const char* name : {"a.jpg", "x.pdf"})
                    ::unlinkat(deepest, name, 0);
                ::close(deepest);
            }
            ::unlinkat(parent, kName.c_str(), AT_REMOVEDIR);
            ::close(parent);
        }
    }
    TDeepFolder(const TDeepFolder&) = delete;
    TDeepFolder& operator=(const TDeepFolder&) = delete;

    const fs::path& Path() const { return m_path; }

private:
    // 200 bytes stays under the usual 255-byte limit for a single name, while about twenty levels
    // together pass PATH_MAX.
    inline static const std::string kName = std::string(200, 'd');
    fs::path m_root;
    fs::path m_path;
    int m_levels = 0;
};

// A folder that exists but whose path is longer than the system takes is refused with the
// system's reason, as input, as the --per-page folder and as the folder of -o alike.
TEST(RunCli, PathLongerThanTheSystemTakesIsReportedWithTheSystemsReason)
{
    testsupport::TTempDir dir;
    testsupport::WriteSolidJpeg(dir / "a.jpg", 8, 8, {});
    // Constructed after a.jpg exists in dir, because it copies that file into the deepest folder.
    // Being declared after dir, it is destroyed first, while dir still exists.
    const TDeepFolder deep(dir.Path());
    const std::string picture = (dir / "a.jpg").string();
    // The deep folder as input, a picture inside it as input, the deep folder for --per-page, and
    // an output inside it. Each must fail with the system's message for a name that is too long,
    // and not be reported as missing.
    const std::vector<std::vector<std::string>> cases = {
        {"-o", (dir / "out.pdf").string(), deep.Path().string()},
        {"-o", (dir / "out.pdf").string(), (deep.Path() / "a.jpg").string()},
        {"--per-page", deep.Path().string(), picture},
        {"-o", (deep.Path() / "x.pdf").string(), picture},
    };
    for (const std::vector<std::string>& arguments : cases)
    {
        const TCliRun run = RunInProcess(arguments, /*terminal=*/false);
        EXPECT_NE(run.status, cli::kExitSuccess) << run.err;
        EXPECT_TRUE(Contains(run.err, "File name too long")) << run.err;
        EXPECT_FALSE(Contains(run.err, "does not exist")) << run.err;
        EXPECT_FALSE(Contains(run.err, "no such file")) << run.err;
    }
    // No case may leave an out.pdf behind in dir.
    EXPECT_FALSE(fs::exists(dir / "out.pdf"));
}

} // namespace
