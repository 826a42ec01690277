#include "convert/IFrameSource.h"
#include "convert/SettingsChoices.h"
#include "settings/TMessageTable.h"
#include "ui/TConversionRunner.h"
#include "ui/TDesktopServices.h"
#include "ui/TFrmEndMsg.h"
#include "ui/TFrmOutputFolder.h"
#include "ui/TFrmVelmora.h"
#include "ui/TLanguageApplier.h"
#include "ui/TThumbnailView.h"
#include "ui/TWindowEdition.h"
#include "ui/kit/TBitmapButton.h"
#include "ui/kit/TFlatCheckBox.h"
#include "ui/kit/TFlatComboBox.h"
#include "ui/kit/TFlatPanel.h"
#include "ui/kit/TProgressBar.h"
#include "ui/kit/TSpinEdit.h"

#include "UiTestSupport.h"
#include "support/PdfPageViews.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"
#include "ui/TFakeFileManager.h"
#include "ui/TModalWatch.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using testsupport::TModalWatch;
using testsupport::TTempDir;

const QString kPathNotExist = QStringLiteral("输出文件夹不存在。");
const QString kNotWrite = QStringLiteral("没有权限写入，请选择一个新的输出文件夹。");

settings::TMessageTable DefaultMessages()
{
    settings::TMessageTable messages;
    messages.LoadMessages(fs::path()); // no language file: the built-in texts
    return messages;
}

QString Text(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// ---- the output-folder dialog ----

struct TConfirmCase
{
    const char* name;
    std::string typed;    // "$tmp" stands for a writable temporary folder
    bool accepted;        // the dialog closes with OK
    std::string boxStart; // the folder named in the box ("$tmp" as above); unused when accepted
    bool notWrite;        // the box says "cannot write" (else "does not exist")
};
void PrintTo(const TConfirmCase& c, std::ostream* os)
{
    *os << c.name;
}

const TConfirmCase kConfirmCases[] = {
    {"empty", "", false, "", false},
    {"blanks only", "   ", false, "", false},
    {"missing folder", "$tmp/not-there", false, "$tmp/not-there", false},
    {"a file, not a folder", "$tmp/file.txt", false, "$tmp/file.txt", false},
    // /proc takes no new file, not even from root, whatever its permission bits say.
    {"read-only location", "/proc", false, "/proc", true},
    {"writable", "$tmp", true, "", false},
    {"blanks around are dropped", "  \t$tmp  ", true, "", false},
};

class ConfirmOutputFolderCase : public testing::TestWithParam<TConfirmCase>
{
};

std::string Expand(const std::string& text, const fs::path& tmp)
{
    std::string result = text;
    const std::string mark = "$tmp";
    for (auto at = result.find(mark); at != std::string::npos; at = result.find(mark))
        result.replace(at, mark.size(), tmp.string());
    return result;
}

TEST_P(ConfirmOutputFolderCase, AcceptsOnlyAnExistingFolderThatTakesAFile)
{
    const TConfirmCase& c = GetParam();
    TTempDir tmp;
    testsupport::WriteFileText(tmp / "file.txt", "x");
    const settings::TMessageTable messages = DefaultMessages();
    const fs::path before = "/remembered/before";
    fs::path folder = before;
    QStringList boxes;
    bool stayedOpen = false;
    bool sawOriginal = false;

    TModalWatch<ui::TFrmOutputFolder> dialogWatch(
        [&](ui::TFrmOutputFolder* dialog)
        {
            sawOriginal = dialog->EditFolder->text() == Text(before);
            EXPECT_EQ(dialog->size(), QSize(388, 165));
            dialog->EditFolder->setText(QString::fromStdString(Expand(c.typed, tmp.Path())));
            TModalWatch<QMessageBox> boxWatch(
                [&](QMessageBox* box)
                {
                    boxes << box->text();
                    box->accept();
                },
                /*required=*/false);
            dialog->BtnOk->click();
            stayedOpen = dialog->isVisible();
            if (stayedOpen)
                dialog->BtnCancel->click();
        });
    const bool confirmed = ui::ConfirmOutputFolder(folder, messages);
    EXPECT_TRUE(dialogWatch.Seen());
    EXPECT_TRUE(sawOriginal);
    EXPECT_EQ(confirmed, c.accepted);
    EXPECT_EQ(stayedOpen, !c.accepted);
    if (c.accepted)
    {
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
        EXPECT_EQ(folder, tmp.Path());
    }
    else
    {
        EXPECT_EQ(folder, before);
        const QString expected = QString::fromStdString(Expand(c.boxStart, tmp.Path())) + "\n" +
                                 (c.notWrite ? kNotWrite : kPathNotExist);
        EXPECT_EQ(boxes, QStringList{expected});
    }
}

INSTANTIATE_TEST_SUITE_P(TFrmOutputFolder, ConfirmOutputFolderCase,
                         testing::ValuesIn(kConfirmCases), testsupport::TCaseName());

// The browser puts a chosen folder into the edit only when a file can be made there; otherwise
// the box names the chosen folder and the edit keeps its text.
TEST(TFrmOutputFolder, BrowseTakesOnlyAWritableFolder)
{
    TTempDir tmp;
    const settings::TMessageTable messages = DefaultMessages();
    struct TPick
    {
        fs::path chosen;
        QString edit;
        QStringList boxes;
    };
    const std::vector<TPick> picks = {{tmp.Path(), Text(tmp.Path()), {}},
                                      {"/proc", QStringLiteral("/old"), {"/proc\n" + kNotWrite}}};
    for (const TPick& pick : picks)
    {
        SCOPED_TRACE(pick.chosen.string());
        ui::TFrmOutputFolder dialog(messages);
        dialog.EditFolder->setText(QStringLiteral("/old"));
        QStringList boxes;
        TModalWatch<QFileDialog> browserWatch(
            [&](QFileDialog* browser)
            {
                EXPECT_TRUE(browser->testOption(QFileDialog::ShowDirsOnly));
                EXPECT_EQ(browser->fileMode(), QFileDialog::Directory);
                // "/old" does not exist: the browser starts on the desktop or the home folder.
                EXPECT_NE(browser->directory().absolutePath(), QStringLiteral("/old"));
                browser->setDirectory(Text(pick.chosen.parent_path()));
                browser->selectFile(Text(pick.chosen));
                static_cast<QDialog*>(browser)->accept(); // as the Choose button does
            });
        TModalWatch<QMessageBox> boxWatch(
            [&](QMessageBox* box)
            {
                boxes << box->text();
                box->accept();
            },
            /*required=*/false);
        dialog.BtnBrowse->click();
        EXPECT_TRUE(browserWatch.Seen());
        EXPECT_EQ(dialog.EditFolder->text(), pick.edit);
        EXPECT_EQ(boxes, pick.boxes);
    }
}

// "Open" with no usable folder says so without naming a folder.
TEST(TFrmOutputFolder, OpenOfAMissingFolderSaysItDoesNotExist)
{
    const settings::TMessageTable messages = DefaultMessages();
    ui::TFrmOutputFolder dialog(messages);
    dialog.EditFolder->setText(QStringLiteral("  /no/such/folder "));
    QStringList boxes;
    TModalWatch<QMessageBox> boxWatch(
        [&](QMessageBox* box)
        {
            boxes << box->text();
            EXPECT_EQ(box->windowTitle(), QStringLiteral("提示"));
            EXPECT_EQ(box->icon(), QMessageBox::Information);
            box->accept();
        });
    dialog.BtnOpen->click();
    EXPECT_EQ(boxes, QStringList{kPathNotExist});
}

// ---- file URIs ----

struct TUriCase
{
    const char* name;
    std::string path;
    const char* uri;
};
void PrintTo(const TUriCase& c, std::ostream* os)
{
    *os << c.name;
}

const TUriCase kUriCases[] = {
    {"plain", "/home/ann/out.pdf", "file:///home/ann/out.pdf"},
    {"blank, comma, equals", "/tmp/a b,c=d.pdf", "file:///tmp/a%20b%2Cc%3Dd.pdf"},
    {"percent and hash", "/tmp/100%#1.pdf", "file:///tmp/100%25%231.pdf"},
    {"UTF-8 name", "/tmp/\xe5\x9b\xbe.pdf", "file:///tmp/%E5%9B%BE.pdf"},
    // A name in another encoding keeps its bytes: QString would have turned them into U+FFFD.
    {"not UTF-8", "/tmp/\xcd\xbc\xff.pdf", "file:///tmp/%CD%BC%FF.pdf"},
};

class FileUriCase : public testing::TestWithParam<TUriCase>
{
};

TEST_P(FileUriCase, IsMadeFromThePathsBytes)
{
    const TUriCase& c = GetParam();
    EXPECT_EQ(ui::TDesktopServices::FileUriFromPath(c.path), QString::fromLatin1(c.uri));
    const QUrl url = ui::TDesktopServices::FileUrlFromPath(c.path);
    EXPECT_TRUE(url.isValid());
    EXPECT_EQ(url.toEncoded(), QByteArray(c.uri));
}

INSTANTIATE_TEST_SUITE_P(TDesktopServices, FileUriCase, testing::ValuesIn(kUriCases),
                         testsupport::TCaseName());

// ---- the finish dialog ----

TEST(TFrmEndMsg, ShowsTheFileOrTheFolderAndKeepsTheFolder)
{
    ui::TFrmEndMsg single;
    single.SetResult(QStringLiteral("提示"), QStringLiteral("PDF文件创建成功。"), fs::path(),
                     "/data/out/book.pdf");
    EXPECT_EQ(single.windowTitle(), QStringLiteral("提示"));
    EXPECT_EQ(single.Label1->text(), QStringLiteral("PDF文件创建成功。"));
    EXPECT_EQ(single.Label2->toolTip(), QStringLiteral("/data/out/book.pdf"));
    EXPECT_EQ(single.Label2->text().remove(QChar(0x200B)), QStringLiteral("/data/out/book.pdf"));
    EXPECT_EQ(single.OutputFolder(), fs::path("/data/out"));

    ui::TFrmEndMsg perPage;
    perPage.SetResult(QStringLiteral("Info"), QStringLiteral("Done"), "/data/pages/", fs::path());
    EXPECT_EQ(perPage.Label2->toolTip(), QStringLiteral("/data/pages/"));
    EXPECT_EQ(perPage.OutputFolder(), fs::path("/data/pages"));
    EXPECT_TRUE(perPage.OutputFile().empty());
}

// The path shows with break opportunities after its separators, but what leaves the dialog is
// the path itself: selected and copied with the copy key or the menu, and as the accessible
// name that a screen reader reads.
TEST(TFrmEndMsg, CopiedAndAccessiblePathIsThePath)
{
    const QString path = QStringLiteral("/data/Über/图片/a-rather-long-folder-name/document.pdf");
    ui::TFrmEndMsg dialog;
    dialog.SetResult(QStringLiteral("Info"), QStringLiteral("Done"), fs::path(),
                     fs::path(path.toStdString()));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.Label2->text().count(QChar(0x200B)), path.count(QLatin1Char('/')));

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(dialog.Label2);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), path);

    QGuiApplication::clipboard()->clear();
    dialog.Label2->setFocus();
    QTest::keySequence(dialog.Label2, QKeySequence::SelectAll);
    ASSERT_TRUE(dialog.Label2->hasSelectedText());
    QTest::keySequence(dialog.Label2, QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), path);

    // Part of it, through the menu's Copy.
    QGuiApplication::clipboard()->clear();
    dialog.Label2->setSelection(0, 12); // "/​data/​Über"
    TModalWatch<QMenu> menuWatch(
        [](QMenu* menu)
        {
            for (QAction* action : menu->actions())
            {
                if (action->shortcut() == QKeySequence(QKeySequence::Copy))
                    action->trigger();
            }
            menu->close();
        });
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                dialog.Label2->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(dialog.Label2, &menuEvent);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QGuiApplication::clipboard()->text().isEmpty(); }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("/data/Über"));
    dialog.close();
}

// Return closes the dialog, also while the open button has the keyboard focus.
TEST(TFrmEndMsg, ReturnClosesEvenWithTheFocusOnTheOpenButton)
{
    ui::TFrmEndMsg dialog;
    dialog.SetResult(QStringLiteral("Info"), QStringLiteral("Done"), fs::path(),
                     "/data/out/book.pdf");
    dialog.show();
    dialog.BtnOpen->setFocus();
    QSignalSpy opened(dialog.BtnOpen, &QPushButton::clicked);
    QSignalSpy closed(dialog.BtnClose, &QPushButton::clicked);
    QTest::keyClick(dialog.BtnOpen, Qt::Key_Return);
    EXPECT_EQ(opened.count(), 0);
    EXPECT_EQ(closed.count(), 1);
}

// A long path without blanks wraps after its separators and the dialog grows until every line
// of it shows.
TEST(TFrmEndMsg, LongPathIsReadableInFull)
{
    std::string path;
    for (int i = 0; i < 12; ++i)
        path += "/a-rather-long-folder-name-" + std::to_string(i);
    path += "/document.pdf";
    ui::TFrmEndMsg dialog;
    const int designHeight = dialog.height();
    dialog.SetResult(QStringLiteral("提示"), QStringLiteral("PDF文件创建成功。"), fs::path(), path);
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_GT(dialog.height(), designHeight);
    EXPECT_LE(dialog.Label2->heightForWidth(dialog.Label2->width()), dialog.Label2->height());
    EXPECT_LE(dialog.Label2->geometry().bottom(), dialog.Panel1->geometry().top());
    EXPECT_EQ(dialog.Panel1->geometry().bottom(), dialog.height() - 1);
    dialog.close();
}

// Records what the desktop's opener is asked to open.
class TOpenRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened << url; }
};

class TFileManagerFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        m_service = testsupport::SharedFileManagerService();
        if (!m_service)
            GTEST_SKIP() << "no private session bus with the fake file manager (dbus-daemon "
                            "missing, or a bus was connected before)";
        m_service->Fake().ClearCalls();
        m_service->Register();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_recorder, "Open");
    }
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    testsupport::TFileManagerService* m_service = nullptr;
    TOpenRecorder m_recorder;
};

struct TRevealCase
{
    const char* name;
    const char* fileName;
    bool fileExists;
    bool fileManagerPresent;
    bool selected; // ShowItems with the file's URI; otherwise the folder is opened
};
void PrintTo(const TRevealCase& c, std::ostream* os)
{
    *os << c.name;
}

const TRevealCase kRevealCases[] = {
    {"plain file", "out.pdf", true, true, true},
    {"name with a blank", "my out.pdf", true, true, true},
    {"comma in the path", "a,b.pdf", true, true, false},
    {"equals sign in the path", "a=b.pdf", true, true, false},
    {"file gone", "out.pdf", false, true, false},
    {"no file manager", "out.pdf", true, false, false},
};

class RevealCase : public TFileManagerFixture, public testing::WithParamInterface<TRevealCase>
{
};

TEST_P(RevealCase, SelectsTheFileOrOpensItsFolder)
{
    const TRevealCase& c = GetParam();
    TTempDir tmp;
    const fs::path file = tmp / c.fileName;
    if (c.fileExists)
        testsupport::WriteFileText(file, "%PDF-1.4\n");
    if (!c.fileManagerPresent)
        m_service->Unregister();

    ui::TFrmEndMsg dialog;
    dialog.SetResult(QStringLiteral("提示"), QStringLiteral("PDF文件创建成功。"), fs::path(), file);
    dialog.BtnOpen->click();

    std::vector<testsupport::TFakeFileManager::TCall> calls = m_service->Fake().Calls();
    if (c.selected)
    {
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].method, QStringLiteral("ShowItems"));
        EXPECT_EQ(calls[0].uris, QStringList{ui::TDesktopServices::FileUriFromPath(file)});
        EXPECT_TRUE(m_recorder.opened.isEmpty());
    }
    else
    {
        EXPECT_TRUE(calls.empty());
        ASSERT_EQ(m_recorder.opened.size(), 1);
        EXPECT_EQ(m_recorder.opened[0], ui::TDesktopServices::FileUrlFromPath(tmp.Path()));
    }
    // The dialog stays open for another look.
    EXPECT_FALSE(dialog.result() == QDialog::Accepted);
}

INSTANTIATE_TEST_SUITE_P(TFrmEndMsg, RevealCase, testing::ValuesIn(kRevealCases),
                         testsupport::TCaseName());

TEST_F(TFileManagerFixture, PropertiesGoToTheFileManagerAndFailWithoutOne)
{
    TTempDir tmp;
    const fs::path file = tmp / "pic.jpg";
    testsupport::WriteFileText(file, "x");
    EXPECT_TRUE(ui::TDesktopServices::ShowItemProperties(file));
    m_service->Unregister();
    EXPECT_FALSE(ui::TDesktopServices::ShowItemProperties(file));
    const auto calls = m_service->Fake().Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, QStringLiteral("ShowItemProperties"));
    EXPECT_EQ(calls[0].uris, QStringList{ui::TDesktopServices::FileUriFromPath(file)});
}

// A blank address opens nothing; a web address and a file path reach the desktop's opener.
TEST_F(TFileManagerFixture, OpenDocumentSkipsABlankAddress)
{
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_recorder, "Open");
    ui::TDesktopServices::OpenDocument(QString());
    ui::TDesktopServices::OpenDocument(QStringLiteral("   "));
    EXPECT_TRUE(m_recorder.opened.isEmpty());
    ui::TDesktopServices::OpenDocument(QStringLiteral("https://example.org/help.html"));
    ui::TDesktopServices::OpenDocument(QStringLiteral(" /opt/velmora/help/en/guide.html "));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(m_recorder.opened,
              (QList<QUrl>{QUrl(QStringLiteral("https://example.org/help.html")),
                           QUrl(QStringLiteral("file:///opt/velmora/help/en/guide.html"))}));
}

// ---- the conversion runner ----

// The library's reader, slowed down so that a test can act while the job is under way.
class TSlowSource : public convert::IFrameSource
{
public:
    explicit TSlowSource(std::chrono::milliseconds delay) : m_delay(delay) {}
    std::optional<imaging::TReadResult> ProbeSize(const fs::path& path, int frame) const override
    {
        return convert::DefaultFrameSource().ProbeSize(path, frame);
    }
    imaging::TReadResult ReadFrame(const fs::path& path, const imaging::TReadRequest& request,
                                   imaging::TIEBitmap& bitmap) const override
    {
        std::this_thread::sleep_for(m_delay);
        return convert::DefaultFrameSource().ReadFrame(path, request, bitmap);
    }

private:
    std::chrono::milliseconds m_delay;
};

// A reader that reads the first pictures of a list at once and holds the others until the job
// is asked to stop: the job cannot end before the test stops it, however loaded the machine.
class TUntilStopSource : public TSlowSource
{
public:
    TUntilStopSource(const convert::TStopRequest& stop, std::vector<fs::path> readAtOnce)
        : TSlowSource(std::chrono::milliseconds(0)), m_stop(stop),
          m_readAtOnce(std::move(readAtOnce))
    {
    }
    imaging::TReadResult ReadFrame(const fs::path& path, const imaging::TReadRequest& request,
                                   imaging::TIEBitmap& bitmap) const override
    {
        if (std::find(m_readAtOnce.begin(), m_readAtOnce.end(), path) == m_readAtOnce.end())
        {
            while (!m_stop.Requested())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return TSlowSource::ReadFrame(path, request, bitmap);
    }

private:
    const convert::TStopRequest& m_stop;
    std::vector<fs::path> m_readAtOnce;
};

std::vector<convert::TPictureItem> MakePictures(const fs::path& folder, int count)
{
    std::vector<convert::TPictureItem> items;
    for (int i = 1; i <= count; ++i)
    {
        const fs::path path = folder / ("p" + std::to_string(i) + ".jpg");
        testsupport::WritePhotoJpeg(path, 120 + 10 * i, 90, static_cast<unsigned>(i));
        items.push_back({path});
    }
    return items;
}

// Waits (running events) until the condition holds or about ten seconds have passed.
template <typename TCondition> bool WaitFor(TCondition condition)
{
    for (int i = 0; i < 1000 && !condition(); ++i)
        QTest::qWait(10);
    return condition();
}

std::vector<fs::path> FolderNames(const fs::path& folder)
{
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The runner hands every report to the window's thread, in the job's order, and one Finished.
TEST(TConversionRunner, ReportsReachTheOwnersThreadInOrder)
{
    TTempDir tmp;
    const auto items = MakePictures(tmp.Path(), 5);
    ui::TConversionRunner runner;
    QStringList events;
    bool allOnOwnerThread = true;
    convert::TConversionOutcome outcome;
    auto note = [&](const QString& event)
    {
        allOnOwnerThread = allOnOwnerThread && QThread::currentThread() == runner.thread();
        events << event;
    };
    QObject::connect(&runner, &ui::TConversionRunner::Started,
                     [&](int count) { note(QStringLiteral("started %1").arg(count)); });
    QObject::connect(&runner, &ui::TConversionRunner::Progress,
                     [&](int done, int total)
                     { note(QStringLiteral("%1/%2").arg(done).arg(total)); });
    QObject::connect(&runner, &ui::TConversionRunner::FileSaved,
                     [&](const QString& file) { note("saved " + file); });
    QObject::connect(&runner, &ui::TConversionRunner::Finished,
                     [&](const convert::TConversionOutcome& result, bool stopped)
                     {
                         outcome = result;
                         note(stopped ? QStringLiteral("stopped") : QStringLiteral("finished"));
                     });
    convert::ConversionSettings settings;
    settings.merge = "2 x 2";
    runner.Start(items, settings, {tmp / "out.pdf", {}});
    EXPECT_TRUE(runner.IsRunning());
    EXPECT_THROW(runner.Start(items, settings, {tmp / "again.pdf", {}}), std::logic_error);
    ASSERT_TRUE(WaitFor([&] { return !runner.IsRunning(); }));
    const QStringList expected = {
        "started 5", "1/5", "2/5", "3/5", "4/5", "5/5", "saved " + Text(tmp / "out.pdf"),
        "finished"};
    EXPECT_EQ(events, expected);
    EXPECT_TRUE(allOnOwnerThread);
    EXPECT_TRUE(outcome.success);
    EXPECT_FALSE(fs::exists(tmp / "again.pdf"));
    const auto pages = testsupport::InspectPdf(tmp / "out.pdf");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].images.size(), 4u);
    EXPECT_EQ(pages[1].images.size(), 1u);
}

// Stopping a single-file job part way leaves the old document of that name exactly as it was
// and nothing else in the folder; a job abandoned by StopAndWait reports nothing more.
TEST(TConversionRunner, StoppedJobLeavesTheOldFileAndNoPartialFile)
{
    for (const bool waitForIt : {false, true})
    {
        SCOPED_TRACE(waitForIt ? "StopAndWait" : "RequestStop");
        TTempDir tmp;
        const auto items = MakePictures(tmp.Path(), 12);
        const fs::path target = tmp / "book.pdf";
        testsupport::WriteFileText(target, "%PDF-1.4 the old document\n");
        const auto before = FolderNames(tmp.Path());
        ui::TConversionRunner runner;
        const TUntilStopSource slow(runner.StopRequest(), {items[0].path, items[1].path});
        runner.SetFrameSource(&slow);
        int progress = 0;
        int finished = 0;
        bool stoppedFlag = false;
        convert::TConversionOutcome outcome;
        QObject::connect(&runner, &ui::TConversionRunner::Progress,
                         [&](int done, int) { progress = done; });
        QObject::connect(&runner, &ui::TConversionRunner::Finished,
                         [&](const convert::TConversionOutcome& result, bool stopped)
                         {
                             ++finished;
                             outcome = result;
                             stoppedFlag = stopped;
                         });
        runner.Start(items, convert::ConversionSettings{}, {target, {}});
        ASSERT_TRUE(WaitFor([&] { return progress >= 2; }));
        if (waitForIt)
        {
            runner.StopAndWait();
            EXPECT_FALSE(runner.IsRunning());
            QTest::qWait(50);
            EXPECT_EQ(finished, 0);
        }
        else
        {
            runner.RequestStop();
            ASSERT_TRUE(WaitFor([&] { return finished > 0; }));
            EXPECT_EQ(finished, 1);
            EXPECT_TRUE(stoppedFlag);
            EXPECT_EQ(outcome.end, convert::TConversionEnd::Stopped);
        }
        EXPECT_LT(progress, 12);
        EXPECT_EQ(testsupport::ReadFileText(target), "%PDF-1.4 the old document\n");
        EXPECT_EQ(FolderNames(tmp.Path()), before);
    }
}

// Sets an environment variable for the life of the object.
class TScopedEnvironment
{
public:
    TScopedEnvironment(const char* name, const char* value) : m_name(name) { qputenv(name, value); }
    ~TScopedEnvironment() { qunsetenv(m_name); }

private:
    const char* m_name;
};

// The windows write the same document as velmora-cli for the same pictures and settings, byte
// for byte once the date is fixed (the date then also fixes the file identifier).
TEST(TConversionRunner, WritesWhatTheCommandLineWrites)
{
    const TScopedEnvironment fixedDate("SOURCE_DATE_EPOCH", "1700000000");
    TTempDir tmp;
    auto items = MakePictures(tmp.Path(), 5);
    testsupport::WriteSolidPng(tmp / "p6.png", 50, 70, {20, 200, 90}, 128);
    items.push_back({tmp / "p6.png"});
    items[1].rotation = 90;

    convert::ConversionSettings settings;
    settings.merge = "2 x 2";
    settings.margin = 0.5;
    settings.position = 0;
    settings.pageNumbers = true;
    settings.compression = pdf::TCompression::Lzw;
    settings.quality = 40;
    settings.title = "Holiday";
    ui::TConversionRunner runner;
    runner.Start(items, settings, {tmp / "window.pdf", {}});
    ASSERT_TRUE(WaitFor([&] { return !runner.IsRunning(); }));

    std::vector<std::string> argv = {VELMORA_BIN_DIR "/velmora-cli",
                                     "-q",
                                     "-o",
                                     (tmp / "cli.pdf").string(),
                                     "--grid",
                                     "2x2",
                                     "--margin",
                                     "0.5",
                                     "--position",
                                     "top-left",
                                     "--page-numbers",
                                     "--compression",
                                     "lzw",
                                     "--resolution",
                                     "40",
                                     "--title",
                                     "Holiday"};
    for (const auto& item : items)
        argv.insert(argv.end(), {"--rotate", std::to_string(item.rotation), item.path.string()});
    const testsupport::TCommandResult cli = testsupport::RunCommand(argv);
    ASSERT_EQ(cli.exitCode, 0) << cli.output;

    const std::string window = testsupport::ReadFileText(tmp / "window.pdf");
    EXPECT_TRUE(testsupport::QpdfCheck(tmp / "window.pdf"));
    EXPECT_NE(window.find("/CreationDate (D:20231114221320"), std::string::npos);
    EXPECT_EQ(window, testsupport::ReadFileText(tmp / "cli.pdf"));
}

// ---- converting from the main window ----

// A main window with a program folder of its own (the shipped languages), a folder of pictures
// and a folder for the documents.
class TConvertWindow : public testing::Test
{
protected:
    TConvertWindow()
    {
        uitest::CopyShippedLanguages(m_program.Path());
        m_window = std::make_unique<ui::TFrmVelmora>(ui::CurrentWindowEdition(),
                                                     m_program.Path().string() + "/");
        m_window->show();
    }
    ~TConvertWindow() override
    {
        if (m_window)
            m_window->close();
    }

    // Adds the pictures to the list and waits until they are in.
    void Add(const std::vector<convert::TPictureItem>& items)
    {
        std::vector<fs::path> files;
        for (const auto& item : items)
            files.push_back(item.path);
        m_window->PictureList().AddPictureFiles(files);
        ASSERT_TRUE(WaitFor([this] { return !m_window->PictureList().IsAddingPictures(); }));
        uitest::ProcessEvents();
        ASSERT_EQ(m_window->PictureList().PictureCount(), static_cast<int>(items.size()));
    }

    void SetMerge(int index) { m_window->SettingsColumn().ComboBoxMerge->setCurrentIndex(index); }

    // Chooses the menu entry and answers the save dialog with file.
    void ConvertToFile(const fs::path& file)
    {
        TModalWatch<QFileDialog> saveWatch(
            [&](QFileDialog* dialog)
            {
                dialog->selectFile(Text(file));
                static_cast<QDialog*>(dialog)->accept(); // as the Save button does
            });
        m_window->Conversion().PM_DoS->trigger();
        EXPECT_TRUE(saveWatch.Seen());
    }

    // Chooses the menu entry and confirms folder (typed as given) in the output-folder dialog.
    void ConvertToFolder(const QString& folder)
    {
        TModalWatch<ui::TFrmOutputFolder> folderWatch(
            [&](ui::TFrmOutputFolder* dialog)
            {
                dialog->EditFolder->setText(folder);
                dialog->BtnOk->click();
            });
        m_window->Conversion().PM_DoM->trigger();
        EXPECT_TRUE(folderWatch.Seen());
    }

    // Waits for the end of the job and closes the finish dialog, giving what it showed.
    QString WaitForFinishDialog(QString* headline = nullptr)
    {
        QString shown;
        TModalWatch<ui::TFrmEndMsg> finishWatch(
            [&](ui::TFrmEndMsg* dialog)
            {
                EXPECT_EQ(dialog->windowTitle(), m_window->Message("MS_Info"));
                // Centred on the main window (within the frame the window system adds, which is
                // not known before the dialog shows).
                EXPECT_LE((dialog->frameGeometry().center() - m_window->frameGeometry().center())
                              .manhattanLength(),
                          8);
                if (headline)
                    *headline = dialog->Label1->text();
                shown = dialog->Label2->toolTip();
                // The controls are back and the panel is gone before the dialog shows.
                EXPECT_FALSE(m_window->BusyPanel().PanelState->isVisible());
                EXPECT_TRUE(m_window->Conversion().BtnConvert->isEnabled());
                dialog->BtnClose->click();
            });
        EXPECT_TRUE(WaitFor([&] { return finishWatch.Seen(); }));
        EXPECT_FALSE(m_window->Conversion().IsConverting());
        return shown;
    }

    TTempDir m_program;
    TTempDir m_pictures;
    TTempDir m_out;
    std::unique_ptr<ui::TFrmVelmora> m_window;
};

TEST_F(TConvertWindow, MenuOpensBelowTheButtonAndRefusesAnEmptyListOrATooLargeMargin)
{
    m_window->Conversion().BtnConvertClick();
    EXPECT_TRUE(m_window->Conversion().PopupMenuDo->isVisible());
    // Right below the button, from its left edge, unless the screen ends before the menu
    // does: then the menu moves left just enough.
    const QPoint corner = m_window->Conversion().BtnConvert->mapToGlobal(
        QPoint(0, m_window->Conversion().BtnConvert->height()));
    const QRect screen = m_window->screen()->geometry();
    const QRect menu = m_window->Conversion().PopupMenuDo->geometry();
    EXPECT_EQ(menu.top(), corner.y());
    EXPECT_EQ(menu.left(), std::min(corner.x(), screen.right() + 1 - menu.width()));
    m_window->Conversion().PopupMenuDo->hide();

    auto refusalOf = [&](QAction* entry)
    {
        QStringList boxes;
        TModalWatch<QMessageBox> boxWatch(
            [&](QMessageBox* box)
            {
                boxes << box->windowTitle() + "|" + box->text();
                EXPECT_EQ(box->icon(), QMessageBox::Information);
                box->accept();
            });
        TModalWatch<QFileDialog> noSaveDialog([](QFileDialog* dialog) { dialog->reject(); },
                                              /*required=*/false, /*timeoutMs=*/0);
        TModalWatch<ui::TFrmOutputFolder> noFolderDialog(
            [](ui::TFrmOutputFolder* dialog) { dialog->reject(); }, false, 0);
        entry->trigger();
        EXPECT_FALSE(noSaveDialog.Seen());
        EXPECT_FALSE(noFolderDialog.Seen());
        return boxes;
    };
    const QString info = m_window->Message("MS_Info") + "|";
    for (QAction* entry : {m_window->Conversion().PM_DoS, m_window->Conversion().PM_DoM})
        EXPECT_EQ(refusalOf(entry), QStringList{info + m_window->Message("MS_Tip4")});

    // A margin of 5 cm fits A4; on A6 (297 points wide) it leaves 14 points, under the 50 that
    // a page needs. Changing the paper does not correct the margin.
    Add(MakePictures(m_pictures.Path(), 1));
    m_window->SettingsColumn().SpinEditMargin->SetValue(5);
    m_window->SettingsColumn().ComboBoxSize->setCurrentIndex(6);
    for (QAction* entry : {m_window->Conversion().PM_DoS, m_window->Conversion().PM_DoM})
        EXPECT_EQ(refusalOf(entry), QStringList{info + m_window->Message("MS_Tip8")});
    EXPECT_FALSE(fs::exists(m_out / "p1.pdf"));
}

// Five pictures four to a page: one document of two pages, the finish dialog naming it.
TEST_F(TConvertWindow, FivePicturesTwoByTwoIntoOneDocument)
{
    Add(MakePictures(m_pictures.Path(), 5));
    SetMerge(5); // "2 x 2"
    TModalWatch<QFileDialog> saveWatch(
        [&](QFileDialog* dialog)
        {
            EXPECT_EQ(dialog->windowTitle(), m_window->Message("MS_SaveAs"));
            EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
            EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
            EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
            // The user sees the filter's name as the design gives it, and only PDF files.
            const auto* filterList = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_TRUE(filterList);
            EXPECT_EQ(filterList->count(), 1);
            EXPECT_EQ(filterList->currentText(), QStringLiteral("Adobe PDF (*.pdf)"));
            EXPECT_EQ(dialog->selectedNameFilter().section('(', -1), QStringLiteral("*.pdf)"));
            EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("pdf"));
            // A name typed without an extension gets ".pdf".
            dialog->selectFile(Text(m_out / "book"));
            static_cast<QDialog*>(dialog)->accept();
        });
    m_window->Conversion().PM_DoS->trigger();
    ASSERT_TRUE(saveWatch.Seen());
    QString headline;
    EXPECT_EQ(WaitForFinishDialog(&headline), Text(m_out / "book.pdf"));
    EXPECT_EQ(headline, m_window->Message("MS_Success"));

    const auto pages = testsupport::InspectPdf(m_out / "book.pdf");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].images.size(), 4u);
    EXPECT_EQ(pages[1].images.size(), 1u);
    EXPECT_TRUE(testsupport::QpdfCheck(m_out / "book.pdf"));
}

// The same pictures one document per page: two documents named after the last picture of
// each page, in the folder confirmed (blanks dropped), which the window remembers.
TEST_F(TConvertWindow, FivePicturesTwoByTwoOneDocumentPerPage)
{
    Add(MakePictures(m_pictures.Path(), 5));
    SetMerge(5);
    m_window->Conversion().OutPath = "/remembered";
    QString offered;
    TModalWatch<ui::TFrmOutputFolder> folderWatch(
        [&](ui::TFrmOutputFolder* dialog)
        {
            offered = dialog->EditFolder->text();
            // Centred on the screen (within the window system's frame, as above).
            EXPECT_LE(
                (dialog->frameGeometry().center() - dialog->screen()->availableGeometry().center())
                    .manhattanLength(),
                8);
            dialog->EditFolder->setText("  " + Text(m_out.Path()) + " ");
            dialog->BtnOk->click();
        });
    m_window->Conversion().PM_DoM->trigger();
    ASSERT_TRUE(folderWatch.Seen());
    EXPECT_EQ(offered, QStringLiteral("/remembered"));
    EXPECT_EQ(WaitForFinishDialog(), Text(m_out.Path()) + "/");
    EXPECT_EQ(m_window->Conversion().OutPath, m_out.Path().string());
    EXPECT_EQ(FolderNames(m_out.Path()), (std::vector<fs::path>{"p4.pdf", "p5.pdf"}));
    const auto first = testsupport::InspectPdf(m_out / "p4.pdf");
    const auto second = testsupport::InspectPdf(m_out / "p5.pdf");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].images.size(), 4u);
    EXPECT_EQ(second[0].images.size(), 1u);
}

// a.jpg and a.png one to a page: the second page (and the first too when a.pdf is already
// there) gets a time-stamped name; an existing a.pdf is never replaced.
TEST_F(TConvertWindow, SameBaseNameGetsATimeStampedNameAndNeverReplacesAFile)
{
    testsupport::WritePhotoJpeg(m_pictures / "a.jpg", 60, 40);
    testsupport::WriteSolidPng(m_pictures / "a.png", 40, 60, {10, 20, 200});
    Add({{m_pictures / "a.jpg"}, {m_pictures / "a.png"}});
    const std::regex stamped(R"(a-[0-9]{15}\.pdf)");
    for (const bool existing : {false, true})
    {
        SCOPED_TRACE(existing ? "a.pdf already there" : "empty folder");
        TTempDir out;
        if (existing)
            testsupport::WriteFileText(out / "a.pdf", "keep me");
        ConvertToFolder(Text(out.Path()));
        WaitForFinishDialog();
        const auto names = FolderNames(out.Path());
        ASSERT_EQ(names.size(), 3u - (existing ? 0u : 1u));
        int stampedCount = 0;
        for (const auto& name : names)
            stampedCount += std::regex_match(name.string(), stamped) ? 1 : 0;
        EXPECT_EQ(stampedCount, existing ? 2 : 1);
        EXPECT_TRUE(fs::exists(out / "a.pdf"));
        if (existing)
        {
            EXPECT_EQ(testsupport::ReadFileText(out / "a.pdf"), "keep me");
        }
    }
}

// While converting, the commands and settings are disabled, the list, help and the window's
// own buttons are not; afterwards the three controls that follow the paper choice get back
// the state they had, the others are enabled. The size fields are disabled before for a named
// paper and enabled for the custom size, so both a restore that enables everything and one that
// leaves them disabled fail.
TEST_F(TConvertWindow, ConvertingStateDisablesAndRestoresTheControls)
{
    ui::TFrmVelmora& w = *m_window;
    const struct
    {
        const char* name;
        int paper;
        bool sizeFieldsEnabled;
    } kCases[] = {{"A4", 4, false}, {"custom", convert::kCustomChoice, true}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        w.SettingsColumn().ComboBoxSize->setCurrentIndex(c.paper);
        const bool widthBefore = w.SettingsColumn().SpinEditWidth->isEnabled();
        const bool heightBefore = w.SettingsColumn().SpinEditHeight->isEnabled();
        ASSERT_EQ(widthBefore, c.sizeFieldsEnabled);
        ASSERT_EQ(heightBefore, c.sizeFieldsEnabled);
        w.SettingsColumn().CheckBoxHor->setEnabled(true);
        QWidget* const disabled[] = {
            w.PictureList().BtnOpenFiles,       w.PictureList().BtnOpenFolder,
            w.Conversion().BtnConvert,          w.SettingsColumn().ComboBoxSize,
            w.SettingsColumn().SpinEditScale,   w.SettingsColumn().SpinEditMargin,
            w.SettingsColumn().CheckBoxNum,     w.SettingsColumn().ComboBoxCop,
            w.SettingsColumn().SpinEditQuality, w.SettingsColumn().ComboBoxPos,
            w.SettingsColumn().ComboBoxMerge,   w.SettingsColumn().BtnPrev,
            w.SettingsColumn().EditTitle,       w.SettingsColumn().EditAuthor,
            w.SettingsColumn().EditSubject,     w.SettingsColumn().EditKeywords,
            w.SettingsColumn().CheckBoxHor,     w.SettingsColumn().SpinEditWidth,
            w.SettingsColumn().SpinEditHeight};
        QWidget* const usable[] = {w.PictureList().ImageEnMView,
                                   w.BtnHelp,
                                   w.BtnSysMinSize,
                                   w.BtnSysClose,
                                   w.PictureList().BtnAscend,
                                   w.PictureList().BtnDescend};
        w.SetConvertingState(true);
        for (QWidget* control : disabled)
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        for (QWidget* control : usable)
            EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
        EXPECT_TRUE(w.PictureList().PopupMenu1->isEnabled());
        w.SetConvertingState(false);
        EXPECT_TRUE(w.SettingsColumn().CheckBoxHor->isEnabled());
        EXPECT_EQ(w.SettingsColumn().SpinEditWidth->isEnabled(), widthBefore);
        EXPECT_EQ(w.SettingsColumn().SpinEditHeight->isEnabled(), heightBefore);
        for (QWidget* control : disabled)
        {
            if (control != w.SettingsColumn().SpinEditWidth &&
                control != w.SettingsColumn().SpinEditHeight)
            {
                EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
            }
        }
    }
}

// Every line of the dialogs' sections in the shipped language files reaches a control, and the
// window's language reaches the dialogs it opens.
TEST_F(TConvertWindow, DialogsSpeakTheWindowsLanguage)
{
    const settings::TMessageTable messages = DefaultMessages();
    for (const auto& entry :
         fs::directory_iterator(fs::path(VELMORA_SOURCE_DIR) / "resources/Languages"))
    {
        if (entry.path().extension() != ".isl")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        ui::TFrmOutputFolder folderDialog(messages);
        ui::TFrmEndMsg finishDialog;
        EXPECT_EQ(ui::UnreachedLanguageKeys(&folderDialog, "FrmOutputFolder", entry.path()),
                  std::vector<std::string>{});
        EXPECT_EQ(ui::UnreachedLanguageKeys(&finishDialog, "FrmEndMsg", entry.path()),
                  std::vector<std::string>{});
    }

    // The window runs in English (the language of a first start).
    ASSERT_EQ(m_window->CurrentLanguage(), "English");
    Add(MakePictures(m_pictures.Path(), 1));
    QString caption;
    QString okText;
    TModalWatch<ui::TFrmOutputFolder> folderWatch(
        [&](ui::TFrmOutputFolder* dialog)
        {
            caption = dialog->windowTitle();
            okText = dialog->BtnOk->text();
            dialog->EditFolder->setText(Text(m_out.Path()));
            dialog->BtnOk->click();
        });
    QString openText;
    TModalWatch<ui::TFrmEndMsg> finishWatch(
        [&](ui::TFrmEndMsg* dialog)
        {
            openText = dialog->BtnOpen->text();
            dialog->BtnClose->click();
        });
    m_window->Conversion().PM_DoM->trigger();
    EXPECT_TRUE(WaitFor([&] { return finishWatch.Seen(); }));
    EXPECT_EQ(caption, QStringLiteral("Confirm Output Folder"));
    EXPECT_EQ(okText, QStringLiteral("OK"));
    EXPECT_EQ(openText, QStringLiteral("Open Folder"));
}

// The job works on the list as it was when it started: emptying the list meanwhile changes
// nothing in the document.
TEST_F(TConvertWindow, ListMayChangeWhileTheJobRuns)
{
    Add(MakePictures(m_pictures.Path(), 6));
    TSlowSource slow(std::chrono::milliseconds(40));
    m_window->Conversion().ConversionRunner().SetFrameSource(&slow);
    ConvertToFile(m_out / "book.pdf");
    ASSERT_TRUE(m_window->Conversion().IsConverting());
    TModalWatch<QMessageBox> question([](QMessageBox* box)
                                      { box->button(QMessageBox::Yes)->click(); });
    m_window->PictureList().PM_DelAllClick();
    EXPECT_TRUE(question.Seen());
    EXPECT_EQ(m_window->PictureList().PictureCount(), 0);
    EXPECT_EQ(WaitForFinishDialog(), Text(m_out / "book.pdf"));
    EXPECT_EQ(testsupport::InspectPdf(m_out / "book.pdf").size(), 6u);
    m_window->Conversion().ConversionRunner().SetFrameSource(nullptr);
}

// A reader that holds every read until it is opened (the job stays in its first picture).
// Opened at the latest when it goes.
class TGatedSource : public TSlowSource
{
public:
    TGatedSource() : TSlowSource(std::chrono::milliseconds(0)) {}
    ~TGatedSource() override { Open(); }
    void Open()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }
    imaging::TReadResult ReadFrame(const fs::path& path, const imaging::TReadRequest& request,
                                   imaging::TIEBitmap& bitmap) const override
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_opened.wait(lock, [this] { return m_open; });
        }
        return TSlowSource::ReadFrame(path, request, bitmap);
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_opened;
    bool m_open = false;
};

// Adding pictures and converting may overlap: a batch added while a document is made and
// counted before the job ends leaves the window in the converting state (panel with the job's
// progress, commands and settings disabled) until the job ends; then all comes back.
TEST_F(TConvertWindow, BatchEndingDuringTheJobKeepsTheConvertingState)
{
    Add(MakePictures(m_pictures.Path(), 4));
    const TTempDir more;
    const auto added = MakePictures(more.Path(), 2);
    ui::TFrmVelmora& w = *m_window;
    TGatedSource gate;
    w.Conversion().ConversionRunner().SetFrameSource(&gate);
    ConvertToFile(m_out / "book.pdf");
    EXPECT_TRUE(w.Conversion().IsConverting());

    w.PictureList().AddPictureFiles({added[0].path, added[1].path});
    EXPECT_TRUE(w.PictureList().IsAddingPictures());
    EXPECT_EQ(w.BusyPanel().LabelWait->text(), w.Message("MS_Opening"));
    EXPECT_TRUE(WaitFor([&] { return !w.PictureList().IsAddingPictures(); }));
    uitest::ProcessEvents();
    EXPECT_EQ(w.PictureList().PictureCount(), 6);

    // The job still runs: the window stays as converting leaves it.
    EXPECT_TRUE(w.Conversion().IsConverting());
    EXPECT_TRUE(w.BusyPanel().PanelState->isVisible());
    EXPECT_EQ(w.BusyPanel().LabelWait->text(), w.Message("MS_Processing"));
    EXPECT_EQ(w.BusyPanel().RzProgressBar1->Total(), 4);
    QWidget* const disabled[] = {
        w.PictureList().BtnOpenFiles,      w.PictureList().BtnOpenFolder,
        w.Conversion().BtnConvert,         w.SettingsColumn().ComboBoxSize,
        w.SettingsColumn().SpinEditMargin, w.SettingsColumn().ComboBoxCop,
        w.SettingsColumn().ComboBoxMerge,  w.SettingsColumn().SpinEditQuality,
        w.SettingsColumn().EditTitle};
    for (QWidget* control : disabled)
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();

    gate.Open();
    EXPECT_EQ(WaitForFinishDialog(), Text(m_out / "book.pdf"));
    EXPECT_EQ(testsupport::InspectPdf(m_out / "book.pdf").size(), 4u);
    for (QWidget* control : disabled)
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    w.Conversion().ConversionRunner().SetFrameSource(nullptr);
}

// A reader that takes the documents' folder away when it reaches a given picture.
class TFolderRemovingSource : public TSlowSource
{
public:
    TFolderRemovingSource(fs::path trigger, fs::path folder)
        : TSlowSource(std::chrono::milliseconds(0)), m_trigger(std::move(trigger)),
          m_folder(std::move(folder))
    {
    }
    imaging::TReadResult ReadFrame(const fs::path& path, const imaging::TReadRequest& request,
                                   imaging::TIEBitmap& bitmap) const override
    {
        if (path == m_trigger)
        {
            std::error_code error;
            fs::remove_all(m_folder, error);
        }
        return TSlowSource::ReadFrame(path, request, bitmap);
    }

private:
    fs::path m_trigger;
    fs::path m_folder;
};

// A folder that disappears while the pages are written ends the job with the error box; the
// controls come back and no finish dialog is shown.
TEST_F(TConvertWindow, FolderGoneDuringTheJobGivesTheErrorBox)
{
    const auto items = MakePictures(m_pictures.Path(), 5);
    Add(items);
    const fs::path folder = m_out / "pages";
    fs::create_directory(folder);
    TFolderRemovingSource source(items[2].path, folder);
    m_window->Conversion().ConversionRunner().SetFrameSource(&source);

    QStringList boxes;
    TModalWatch<QMessageBox> errorWatch(
        [&](QMessageBox* box)
        {
            boxes << box->windowTitle() + "|" + box->text();
            EXPECT_EQ(box->icon(), QMessageBox::Critical);
            box->accept();
        });
    TModalWatch<ui::TFrmEndMsg> noFinish([](ui::TFrmEndMsg* dialog) { dialog->reject(); }, false);
    ConvertToFolder(Text(folder));
    EXPECT_TRUE(WaitFor([&] { return errorWatch.Seen(); }));
    EXPECT_EQ(boxes,
              QStringList{m_window->Message("MS_Error") + "|" + m_window->Message("MS_Tip5")});
    EXPECT_FALSE(noFinish.Seen());
    EXPECT_FALSE(m_window->Conversion().IsConverting());
    EXPECT_FALSE(m_window->BusyPanel().PanelState->isVisible());
    EXPECT_TRUE(m_window->Conversion().BtnConvert->isEnabled());
    m_window->Conversion().ConversionRunner().SetFrameSource(nullptr);
}

// Closing the window while a document is being made stops the job after its current picture:
// the old document of that name is left byte for byte, no partial file is left, and no dialog
// comes up after the window has gone.
TEST_F(TConvertWindow, ClosingDuringTheJobLeavesTheOldDocument)
{
    const auto items = MakePictures(m_pictures.Path(), 12);
    Add(items);
    const fs::path target = m_out / "book.pdf";
    testsupport::WriteFileText(target, "%PDF-1.4 the old document\n");
    ui::TConversionRunner& runner = m_window->Conversion().ConversionRunner();
    const TUntilStopSource slow(runner.StopRequest(), {items[0].path, items[1].path});
    runner.SetFrameSource(&slow);

    TModalWatch<QFileDialog> saveWatch(
        [&](QFileDialog* dialog)
        {
            // Replacing an existing file is asked first.
            TModalWatch<QMessageBox> replaceWatch([](QMessageBox* box)
                                                  { box->button(QMessageBox::Yes)->click(); });
            dialog->selectFile(Text(target));
            static_cast<QDialog*>(dialog)->accept();
            EXPECT_TRUE(replaceWatch.Seen());
        });
    m_window->Conversion().PM_DoS->trigger();
    ASSERT_TRUE(saveWatch.Seen());
    EXPECT_TRUE(m_window->Conversion().IsConverting());
    EXPECT_TRUE(m_window->BusyPanel().PanelState->isVisible());
    EXPECT_EQ(m_window->BusyPanel().LabelWait->text(), m_window->Message("MS_Processing"));
    EXPECT_EQ(m_window->BusyPanel().RzProgressBar1->Total(), 12);
    ASSERT_TRUE(WaitFor([&] { return m_window->BusyPanel().RzProgressBar1->Done() >= 2; }));

    TModalWatch<QDialog> noDialog([](QDialog* dialog) { dialog->reject(); }, false, 300);
    m_window->close();
    EXPECT_FALSE(m_window->Conversion().IsConverting());
    EXPECT_EQ(testsupport::ReadFileText(target), "%PDF-1.4 the old document\n");
    EXPECT_EQ(FolderNames(m_out.Path()), std::vector<fs::path>{"book.pdf"});
    QTest::qWait(300);
    EXPECT_FALSE(noDialog.Seen());
    m_window.reset();
}

} // namespace

#include "TConvertFromWindowTest.moc"
