// The main window's frame: creation and closing, the settings file, skin, shadow, the updater
// and help.
#include "UiTestSupport.h"

#include "settings/TComponentNames.h"
#include "support/TestSupport.h"
#include "ui/TFrmVelmora.h"
#include "ui/TWindowEdition.h"
#include "ui/kit/TBitmapButton.h"
#include "ui/kit/TFlatComboBox.h"
#include "ui/kit/TFormShadow.h"
#include "ui/kit/TSkin.h"
#include "ui/kit/TSpinEdit.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace
{

namespace fs = std::filesystem;

// A program folder of the test's own, with the shipped language files.
class TFrameTest : public ::testing::Test
{
protected:
    // Each test gets a fresh temporary folder with the shipped languages, so settings and updater
    // files never carry over between tests.
    TFrameTest() { uitest::CopyShippedLanguages(m_folder.Path()); }

    // A trailing slash, because the window is given the folder as a prefix string;
    // CreationFillsTheProgramValues compares it back as given.
    std::string ProgramFolder() const { return m_folder.Path().string() + "/"; }
    fs::path OptionsFile() const { return m_folder / "Options.ini"; }

    std::unique_ptr<ui::TFrmVelmora> MakeWindow()
    {
        return std::make_unique<ui::TFrmVelmora>(ui::CurrentWindowEdition(), ProgramFolder());
    }

    // A stand-in updater that writes its arguments, one a line, and a copy of the settings file
    // as it found it.
    void InstallFakeUpdater()
    {
        // The tests expect the window to run this file from the program folder.
        const fs::path script = m_folder / "upgrade";
        // The calls are written under a .tmp name and then moved, so WaitForFile never sees a
        // half-written file; each run ends with a -- line, which is why six arguments give seven
        // lines.
        testsupport::WriteFileText(script,
                                   "#!/bin/sh\n"
                                   "here=\"$(dirname \"$0\")\"\n"
                                   "cp \"$here/Options.ini\" \"$here/seen-options.ini\" "
                                   "2>/dev/null\n"
                                   "printf '%s\\n' \"$@\" >> \"$here/updater-calls.tmp\"\n"
                                   "echo -- >> \"$here/updater-calls.tmp\"\n"
                                   "mv \"$here/updater-calls.tmp\" \"$here/updater-calls\"\n");
        // owner_all gives the execute bit the shell needs; all other permissions are dropped.
        fs::permissions(script, fs::perms::owner_all);
    }

    fs::path UpdaterCalls() const { return m_folder / "updater-calls"; }

    // Runs the event loop until the file exists or the time is up; the time it took.
    std::chrono::milliseconds WaitForFile(const fs::path& file, std::chrono::milliseconds limit)
    {
        QElapsedTimer clock;
        clock.start();
        // The event loop must run so the window's timers and process signals fire; the short sleep
        // keeps the loop from spinning.
        while (!fs::exists(file) && clock.elapsed() < limit.count())
        {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::chrono::milliseconds(clock.elapsed());
    }

    void RunEventsFor(std::chrono::milliseconds time)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < time.count())
        {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Splits on newlines and drops a trailing carriage return, so CRLF files compare alike; empty
    // lines are kept, and tests that do not want them erase them.
    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream stream(text);
        for (std::string line; std::getline(stream, line);)
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    testsupport::TTempDir m_folder;
};

TEST_F(TFrameTest, EveryControlOfTheWindowExistsUnderItsName)
{
    // Test tools outside the program ask for the names as accessible descriptions.
    const uitest::TScopedEnvironment ids("VELMORA_ACCESSIBLE_IDS", "1");
    const auto window = MakeWindow();
    EXPECT_EQ(window->size(), QSize(962, 575));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    // Each named component of the FrmVelmora section for the current edition must exist under that
    // name; unnamed entries are skipped.
    for (const settings::TComponentInfo* component :
         settings::Components("FrmVelmora", settings::kCurrentEdition))
    {
        if (component->name.empty())
            continue;
        const QString name = QString::fromStdString(component->name);
        const QObject* object = window->findChild<QObject*>(name);
        // ASSERT stops the test at the first missing name instead of reading through a null
        // pointer.
        ASSERT_NE(object, nullptr) << component->name;
        // Only widgets carry an accessible description; other objects are checked for presence
        // alone.
        if (const auto* widget = qobject_cast<const QWidget*>(object))
        {
            EXPECT_EQ(widget->accessibleDescription(), name);
        }
    }
}

TEST_F(TFrameTest, CreationFillsTheProgramValuesAndHidesTheLanguageSelector)
{
    const auto window = MakeWindow();
    EXPECT_EQ(window->ProgramFolder(), ProgramFolder());
    EXPECT_EQ(window->SettingsFile(), OptionsFile());
    EXPECT_EQ(window->LabelVer->text(), "V3.1.0.0");
    EXPECT_EQ(window->CurrentLanguage(), "English");
    EXPECT_EQ(window->UpdatePosition(), 0);
    EXPECT_TRUE(window->TimerUpgrade->isActive());
    // Shown first, because isVisible is false for any widget of a hidden window and the checks
    // below would then pass whatever the language did.
    window->show();
    window->ApplyLanguage("Chinese", 1);
    EXPECT_FALSE(window->LabelLanguage->isVisible());
    EXPECT_FALSE(window->ImageLanguage->isVisible());
    window->close();
}

TEST_F(TFrameTest, CreationOrderKeepsTheStoredChoicesThroughTheLanguage)
{
    // The paper list is filled before the settings select its entry, the size fields follow the
    // loaded choice, and the language replaces the texts but keeps the selection.
    testsupport::WriteFileText(OptionsFile(), "[LANGUAGE]\nDefault=English\n[OPTION]\nSize=13\n"
                                              "Width=500\nHeight=700\nMargin=10\nPos=2\n");
    const auto window = MakeWindow();
    // Fourteen entries means the list was filled before the stored Size=13 was applied; index 13
    // is its last entry, the custom size.
    EXPECT_EQ(window->SettingsColumn().ComboBoxSize->count(), 14);
    EXPECT_EQ(window->SettingsColumn().ComboBoxSize->currentIndex(), 13);
    EXPECT_EQ(window->SettingsColumn().ComboBoxSize->currentText(), "Custom");
    // The custom entry enables the width field, which takes the stored 500 and, below, the height
    // 700.
    EXPECT_TRUE(window->SettingsColumn().SpinEditWidth->isEnabled());
    EXPECT_EQ(window->SettingsColumn().SpinEditWidth->IntValue(), 500);
    EXPECT_EQ(window->SettingsColumn().SpinEditHeight->IntValue(), 700);
    // Loading does not run the margin rule: 10 cm stays although it leaves no room.
    EXPECT_EQ(window->SettingsColumn().SpinEditMargin->text(), "10.0");
    EXPECT_EQ(window->SettingsColumn().ComboBoxPos->currentIndex(), 2);
    // Only the start is compared, the file count part of the line.
    EXPECT_EQ(window->LabelInfo->text().left(18), "0 files in the lis");
}

TEST_F(TFrameTest, WithoutTheLanguageFileTheMessagesKeepTheirBuiltInTexts)
{
    // A language with no file of its own in the folder, so nothing replaces the built-in texts.
    testsupport::WriteFileText(OptionsFile(), "[LANGUAGE]\nDefault=Klingon\n");
    const auto window = MakeWindow();
    EXPECT_EQ(window->CurrentLanguage(), "Klingon");
    EXPECT_EQ(window->Message("MS_Info"), QStringLiteral("提示"));
    EXPECT_EQ(window->Message("MS_Custom"), QStringLiteral("自定义"));
    EXPECT_FALSE(window->LabelInfo->text().isEmpty());
    // The design texts stay.
    EXPECT_EQ(window->PictureList().BtnOpenFiles->text(), QStringLiteral("选择图片"));
}

// A first run with no Options.ini writes the defaults on close: the LANGUAGE section and the
// thirteen OPTION keys from CurPath to PageNumber.
TEST_F(TFrameTest, FirstCloseWritesTheLanguageAndThirteenOptions)
{
    auto window = MakeWindow();
    window->close();
    const std::vector<std::string> expected = {
        "[LANGUAGE]", "Default=English", "[OPTION]",       "CurPath=",    "OutPath=",   "Cop=4",
        "Hor=0",      "Size=4",          "Scale=100",      "Width=595",   "Height=842", "Pos=4",
        "Merge=0",    "Margin=1",        "JPEGQuality=20", "PageNumber=0"};
    std::vector<std::string> lines = Lines(testsupport::ReadFileText(OptionsFile()));
    // The blank lines between sections are removed, so only headers and keys are compared, in
    // their order.
    std::erase(lines, std::string());
    EXPECT_EQ(lines, expected);
}

TEST_F(TFrameTest, SettingsGoToTheUserWhenTheProgramFolderCannotBeWritten)
{
    // Not even root may create files in /proc: it stands for a system-wide install.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME points into the test folder, so the fallback settings land there and never
    // in the real user's configuration.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(m_folder.Path().string()));
    {
        // The inner scope destroys the window, and its close has saved, before the environment is
        // restored.
        auto window = std::make_unique<ui::TFrmVelmora>(ui::CurrentWindowEdition(), "/proc/");
        EXPECT_EQ(window->SettingsFile(), m_folder / "velmora" / "Options.ini");
        window->close();
    }
    // Restored as it was: unset when it was unset, since qgetenv gives a null array only for a
    // missing variable.
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
    const std::string saved = testsupport::ReadFileText(m_folder / "velmora" / "Options.ini");
    EXPECT_NE(saved.find("[OPTION]"), std::string::npos) << saved;
}

TEST_F(TFrameTest, UpdaterStartsHalfASecondAfterStartAndNotAgainAtClose)
{
    InstallFakeUpdater();
    // The clock starts before the window, so the measured delay counts from creation.
    QElapsedTimer sinceStart;
    sinceStart.start();
    auto window = MakeWindow();
    WaitForFile(UpdaterCalls(), std::chrono::seconds(5));
    const qint64 startedAfter = sinceStart.elapsed();
    ASSERT_TRUE(fs::exists(UpdaterCalls()));
    // A lower bound a little under half a second, leaving room for timer granularity.
    EXPECT_GE(startedAfter, 450);
    const std::vector<std::string> calls = Lines(testsupport::ReadFileText(UpdaterCalls()));
    // Six arguments plus the -- line the script appends after each run.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0], "0"); // no X11 window offscreen
    EXPECT_EQ(calls[1], "Velmora^Picture^To^PDF");
    EXPECT_EQ(calls[2], "3.1.0.0");
    EXPECT_EQ(calls[3], "English");
    // rfind with position 0 only matches at the start, so this checks the argument begins with
    // that address.
    EXPECT_EQ(calls[4].rfind("https://www.quenlo.com/", 0), 0u) << calls[4];
    EXPECT_EQ(calls[5].rfind("https://www.quenlo.com", 0), 0u) << calls[5];

    // Removed before closing, so a second start at close would show up as a new file.
    fs::remove(UpdaterCalls());
    window->close();
    // Longer than the half-second delay, so a second start, had it been scheduled, would have
    // happened by now.
    RunEventsFor(std::chrono::milliseconds(700));
    EXPECT_FALSE(fs::exists(UpdaterCalls()));
}

TEST_F(TFrameTest, UpdaterLeftForTheCloseStartsAfterTheSettingsWereSaved)
{
    InstallFakeUpdater();
    // Pos=1 under [UPGRADE] defers the updater to the close: the timer is inactive after creation
    // and nothing runs within 800 ms.
    testsupport::WriteFileText(OptionsFile(), "[LANGUAGE]\nDefault=Chinese\n[UPGRADE]\nPos=1\n");
    auto window = MakeWindow();
    EXPECT_FALSE(window->TimerUpgrade->isActive());
    RunEventsFor(std::chrono::milliseconds(800));
    EXPECT_FALSE(fs::exists(UpdaterCalls()));

    window->close();
    WaitForFile(UpdaterCalls(), std::chrono::seconds(5));
    ASSERT_TRUE(fs::exists(UpdaterCalls()));
    const std::vector<std::string> calls = Lines(testsupport::ReadFileText(UpdaterCalls()));
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[1], "Velmora^图片转PDF");
    EXPECT_EQ(calls[3], "Chinese");
    EXPECT_EQ(calls[4].rfind("https://www.quenlo.cn/", 0), 0u) << calls[4];
    // The updater found the settings of this run already written.
    const std::string seen = testsupport::ReadFileText(m_folder / "seen-options.ini");
    EXPECT_NE(seen.find("[OPTION]"), std::string::npos) << seen;
    EXPECT_NE(seen.find("Pos=1"), std::string::npos) << seen;
}

TEST_F(TFrameTest, DraggingTheTopBandMovesTheWindowWithAnyButton)
{
    // Without a window manager to hand the move to, the window follows the mouse itself.
    const auto window = MakeWindow();
    window->show();
    // Each button in turn, starting from where the previous drag left the window.
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
    {
        const QPoint start = window->pos();
        const QPoint grip = window->LabelMove->mapToGlobal(QPoint(500, 60));
        const QPointF local(500, 60);
        // Press, move by (30, 20), release at (40, 25): the window must end 40, 25 from its start,
        // so the release position counts and not only the last move.
        QMouseEvent press(QEvent::MouseButtonPress, local, grip, button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(window->LabelMove, &press);
        QMouseEvent move(QEvent::MouseMove, local, grip + QPoint(30, 20), Qt::NoButton, button,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(window->LabelMove, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, local, grip + QPoint(40, 25), button,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window->LabelMove, &release);
        EXPECT_EQ(window->pos(), start + QPoint(40, 25)) << button;
    }
    window->close();
}

TEST_F(TFrameTest, ConvertMenuOpensBelowTheButtonAndMinimiseMinimises)
{
    const auto window = MakeWindow();
    window->show();
    // The button near the left of the (small) offscreen screen, so that the menu fits there.
    window->move(-600, 0);
    window->Conversion().BtnConvert->click();
    EXPECT_TRUE(window->Conversion().PopupMenuDo->isVisible());
    // The menu's top-left corner is the button's bottom-left corner in global coordinates.
    EXPECT_EQ(window->Conversion().PopupMenuDo->pos(),
              window->Conversion().BtnConvert->mapToGlobal(
                  QPoint(0, window->Conversion().BtnConvert->height())));
    window->Conversion().PopupMenuDo->hide();
    window->BtnSysMinSize->click();
    EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);
    window->close();
}

// Records the addresses handed to the desktop's opener.
class TUrlRecorder : public QObject
{
    Q_OBJECT

public:
    std::vector<QUrl> urls;

public slots:
    // The slot's name must match the "Open" string given to setUrlHandler, which invokes it by
    // name.
    void Open(const QUrl& url) { urls.push_back(url); }
};

struct THelpCase
{
    const char* name;
    const char* language;
    bool guidesShipped;
    const char* expected; // relative to the program folder for a shipped page
};

// Lets gtest print a case by its name instead of the bytes of the struct.
void PrintTo(const THelpCase& c, std::ostream* os)
{
    *os << c.name;
}

class THelpTest : public TFrameTest, public ::testing::WithParamInterface<THelpCase>
{
};

TEST_P(THelpTest, OpensTheGuideOfTheLanguage)
{
    const THelpCase& c = GetParam();
    // Guides only for en and zh, so the German run shows the fall back to the English guide.
    if (c.guidesShipped)
    {
        for (const char* language : {"en", "zh"})
        {
            fs::create_directories(m_folder / "help" / language);
            testsupport::WriteFileText(m_folder / "help" / language / "velmora_guide.html",
                                       "<html></html>");
        }
    }
    testsupport::WriteFileText(OptionsFile(),
                               std::string("[LANGUAGE]\nDefault=") + c.language + "\n");
    TUrlRecorder recorder;
    // Both schemes go to the recorder, so neither a local guide nor a web page is really opened.
    QDesktopServices::setUrlHandler("file", &recorder, "Open");
    QDesktopServices::setUrlHandler("https", &recorder, "Open");
    {
        // The window is destroyed inside this scope, before the handlers are removed.
        const auto window = MakeWindow();
        window->BtnHelp->click();
    }
    QDesktopServices::unsetUrlHandler("file");
    QDesktopServices::unsetUrlHandler("https");

    ASSERT_EQ(recorder.urls.size(), 1u);
    // A shipped guide is compared as a file URL of the program folder plus the relative path; a
    // web case is compared as written.
    const QString expected =
        c.guidesShipped
            ? QUrl::fromLocalFile(QString::fromStdString(ProgramFolder()) + c.expected).toString()
            : QString::fromUtf8(c.expected);
    EXPECT_EQ(recorder.urls[0].toString(), expected);
}

const THelpCase kHelpCases[] = {
    {"english-shipped", "English", true, "help/en/velmora_guide.html"},
    {"chinese-shipped", "Chinese", true, "help/zh/velmora_guide.html"},
    {"german-shipped", "German", true, "help/en/velmora_guide.html"},
    {"english-web", "English", false, "https://www.quenlo.com/help/velmora_guide.html"},
    {"chinese-web", "Chinese", false, "https://www.quenlo.cn/velmora_guide.html"},
};
INSTANTIATE_TEST_SUITE_P(TFrameTest, THelpTest, ::testing::ValuesIn(kHelpCases),
                         testsupport::TCaseName());

// ---- skin ----

struct TSliceCase
{
    const char* name;
    QRect source;
    QSize intermediate;
    QRect target;
};

struct TSkinLayoutCase
{
    const char* name;
    ui::kit::TSkinLayout layout;
    QSize face;
    QSize window;
    std::array<TSliceCase, 9> slices; // in painting order
};

void PrintTo(const TSkinLayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class TSkinSlicesTest : public ::testing::TestWithParam<TSkinLayoutCase>
{
};

TEST_P(TSkinSlicesTest, CutsTheFaceIntoNinePiecesInPaintingOrder)
{
    const TSkinLayoutCase& c = GetParam();
    const auto slices = ui::kit::SkinSlices(c.face, c.window, c.layout);
    // Each returned slice is compared with the expected one at the same index, so painting order
    // is part of the check.
    for (size_t i = 0; i < slices.size(); ++i)
    {
        SCOPED_TRACE(c.slices[i].name);
        EXPECT_EQ(slices[i].source, c.slices[i].source);
        EXPECT_EQ(slices[i].intermediate, c.slices[i].intermediate);
        EXPECT_EQ(slices[i].target, c.slices[i].target);
    }
}

// Stretched parts fill what the corners leave: for the main window the top spans 962 - 265 - 20 =
// 677, bottom and centre 962 - 20 - 20 = 922, the sides 575 - 130 - 30 = 415; for the small layout
// the top spans 568 - 40 - 40 = 488, the sides 516 - 40 - 20 = 456.
const TSkinLayoutCase kSkinLayouts[] = {
    {"main-window",
     ui::kit::TSkinLayout::Large,
     {300, 200},
     {962, 575},
     {{{"top-left", {0, 0, 265, 130}, {}, {0, 0, 265, 130}},
       {"top-right", {280, 0, 20, 130}, {}, {942, 0, 20, 130}},
       {"top", {266, 0, 15, 130}, {60, 130}, {265, 0, 677, 130}},
       {"bottom-left", {0, 170, 20, 30}, {}, {0, 545, 20, 30}},
       {"bottom-right", {280, 170, 20, 30}, {}, {942, 545, 20, 30}},
       {"left", {0, 130, 20, 40}, {20, 40}, {0, 130, 20, 415}},
       {"right", {280, 130, 20, 40}, {20, 40}, {942, 130, 20, 415}},
       {"bottom", {20, 170, 260, 30}, {260, 30}, {20, 545, 922, 30}},
       {"centre", {20, 130, 260, 40}, {260, 40}, {20, 130, 922, 415}}}}},
    {"layout-preview",
     ui::kit::TSkinLayout::Small,
     {100, 100},
     {568, 516},
     {{{"top-left", {0, 0, 40, 40}, {}, {0, 0, 40, 40}},
       {"top-right", {60, 0, 40, 40}, {}, {528, 0, 40, 40}},
       {"top", {41, 0, 20, 40}, {20, 40}, {40, 0, 488, 40}},
       {"bottom-left", {0, 80, 20, 20}, {}, {0, 496, 20, 20}},
       {"bottom-right", {80, 80, 20, 20}, {}, {548, 496, 20, 20}},
       {"left", {0, 40, 20, 40}, {20, 40}, {0, 40, 20, 456}},
       {"right", {80, 40, 20, 40}, {20, 40}, {548, 40, 20, 456}},
       {"bottom", {20, 80, 60, 20}, {60, 20}, {20, 496, 528, 20}},
       {"centre", {20, 40, 60, 40}, {60, 40}, {20, 40, 528, 456}}}}},
};
INSTANTIATE_TEST_SUITE_P(TSkin, TSkinSlicesTest, ::testing::ValuesIn(kSkinLayouts),
                         testsupport::TCaseName());

TEST(TSkin, EachPartOfTheFaceLandsOnItsPartOfTheWindow)
{
    // A face whose nine parts have nine colours; column 265 of the header is in no part.
    struct TPart
    {
        QRect face;
        QColor color;
        QPoint sample; // a point of the painted window where that part must show
    };
    const TPart parts[] = {
        {{0, 0, 265, 130}, Qt::red, {100, 60}},
        {{280, 0, 20, 130}, Qt::green, {950, 60}},
        {{266, 0, 15, 130}, Qt::blue, {600, 60}},
        {{0, 170, 20, 30}, Qt::yellow, {10, 560}},
        {{280, 170, 20, 30}, Qt::cyan, {950, 560}},
        {{0, 130, 20, 40}, Qt::magenta, {10, 300}},
        {{280, 130, 20, 40}, Qt::darkRed, {950, 300}},
        {{20, 170, 260, 30}, Qt::darkGreen, {480, 560}},
        {{20, 130, 260, 40}, Qt::darkBlue, {480, 300}},
    };
    QImage face(300, 200, QImage::Format_RGB32);
    // Black underneath, so any pixel left unpainted or taken from the gap column reads black and
    // fails the comparison.
    face.fill(Qt::black);
    {
        QPainter painter(&face);
        for (const TPart& part : parts)
            painter.fillRect(part.face, part.color);
    }
    const QImage skin = ui::kit::PaintSkin(face, {962, 575}, ui::kit::TSkinLayout::Large);
    ASSERT_EQ(skin.size(), QSize(962, 575));
    // Each sample point lies inside its part's target rectangle, e.g. (600, 60) in the top band
    // from x 265 to 941.
    for (const TPart& part : parts)
        EXPECT_EQ(QColor(skin.pixel(part.sample)), part.color)
            << part.sample.x() << "," << part.sample.y();
}

TEST(TSkin, MaskLeavesOutTheFirstColumnAndRowAndRoundsTheCorners)
{
    // The main window, the preview window and the small-layout window sizes.
    for (const QSize size : {QSize(962, 575), QSize(829, 591), QSize(568, 516)})
    {
        SCOPED_TRACE(size.width());
        const QRegion mask = ui::kit::SkinMask(size);
        const int w = size.width();
        const int h = size.height();
        // The first row and column are left out, and (1, 1), (w - 2, 1) and (w - 1, h - 1) fall in
        // the rounded corners.
        for (const QPoint outside : {QPoint(0, 0), QPoint(0, h / 2), QPoint(w / 2, 0), QPoint(1, 1),
                                     QPoint(w - 1, h - 1), QPoint(w - 2, 1)})
            EXPECT_FALSE(mask.contains(outside)) << outside.x() << "," << outside.y();
        for (const QPoint inside : {QPoint(1, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, h - 1),
                                    QPoint(w / 2, 1), QPoint(5, 5), QPoint(w - 5, h - 5)})
            EXPECT_TRUE(mask.contains(inside)) << inside.x() << "," << inside.y();
        // The mask begins at (1, 1) and reaches the last column and row.
        EXPECT_EQ(mask.boundingRect(), QRect(1, 1, w - 1, h - 1));
    }
}

TEST_F(TFrameTest, WindowIsCutToTheSkinOutline)
{
    const auto window = MakeWindow();
    // The window's mask is the skin outline at its design size, and the background is painted at
    // that full size.
    EXPECT_EQ(window->mask(), ui::kit::SkinMask({962, 575}));
    EXPECT_EQ(window->ImageBk->pixmap().size(), QSize(962, 575));
}

// ---- shadow ----

TEST(TFormShadow, HaloLiesOutsideTheWindowAndFadesAwayFromIt)
{
    // A 100x80 window with 16 pixels of halo on each side gives 132x112.
    const QImage alpha = ui::kit::TFormShadow::ShadowAlpha({100, 80}, QRegion(0, 0, 100, 80));
    ASSERT_EQ(alpha.size(), QSize(132, 112));
    auto at = [&](int x, int y) { return qGray(alpha.pixel(x, y)); };
    // The window itself (16..115 x 16..95 in the halo's plane) casts nothing on itself.
    for (const QPoint inside : {QPoint(16, 16), QPoint(115, 95), QPoint(66, 56), QPoint(16, 95)})
        EXPECT_EQ(at(inside.x(), inside.y()), 0);
    // One pixel out on every side there is shadow.
    for (const QPoint edge : {QPoint(15, 56), QPoint(116, 56), QPoint(66, 15), QPoint(66, 96)})
        EXPECT_GT(at(edge.x(), edge.y()), 0) << edge.x() << "," << edge.y();
    // The blur works in place, row by row from the top, so later rows see values already
    // blurred: above the window the halo is gone seven pixels out, while at the sides it thins
    // out over the whole margin and below it still reaches the edge.
    EXPECT_EQ(at(66, 9), 0);
    EXPECT_GT(at(66, 10), 0);
    EXPECT_EQ(at(0, 56), 0);
    EXPECT_GT(at(66, 111), 0);
    // Along row 56 the value never rises going outward over fifteen pixels, and left and right
    // mirror each other pixel for pixel.
    for (int out = 0; out < 15; ++out)
    {
        EXPECT_GE(at(15 - out, 56), at(14 - out, 56)) << out;
        EXPECT_EQ(at(15 - out, 56), at(116 + out, 56)) << out; // left and right alike
    }
}

TEST(TFormShadow, ColourTimesOpacityAndANewColourKeepsTheHalo)
{
    // The skin mask this time, so the window has rounded corners.
    const QImage alpha = ui::kit::TFormShadow::ShadowAlpha({100, 80}, ui::kit::SkinMask({100, 80}));
    const QImage blue = ui::kit::TFormShadow::ComposeShadow(alpha, QColor(74, 121, 161));
    const QImage red = ui::kit::TFormShadow::ComposeShadow(alpha, QColor(255, 0, 0));
    int shaded = 0;
    for (int y = 0; y < alpha.height(); ++y)
    {
        for (int x = 0; x < alpha.width(); ++x)
        {
            const int a = qGray(alpha.pixel(x, y));
            const QRgb pixel = blue.pixel(x, y);
            // Colour times opacity with integer division: alpha 128, say, gives red 74 * 128 / 255
            // = 37.
            ASSERT_EQ(qAlpha(pixel), a);
            ASSERT_EQ(qRed(pixel), 74 * a / 255);
            ASSERT_EQ(qGreen(pixel), 121 * a / 255);
            ASSERT_EQ(qBlue(pixel), 161 * a / 255);
            // Red keeps the same alpha as blue: changing the colour leaves the halo's shape alone.
            ASSERT_EQ(qAlpha(red.pixel(x, y)), a);
            shaded += a > 0;
        }
    }
    // At least one shaded pixel, so the loop above compared real shadow and not only zeros.
    EXPECT_GT(shaded, 0);
}

class TShadowFollowTest : public ::testing::Test
{
protected:
    // Forces compositing on for each test; the destructor hands the decision back with nullopt.
    TShadowFollowTest() { ui::kit::TFormShadow::OverrideCompositing(true); }
    ~TShadowFollowTest() override { ui::kit::TFormShadow::OverrideCompositing(std::nullopt); }
};

TEST_F(TShadowFollowTest, MovingRepositionsAndResizingRendersAgain)
{
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 200, 150);
    // Parented to the window, so it goes with it when the test ends.
    auto* shadow = new ui::kit::TFormShadow(&window);
    shadow->AttachForm(&window);
    shadow->SetShadowColor(QColor(74, 121, 161));
    window.show();
    shadow->SetShadowShown(true);
    uitest::ProcessEvents();
    ASSERT_TRUE(shadow->isVisible());
    // The shadow sits 16 pixels up and left and is 32 larger: 200x150 gives 232x182.
    EXPECT_EQ(shadow->geometry(),
              QRect(window.frameGeometry().topLeft() - QPoint(16, 16), QSize(232, 182)));
    const int renders = shadow->RenderCount();

    window.move(300, 250);
    uitest::ProcessEvents();
    EXPECT_EQ(shadow->pos(), window.frameGeometry().topLeft() - QPoint(16, 16));
    // A move only repositions; the render count stays the same.
    EXPECT_EQ(shadow->RenderCount(), renders);

    window.resize(220, 150);
    uitest::ProcessEvents();
    // A resize renders once more: width 220 gives 252.
    EXPECT_EQ(shadow->RenderCount(), renders + 1);
    EXPECT_EQ(shadow->size(), QSize(252, 182));

    window.showMinimized();
    uitest::ProcessEvents();
    EXPECT_FALSE(shadow->isVisible());
}

TEST(TFormShadow, WithoutACompositorThereIsNoShadowWindow)
{
    // No fixture here, so the override is undone at the end of the test by hand.
    ui::kit::TFormShadow::OverrideCompositing(false);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.resize(200, 150);
    auto* shadow = new ui::kit::TFormShadow(&window);
    shadow->AttachForm(&window);
    window.show();
    shadow->SetShadowShown(true);
    uitest::ProcessEvents();
    EXPECT_FALSE(shadow->isVisible());
    ui::kit::TFormShadow::OverrideCompositing(std::nullopt);
}

} // namespace

#include "TFrmVelmoraFrameTest.moc"
