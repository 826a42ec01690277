// The earlier build (velmora-classic): the same main window driven by the earlier window
// edition. Its size and places, its fonts, the language selector it shows, the version label
// from the messages, the convert button that converts at once and reports in a message box, the
// double click that opens the preview at once, the smaller previews, and a settings file shared
// with the current build.
#include "UiTestSupport.h"

#include "support/PdfPageViews.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"
#include "ui/TEditionLayout.h"
#include "ui/TFrmPreview.h"
#include "ui/TFrmPreviewPDF.h"
#include "ui/TFrmVelmora.h"
#include "ui/TModalWatch.h"
#include "ui/TPreviewPageView.h"
#include "ui/TThumbnailView.h"
#include "ui/TWindowEdition.h"
#include "ui/kit/TBitmapButton.h"
#include "ui/kit/TFlatCheckBox.h"
#include "ui/kit/TFlatComboBox.h"
#include "ui/kit/TFlatPanel.h"
#include "ui/kit/TFormShadow.h"
#include "ui/kit/TSeparator.h"
#include "ui/kit/TSpinEdit.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using testsupport::TModalWatch;
using testsupport::TTempDir;

QString Text(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// The "key=" names of one section of an INI text, in file order.
std::vector<std::string> KeysOf(const std::string& ini, const std::string& section)
{
    std::vector<std::string> keys;
    std::istringstream lines(ini);
    std::string line;
    bool inside = false;
    while (std::getline(lines, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[')
        {
            inside = line == "[" + section + "]";
            continue;
        }
        if (inside && line.find('=') != std::string::npos)
            keys.push_back(line.substr(0, line.find('=')));
    }
    return keys;
}

// A program folder with the shipped languages and a settings file the test may write first.
class TClassicWindow : public testing::Test
{
protected:
    TClassicWindow() { uitest::CopyShippedLanguages(m_program.Path()); }
    ~TClassicWindow() override
    {
        if (m_window)
            m_window->close();
    }

    fs::path SettingsFile() const { return m_program / "Options.ini"; }
    void WriteSettings(const std::string& text)
    {
        testsupport::WriteFileText(SettingsFile(), text);
    }

    ui::TFrmVelmora& Open(const ui::TWindowEdition& edition = ui::EarlierWindowEdition())
    {
        m_window = std::make_unique<ui::TFrmVelmora>(edition, m_program.Path().string() + "/");
        m_window->show();
        return *m_window;
    }
    void CloseWindow()
    {
        m_window->close();
        m_window.reset();
    }

    void Add(int count)
    {
        std::vector<fs::path> files;
        for (int i = 1; i <= count; ++i)
        {
            files.push_back(m_pictures / ("p" + std::to_string(i) + ".jpg"));
            testsupport::WritePhotoJpeg(files.back(), 60 + 10 * i, 40, static_cast<unsigned>(i));
        }
        m_window->PictureList().AddPictureFiles(files);
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return !m_window->PictureList().IsAddingPictures(); }, 10000));
        uitest::ProcessEvents();
        ASSERT_EQ(m_window->PictureList().PictureCount(), count);
    }

    void Mouse(QWidget* target, QEvent::Type type, QPoint point, Qt::MouseButton button)
    {
        QMouseEvent event(type, point, target->mapToGlobal(point), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton
                                                             : Qt::MouseButtons(button),
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    TTempDir m_program;
    TTempDir m_pictures;
    TTempDir m_out;
    std::unique_ptr<ui::TFrmVelmora> m_window;
};

// ---- the window as designed ----

TEST_F(TClassicWindow, SmallerWindowWithoutTheCurrentBuildsMenusAndTimers)
{
    WriteSettings("[LANGUAGE]\nDefault=Chinese\n");
    ui::TFrmVelmora& window = Open();
    EXPECT_EQ(window.size(), QSize(812, 516));
    EXPECT_EQ(window.Edition(), settings::TEdition::Earlier);

    struct TPlace
    {
        QWidget* control;
        QRect geometry;
    };
    const TPlace places[] = {
        {window.Conversion().BtnConvert, {612, 28, 100, 82}},
        {window.BtnHelp, {718, 28, 82, 82}},
        {window.BtnSysClose, {757, 1, 47, 20}},
        {window.ImageLanguage, {607, 7, 18, 13}},
        {window.PictureList().RzPanel1, {8, 136, 560, 346}},
        {window.BusyPanel().PanelState, {142, 213, 271, 52}},
        {window.SettingsColumn().RzSeparator1, {574, 136, 225, 1}},
        {window.SettingsColumn().ComboBoxCop, {644, 238, 157, 21}},
        {window.SettingsColumn().SpinEditMargin, {644, 213, 50, 21}},
        {window.SettingsColumn().EditKeywords, {648, 456, 153, 21}},
        {window.SettingsColumn().CheckBoxNum, {782, 216, 19, 15}},
    };
    for (const TPlace& place : places)
        EXPECT_EQ(place.control->geometry(), place.geometry)
            << place.control->objectName().toStdString();
    // No vertical alignment: the labels stay at their design tops.
    EXPECT_EQ(window.SettingsColumn().LabelTitle->y(), 382);
    EXPECT_EQ(window.PictureList().LabelImage->y(), 118);
    EXPECT_EQ(window.LabelLanguage->pos(), QPoint(630, 6));
    // The paper list is 223 wide with a named paper, 116 with the picture-size choice, and the
    // page-number box keeps its place either way.
    EXPECT_EQ(window.SettingsColumn().ComboBoxSize->width(), 223);
    window.SettingsColumn().ComboBoxSize->setCurrentIndex(12);
    EXPECT_EQ(window.SettingsColumn().ComboBoxSize->width(), 116);
    EXPECT_EQ(window.SettingsColumn().CheckBoxNum->pos(), QPoint(782, 216));

    EXPECT_EQ(window.Conversion().PopupMenuDo, nullptr);
    EXPECT_EQ(window.Conversion().PM_DoS, nullptr);
    EXPECT_EQ(window.PictureList().TimerDbClik, nullptr);
    EXPECT_EQ(window.TimerUpgrade, nullptr);
    for (const char* name : {"PopupMenuDo", "PM_DoS", "PM_DoM", "TimerDbClik", "TimerUpgrade"})
        EXPECT_EQ(window.findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_TRUE(window.LabelLanguage->isVisible());
    EXPECT_TRUE(window.ImageLanguage->isVisible());
    EXPECT_EQ(window.LabelLanguage->cursor().shape(), Qt::ArrowCursor);
}

// Chinese: "宋体" 9 points is 12 pixels at 96 dpi; English: "Tahoma" 8 points, 11 pixels. The
// status labels keep white "Tahoma" 11 pixels whatever the language; the version label reads
// the language's "MS_Ver".
TEST_F(TClassicWindow, LanguageMenuFromTheLabelSwitchesTextsAndPointFonts)
{
    WriteSettings("[LANGUAGE]\nDefault=Chinese\n");
    ui::TFrmVelmora& window = Open();
    EXPECT_EQ(window.LabelVer->text(), QStringLiteral("版本 2.8.0.0"));
    EXPECT_EQ(window.font().pixelSize(), 12);
    EXPECT_EQ(window.Conversion().BtnConvert->font().pixelSize(), 12);
    EXPECT_FALSE(window.PictureList().LabelImage->font().bold());
    EXPECT_EQ(window.LabelInfo->font().pixelSize(), 11);
    EXPECT_EQ(window.BusyPanel().LabelWait->font().pixelSize(), 11);
    EXPECT_TRUE(window.LabelLanguage->font().bold());

    // The compression choice survives a change of language, as in the current build.
    window.SettingsColumn().ComboBoxCop->setCurrentIndex(3);

    // A click on " Language" opens the flag menu at the flag's bottom-left.
    Mouse(window.LabelLanguage, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    Mouse(window.LabelLanguage, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton);
    ASSERT_TRUE(window.PopupMenuLanguage->isVisible());
    EXPECT_EQ(window.PopupMenuLanguage->pos(),
              window.ImageLanguage->mapToGlobal(QPoint(0, window.ImageLanguage->height())));
    QAction* english = window.FindLanguageItem("English");
    ASSERT_NE(english, nullptr);
    english->trigger();
    window.PopupMenuLanguage->hide();

    EXPECT_EQ(window.CurrentLanguage(), "English");
    EXPECT_EQ(window.LabelVer->text(), QStringLiteral("Version 2.8.0.0"));
    EXPECT_EQ(window.font().pixelSize(), 11);
    EXPECT_EQ(window.LabelVer->font().pixelSize(), 11);
    EXPECT_TRUE(window.PictureList().LabelImage->font().bold());
    EXPECT_EQ(window.LabelInfo->font().pixelSize(), 11);
    EXPECT_TRUE(window.LabelLanguage->font().bold());
    EXPECT_EQ(window.SettingsColumn().LabelTitle->y(), 382);
    EXPECT_EQ(window.SettingsColumn().ComboBoxCop->currentIndex(), 3);

    // The choice is kept for the next start.
    CloseWindow();
    EXPECT_NE(testsupport::ReadFileText(SettingsFile()).find("Default=English"), std::string::npos);
}

// The tight settings column holds every shipped language: a label whose text is longer than
// the room up to its neighbour is condensed to fit, and a later language with a short text
// gives it back the window's font.
TEST_F(TClassicWindow, LongLabelsAreCondensedToTheirRoomAndWidenAgain)
{
    WriteSettings("[LANGUAGE]\nDefault=French\n");
    ui::TFrmVelmora& window = Open();
    const auto checkRooms = [&](const char* language)
    {
        SCOPED_TRACE(language);
        for (const ui::TControlPlace& place : ui::EarlierWindowEdition().places)
        {
            if (place.textLimit == 0)
                continue;
            const QString name = QString::fromUtf8(place.name.data(), place.name.size());
            auto* label = window.findChild<QLabel*>(name);
            ASSERT_NE(label, nullptr) << place.name;
            SCOPED_TRACE(label->text().toStdString());
            if (place.rightEdge > 0)
            {
                EXPECT_EQ(label->x() + label->width(), place.rightEdge);
                EXPECT_GE(label->x(), place.textLimit);
            }
            else
            {
                EXPECT_EQ(label->x(), place.left);
                EXPECT_LE(label->x() + label->width(), place.textLimit);
            }
        }
    };
    checkRooms("French");
    EXPECT_LT(window.SettingsColumn().LabelNum->font().stretch(), 100); // "Numéros de page"
    EXPECT_EQ(window.SettingsColumn().LabelNum->font().families(), window.font().families());

    for (const char* language : {"German", "English", "Chinese"})
    {
        QAction* item = window.FindLanguageItem(language);
        ASSERT_NE(item, nullptr) << language;
        item->trigger();
        checkRooms(language);
    }
    // In Chinese every label fits as it is, in the language's font.
    for (QLabel* label : {window.SettingsColumn().LabelNum, window.SettingsColumn().Labelcompress,
                          window.SettingsColumn().LabelMargin})
    {
        EXPECT_EQ(label->font().stretch(), window.font().stretch());
        EXPECT_EQ(label->font().families(), window.font().families());
        EXPECT_EQ(label->font().pixelSize(), window.font().pixelSize());
    }
}

// Without a language file the messages hold their built-in texts from the start, and the
// version label reads the built-in "MS_Ver".
TEST_F(TClassicWindow, VersionLabelWithoutLanguageFilesReadsTheBuiltInText)
{
    fs::remove_all(m_program / "Languages");
    ui::TFrmVelmora& window = Open();
    EXPECT_EQ(window.LabelVer->text(), QStringLiteral("版本 2.8.0.0"));
}

// The open dialog lists the formats under the picture library's own English names, led by an
// all-pictures and an all-files entry (no message texts of the current build's filter).
TEST_F(TClassicWindow, OpenDialogFilterComesFromThePictureLibrary)
{
    const QString filter = ui::LibraryOpenFilter();
    const QStringList parts = filter.split(QLatin1Char('|'));
    ASSERT_GE(parts.size(), 6);
    EXPECT_EQ(parts[0], QStringLiteral("All pictures"));
    EXPECT_TRUE(parts[1].contains(QStringLiteral("*.jpg")));
    EXPECT_TRUE(parts[1].contains(QStringLiteral("*.png")));
    EXPECT_EQ(parts[2], QStringLiteral("All files (*.*)"));
    EXPECT_EQ(parts[3], QStringLiteral("*.*"));
    EXPECT_EQ(parts.size() % 2, 1); // name and patterns in pairs, then the closing empty part
}

// ---- the settings file shared with the current build ----

TEST_F(TClassicWindow, FreshSettingsFileHoldsTheTwelveOptionKeys)
{
    Open();
    CloseWindow();
    const std::string ini = testsupport::ReadFileText(SettingsFile());
    EXPECT_EQ(KeysOf(ini, "LANGUAGE"), std::vector<std::string>{"Default"});
    EXPECT_EQ(KeysOf(ini, "OPTION"),
              (std::vector<std::string>{"CurPath", "Cop", "Hor", "Size", "Scale", "Width", "Height",
                                        "Pos", "Merge", "Margin", "JPEGQuality", "PageNumber"}));
    EXPECT_TRUE(KeysOf(ini, "UPGRADE").empty());
}

// Each build keeps the other's lines: the earlier build neither reads nor drops "UPGRADE" and
// "OutPath" (and starts no updater for Pos=1); the current build reads the earlier file as
// output folder = picture folder and update position 0.
TEST_F(TClassicWindow, EachBuildKeepsTheOthersLines)
{
    WriteSettings("[LANGUAGE]\nDefault=English\n[UPGRADE]\nPos=1\n[OPTION]\nCurPath=/pictures/\n"
                  "OutPath=/documents/\nCop=2\nMargin=2.5\n");
    {
        ui::TFrmVelmora& window = Open();
        EXPECT_EQ(window.UpdatePosition(), 0);
        EXPECT_TRUE(window.Conversion().OutPath.empty());
        EXPECT_EQ(window.PictureList().CurPath, "/pictures/");
        EXPECT_EQ(window.SettingsColumn().ComboBoxCop->currentIndex(), 2);
        window.PictureList().CurPath = "/other/";
        CloseWindow();
    }
    std::string ini = testsupport::ReadFileText(SettingsFile());
    EXPECT_NE(ini.find("[UPGRADE]\nPos=1\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("OutPath=/documents/\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("CurPath=/other/\n"), std::string::npos) << ini;

    // A file the earlier build wrote from scratch, read by the current build.
    fs::remove(SettingsFile());
    Open();
    m_window->PictureList().CurPath = "/scans/";
    CloseWindow();
    {
        ui::TFrmVelmora& current = Open(ui::CurrentWindowEdition());
        EXPECT_EQ(current.PictureList().CurPath, "/scans/");
        EXPECT_EQ(current.Conversion().OutPath, "/scans/");
        EXPECT_EQ(current.UpdatePosition(), 0);
        current.TimerUpgrade->stop(); // no updater from a test
        current.Conversion().OutPath = "/out/";
        CloseWindow();
    }
    // ... and the current build's "OutPath" survives the earlier build's next save.
    Open();
    CloseWindow();
    ini = testsupport::ReadFileText(SettingsFile());
    EXPECT_NE(ini.find("OutPath=/out/"), std::string::npos) << ini;
    EXPECT_EQ(KeysOf(ini, "OPTION").front(), "CurPath");
}

// ---- converting ----

TEST_F(TClassicWindow, ConvertButtonWithAnEmptyListAsksForPictures)
{
    WriteSettings("[LANGUAGE]\nDefault=Chinese\n");
    Open();
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    TModalWatch<QMessageBox> watch(
        [&](QMessageBox* box)
        {
            text = box->text();
            caption = box->windowTitle();
            icon = box->icon();
            box->accept();
        });
    m_window->Conversion().BtnConvert->click();
    ASSERT_TRUE(watch.Seen());
    EXPECT_EQ(text, QStringLiteral("请先选择图片文件，然后进行转换。"));
    EXPECT_EQ(caption, QStringLiteral("提示"));
    EXPECT_EQ(icon, QMessageBox::Information);
}

// The button goes straight to the save dialog (no menu); success is a plain message box: the
// full path, a line break, "MS_Success".
TEST_F(TClassicWindow, ConvertButtonSavesAtOnceAndReportsInAMessageBox)
{
    WriteSettings("[LANGUAGE]\nDefault=Chinese\n");
    Open();
    Add(3);
    const fs::path target = m_out / "book.pdf";
    TModalWatch<QFileDialog> saveWatch(
        [&](QFileDialog* dialog)
        {
            dialog->selectFile(Text(target));
            static_cast<QDialog*>(dialog)->accept();
        });
    m_window->Conversion().BtnConvert->click();
    ASSERT_TRUE(saveWatch.Seen());

    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    TModalWatch<QMessageBox> boxWatch(
        [&](QMessageBox* box)
        {
            text = box->text();
            caption = box->windowTitle();
            icon = box->icon();
            buttons = box->standardButtons();
            box->accept();
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxWatch.Seen(); }, 15000));
    EXPECT_EQ(text, Text(target) + QStringLiteral("\nPDF文件创建成功。"));
    EXPECT_EQ(caption, QStringLiteral("提示"));
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_EQ(buttons, QMessageBox::Ok);
    EXPECT_EQ(testsupport::InspectPdf(target).size(), 3u);
    EXPECT_FALSE(m_window->BusyPanel().PanelState->isVisible());
}

// The status line keeps "files" for a single picture.
TEST_F(TClassicWindow, StatusLineKeepsThePluralForOnePicture)
{
    WriteSettings("[LANGUAGE]\nDefault=English\n");
    Open();
    Add(1);
    EXPECT_EQ(m_window->LabelInfo->text(),
              QStringLiteral("1 files in the list. Click \"Convert\" to make a PDF file from the "
                             "pictures in the list."));
}

// ---- previews ----

// The double click opens the picture preview at once, inside the click's own handling: no
// timer runs between. The preview is the smaller one of this build.
TEST_F(TClassicWindow, DoubleClickOpensTheSmallerPicturePreviewAtOnce)
{
    Open();
    Add(2);
    ui::TThumbnailView& view = *m_window->PictureList().ImageEnMView;
    const QPoint point = view.CellRect(1).center();
    // A right click sets the menu's states (the double click goes through its preview item).
    Mouse(view.viewport(), QEvent::MouseButtonPress, point, Qt::RightButton);
    Mouse(view.viewport(), QEvent::MouseButtonRelease, point, Qt::RightButton);
    m_window->PictureList().PopupMenu1->hide();
    ASSERT_TRUE(m_window->PictureList().PM_Prev->isEnabled());

    QSize size;
    QPoint viewPlace;
    QPoint okPlace;
    int fontPixels = 0;
    int captionPixels = 0;
    TModalWatch<ui::TFrmPreview> watch(
        [&](ui::TFrmPreview* preview)
        {
            size = preview->size();
            viewPlace = preview->ImageEnView1->pos();
            okPlace = preview->BtnOk->pos();
            fontPixels = preview->LabelFile1->font().pixelSize();
            captionPixels = preview->LabelCaption->font().pixelSize();
            preview->BtnOk->click();
        });
    Mouse(view.viewport(), QEvent::MouseButtonPress, point, Qt::LeftButton);
    Mouse(view.viewport(), QEvent::MouseButtonRelease, point, Qt::LeftButton);
    Mouse(view.viewport(), QEvent::MouseButtonDblClick, point, Qt::LeftButton);
    // No event processing between: the preview has already been shown and closed.
    EXPECT_TRUE(watch.Seen());
    Mouse(view.viewport(), QEvent::MouseButtonRelease, point, Qt::LeftButton);
    EXPECT_EQ(size, QSize(634, 452));
    EXPECT_EQ(viewPlace, QPoint(8, 38));
    EXPECT_EQ(okPlace, QPoint(536, 414));
    EXPECT_EQ(fontPixels, 11);    // "Tahoma" 8 points of a language other than Chinese
    EXPECT_EQ(captionPixels, 12); // the caption keeps its design font
}

// A second click on the preview button keeps the one layout preview where the user put it and
// brings it to the front.
TEST_F(TClassicWindow, PreviewButtonBringsTheOpenLayoutPreviewToTheFront)
{
    Open();
    m_window->SettingsColumn().BtnPrev->click();
    ui::TFrmPreviewPDF* preview = m_window->PreviewHost().LayoutPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->size(), QSize(434, 412));
    EXPECT_EQ(preview->ImageEnView1->geometry(), QRect(10, 38, 414, 334));
    EXPECT_EQ(preview->BtnOk->pos(), QPoint(336, 380));
    EXPECT_EQ(preview->BtnSysClose->pos(), QPoint(377, 1));
    EXPECT_EQ(preview->BtnOk->font().pixelSize(), 11); // "Tahoma" 8 points
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));

    preview->move(40, 50); // where the user dragged it
    // Another window comes in front meanwhile.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_EQ(QApplication::activeWindow(), &other);
    m_window->SettingsColumn().BtnPrev->click();
    EXPECT_EQ(m_window->PreviewHost().LayoutPreview(), preview);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == preview; }, 2000));
    EXPECT_EQ(preview->pos(), QPoint(40, 50));
    int previews = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        previews += qobject_cast<ui::TFrmPreviewPDF*>(window) && window->isVisible() ? 1 : 0;
    EXPECT_EQ(previews, 1);
}

// Where the layout preview opens: right of the main window when more than the rule's room is
// free there, else the step left of it when there is room on the left, else (earlier build)
// 450 pixels left of the screen's right edge or (current build) at the screen's left edge.
TEST(TPreviewPlaceRule, BesideTheMainWindow)
{
    struct TCase
    {
        const char* name;
        const ui::TWindowEdition& edition;
        int mainLeft;
        int mainWidth;
        int expectedLeft;
    };
    const TCase cases[] = {
        {"earlier, room on the right", ui::EarlierWindowEdition(), 0, 812, 812},
        {"earlier, room on the left", ui::EarlierWindowEdition(), 700, 812, 266},
        {"earlier, centred: near the right edge", ui::EarlierWindowEdition(), 394, 812, 1150},
        {"earlier, exactly 449 free on the right", ui::EarlierWindowEdition(), 339, 812, 1150},
        {"earlier, 488 free on the right", ui::EarlierWindowEdition(), 300, 812, 1112},
        {"current, room on the right", ui::CurrentWindowEdition(), 0, 962, 962},
        {"current, room on the left", ui::CurrentWindowEdition(), 638, 962, 68},
        {"current, centred: left edge", ui::CurrentWindowEdition(), 319, 962, 0},
    };
    for (const TCase& c : cases)
    {
        const QPoint place = ui::PreviewPlace(c.edition.previewPlace, QRect(0, 0, 1600, 1000),
                                              QRect(c.mainLeft, 77, c.mainWidth, 500));
        EXPECT_EQ(place, QPoint(c.expectedLeft, 77)) << c.name;
    }
}

} // namespace
