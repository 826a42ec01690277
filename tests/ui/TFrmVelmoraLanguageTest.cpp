// Languages on the main window: the language menu, the texts and looks of a language file, the
// message table, and the shared routine of the other windows.
#include "UiTestSupport.h"

#include "settings/TLanguageLook.h"
#include "settings/TMessageTable.h"
#include "support/TestSupport.h"
#include "ui/TEditionLayout.h"
#include "ui/TFrmOutputFolder.h"
#include "ui/TFrmVelmora.h"
#include "ui/TLanguageApplier.h"
#include "ui/TWindowEdition.h"
#include "ui/kit/TBitmapButton.h"
#include "ui/kit/TDialogHolder.h"
#include "ui/kit/TFlatComboBox.h"

#include <QAction>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace
{

namespace fs = std::filesystem;

// A program folder whose Languages folder the test writes.
class TLanguageTest : public ::testing::Test
{
protected:
    // The constructor creates the Languages folder inside a fresh temporary folder. Every helper
    // below can then write there without checking first.
    TLanguageTest() { fs::create_directories(Languages()); }

    fs::path Languages() const { return m_folder / "Languages"; }
    // The trailing slash is part of the string the window gets as its program folder.
    std::string ProgramFolder() const { return m_folder.Path().string() + "/"; }

    void WriteIndex(const std::string& text)
    {
        // The index lists one language name per line. The menu test shows that spaces and CR line
        // ends are trimmed, blank lines are skipped, and names without a .isl file get no item.
        testsupport::WriteFileText(Languages() / "Lug.idx", text);
    }
    void WriteLanguage(const std::string& name, const std::string& text)
    {
        testsupport::WriteFileText(Languages() / (name + ".isl"), text);
    }
    // This replaces the whole settings file with only a LANGUAGE section, so a test that needs
    // other options writes Options.ini itself.
    void UseLanguage(const std::string& name)
    {
        testsupport::WriteFileText(m_folder / "Options.ini", "[LANGUAGE]\nDefault=" + name + "\n");
    }
    // This copies every file from the source tree's resources/Languages folder and overwrites any
    // file of the same name that the test already wrote.
    void CopyShippedLanguages()
    {
        for (const auto& entry :
             fs::directory_iterator(fs::path(VELMORA_SOURCE_DIR) / "resources/Languages"))
            fs::copy(entry.path(), Languages() / entry.path().filename(),
                     fs::copy_options::overwrite_existing);
    }

    // Each call builds a new window for the current edition. The window reads the files as they
    // stand at that moment, so tests must write files before calling this.
    std::unique_ptr<ui::TFrmVelmora> MakeWindow()
    {
        return std::make_unique<ui::TFrmVelmora>(ui::CurrentWindowEdition(), ProgramFolder());
    }

    // A language "Test" with the given main-window lines, chosen in the settings file.
    std::unique_ptr<ui::TFrmVelmora> WindowWithLines(const std::string& lines,
                                                     const std::string& messages = "")
    {
        // The index, the language file and the settings must all exist before MakeWindow, because
        // the window reads them while it is being built.
        WriteIndex("Test\n");
        WriteLanguage("Test", "[FrmVelmora]\n" + lines + "[Messages]\n" + messages);
        UseLanguage("Test");
        return MakeWindow();
    }

    testsupport::TTempDir m_folder;
};

// No settings file is written here, so the window starts in English, as the comment at the end of
// this test states.
TEST_F(TLanguageTest, MenuOffersTheIndexedLanguagesWithTheirFlags)
{
    // " English " is padded and uses CRLF line ends. The blank line is dropped, and "Missing" has
    // no .isl file, so only two items remain.
    WriteIndex(" English \r\n\r\nMissing\r\nChinese\r\n");
    WriteLanguage("English", "");
    WriteLanguage("Chinese", "");
    const auto window = MakeWindow();
    const QList<QAction*> items = window->PopupMenuLanguage->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->objectName(), "PM_English");
    EXPECT_EQ(items[0]->text(), "English");
    // Tag is the item's position among the offered languages, not its line in the index. Chinese
    // is the fourth index line but gets tag 1.
    EXPECT_EQ(items[0]->property("Tag").toInt(), 0);
    EXPECT_EQ(items[1]->objectName(), "PM_Chinese");
    EXPECT_EQ(items[1]->property("Tag").toInt(), 1);
    EXPECT_FALSE(items[0]->isCheckable());
    EXPECT_EQ(window->FindLanguageItem("Chinese"), items[1]);
    // The item lookup compares names exactly, so a different case finds nothing.
    EXPECT_EQ(window->FindLanguageItem("chinese"), nullptr);
    // The current language (English) was applied with its flag.
    EXPECT_EQ(window->ImageLanguage->pixmap().size(), QSize(18, 13));
}

TEST_F(TLanguageTest, OnlyTheExactNameChineseGetsTheChineseLook)
{
    struct TCase
    {
        const char* language;
        const char* family;
        const char* title;
    };
    // Only the exact name "Chinese" gets the Chinese font and title. A lowercase name, or the name
    // with a suffix, falls back to Tahoma and the English title.
    const TCase cases[] = {{"Chinese", "Microsoft YaHei", "Velmora 图片转PDF"},
                           {"chinese", "Tahoma", "Velmora Picture To PDF"},
                           {"Chinese2", "Tahoma", "Velmora Picture To PDF"}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.language);
        // Each case rewrites the index, the file and the settings, so each new window sees only
        // that case's language.
        WriteIndex(std::string(c.language) + "\n");
        WriteLanguage(c.language, "");
        UseLanguage(c.language);
        const auto window = MakeWindow();
        EXPECT_EQ(window->font().families().value(0), c.family);
        // The settings column has no fonts of its own: it wears the window's.
        EXPECT_EQ(window->SettingsColumn().LabelPaper->font().families().value(0), c.family);
        EXPECT_EQ(window->SettingsColumn().LabelPaper->font().pixelSize(),
                  window->font().pixelSize());
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.title));
        // This uses the same exact comparison as the window, so the bold labels are expected in
        // every case except the first.
        const bool chinese = std::string_view(c.language) == "Chinese";
        EXPECT_EQ(window->PictureList().LabelImage->font().bold(), !chinese);
        EXPECT_EQ(window->SettingsColumn().LabelPDF->font().bold(), !chinese);
        // The big buttons are a pixel taller in the other languages; the version label is two
        // pixels smaller in Chinese (cell heights 20 and 18; 16 and 17).
        EXPECT_LT(window->LabelVer->font().pixelSize(), window->BtnHelp->font().pixelSize());
    }
}

TEST_F(TLanguageTest, MessagesFollowTheFileAndKeepTheirDefaultsOtherwise)
{
    {
        // Both placeholders are %1, so both take the same count. With an empty picture list, the
        // info label begins "0 of 0 files ".
        const auto window = WindowWithLines("", "MS_Info=Note\nMS_Total=%1 of %1 files\n");
        EXPECT_EQ(window->Message("MS_Info"), "Note");
        // MS_Error is not in the file, so it keeps its built-in Chinese text. The dialog titles
        // below also keep their defaults.
        EXPECT_EQ(window->Message("MS_Error"), QStringLiteral("错误"));
        EXPECT_TRUE(window->LabelInfo->text().startsWith("0 of 0 files "))
            << window->LabelInfo->text().toStdString();
        EXPECT_EQ(window->PictureList().OpenImageEnDialog1->Title(), QStringLiteral("添加图片"));
        EXPECT_EQ(window->Conversion().SaveDialog1->Title(), QStringLiteral("另存为"));
    }
    // The file is rewritten without a Messages section, while the index and settings from the
    // block above stay. Test is still chosen, MS_Info falls back to its default, and the
    // FrmVelmora line still applies.
    WriteLanguage("Test", "[FrmVelmora]\nLabelPDF.Caption=PDF\n");
    const auto window = MakeWindow();
    EXPECT_EQ(window->Message("MS_Info"), QStringLiteral("提示"));
    EXPECT_EQ(window->SettingsColumn().LabelPDF->text(), "PDF");
}

// Each case is a single FrmVelmora line that replaces one combo box's items. The other fields give
// the combo's object name, the expected item count, the first item text and the current text.
struct TListCase
{
    const char* name;
    const char* line;
    const char* list;
    int expectedCount;
    const char* expectedFirst;
    const char* expectedSelected;
};

// gtest prints the case by its name in failure messages instead of dumping the struct's bytes.
void PrintTo(const TListCase& c, std::ostream* os)
{
    *os << c.name;
}

// This combines the fixture with gtest parameters, so each entry of kListCases runs as its own
// test.
class TLanguageListTest : public TLanguageTest, public ::testing::WithParamInterface<TListCase>
{
};

TEST_P(TLanguageListTest, ReplacesEntriesOnlyWithTheRightNumberAndKeepsTheSelection)
{
    const TListCase& c = GetParam();
    // Pos=2, Merge=3 and Cop=1 are the stored selections. Each case checks which entry is still
    // current after the language file replaces the items.
    testsupport::WriteFileText(m_folder / "Options.ini",
                               "[LANGUAGE]\nDefault=Test\n[OPTION]\nPos=2\nMerge=3\nCop=1\n");
    WriteIndex("Test\n");
    // MS_Custom and MS_FirstPic are written because the last two paper entries come from those
    // messages, not from the line.
    WriteLanguage("Test", std::string("[FrmVelmora]\n") + c.line +
                              "\n[Messages]\nMS_Custom=Own\n"
                              "MS_FirstPic=Picture\n");
    const auto window = MakeWindow();
    // findChild matches the object name exactly, so c.list must be the combo's objectName.
    const auto* list = window->findChild<ui::kit::TFlatComboBox*>(c.list);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), c.expectedCount);
    EXPECT_EQ(list->itemText(0), QString::fromUtf8(c.expectedFirst));
    EXPECT_EQ(list->currentText(), QString::fromUtf8(c.expectedSelected));
}

// Positions take exactly nine entries, paper exactly fourteen and compression six; any other count
// keeps the built-in items. Traced example: Pos=2 selects "3" from the new items or "右 - 上" from
// the defaults. Merge=3 lies past a two-item list, so the first item is selected. There is no
// paper key, so the fifth entry, e or A4, is current.
const TListCase kListCases[] = {
    {"position-nine", "ComboBoxPos.Items=1||2||3||4||5||6||7||8||9", "ComboBoxPos", 9, "1", "3"},
    {"position-eight-ignored", "ComboBoxPos.Items=1||2||3||4||5||6||7||8", "ComboBoxPos", 9,
     "左 - 上", "右 - 上"},
    {"merge-empty-gives-none", "ComboBoxMerge.Items=", "ComboBoxMerge", 1, "None", "None"},
    {"merge-short-selects-first", "ComboBoxMerge.Items=a||b", "ComboBoxMerge", 2, "a", "a"},
    {"paper-fourteen", "ComboBoxSize.Items=a||b||c||d||e||f||g||h||i||j||k||l||m||n",
     "ComboBoxSize", 14, "a", "e"},
    {"paper-three-ignored", "ComboBoxSize.Items=a||b||c", "ComboBoxSize", 14, "A0", "A4"},
    {"compression-seven-ignored", "ComboBoxCop.Items=a||b||c||d||e||f||g", "ComboBoxCop", 6,
     "UNCOMPRESSED", "RLE"},
};
INSTANTIATE_TEST_SUITE_P(TLanguageTest, TLanguageListTest, ::testing::ValuesIn(kListCases),
                         testsupport::TCaseName());

// The line supplies fourteen names. Items 12 and 13 still come from MS_FirstPic and MS_Custom, and
// only the entries before them keep the line's text.
TEST_F(TLanguageTest, SpecialPaperChoicesFollowTheMessages)
{
    const auto window =
        WindowWithLines("ComboBoxSize.Items=a||b||c||d||e||f||g||h||i||j||k||l||m||n\n",
                        "MS_Custom=Own\nMS_FirstPic=Picture\n");
    EXPECT_EQ(window->SettingsColumn().ComboBoxSize->itemText(11), "l");
    EXPECT_EQ(window->SettingsColumn().ComboBoxSize->itemText(12), "Picture");
    EXPECT_EQ(window->SettingsColumn().ComboBoxSize->itemText(13), "Own");
}

// The non-number width stops reading of the section. "Add" came before it and applies. "Guide"
// comes after it and is never read, so BtnHelp keeps its built-in caption and its width of 82.
TEST_F(TLanguageTest, ANonNumberEndsTheSectionAndKeepsTheLinesBefore)
{
    const auto window = WindowWithLines("BtnOpenFiles.Caption=Add\n"
                                        "BtnHelp.Width=abc\n"
                                        "BtnHelp.Caption=Guide\n");
    EXPECT_EQ(window->PictureList().BtnOpenFiles->text(), "Add");
    EXPECT_EQ(window->BtnHelp->text(), QStringLiteral("帮 助"));
    EXPECT_EQ(window->BtnHelp->width(), 82);
}

TEST_F(TLanguageTest, UnknownComponentsAndPropertiesAreSkipped)
{
    // The skipped lines are an unknown component, a Font.Name property and a Visible property.
    // Component and property names are matched without regard to case, and "$360" is read as
    // hexadecimal, which gives 864.
    const auto window = WindowWithLines("NoSuchThing.Caption=x\n"
                                        "btnopenfiles.Font.Name=Arial\n"
                                        "btnopenfiles.Visible=0\n"
                                        "BTNOPENFILES.caption=Add\n"
                                        "BtnHelp.Left=$360\n"
                                        "PM_DelAll.Caption=Clear\n"
                                        "SaveDialog1.Filter=PDF|*.pdf\n");
    EXPECT_EQ(window->PictureList().BtnOpenFiles->text(), "Add");
    EXPECT_TRUE(window->PictureList().BtnOpenFiles->isVisibleTo(window.get()));
    EXPECT_EQ(window->BtnHelp->x(), 0x360);
    EXPECT_EQ(window->PictureList().PM_DelAll->text(), "Clear");
    EXPECT_EQ(window->Conversion().SaveDialog1->Filter(), "PDF|*.pdf");
}

TEST_F(TLanguageTest, LabelsAreCentredOnTheirFieldsAndTheSortButtonsFollowTheLabel)
{
    // A longer pictures label moves the sort buttons. That is why BtnAscend must end up to the
    // right of 77 below.
    const auto window = WindowWithLines("LabelImage.Caption=A much longer pictures label\n");
    for (const auto& [label, field] :
         {std::pair<QWidget*, QWidget*>{window->SettingsColumn().LabelTitle,
                                        window->SettingsColumn().EditTitle},
          {window->SettingsColumn().LabelAuthor, window->SettingsColumn().EditAuthor},
          {window->SettingsColumn().LabelSubject, window->SettingsColumn().EditSubject},
          {window->SettingsColumn().Labelkeyword, window->SettingsColumn().EditKeywords},
          {window->PictureList().LabelImage, window->PictureList().BtnAscend}})
    {
        SCOPED_TRACE(label->objectName().toStdString());
        // The label's top is the field's top plus half the height difference, using integer
        // division. A 14-pixel label beside a 23-pixel field sits 4 pixels lower.
        EXPECT_EQ(label->y(), field->y() + (field->height() - label->height()) / 2);
    }
    EXPECT_EQ(window->SettingsColumn().LabelPDF->y(), window->PictureList().LabelImage->y());
    // The ascend button starts 13 pixels after the label's right edge, and the descend button
    // starts 26 pixels after that.
    EXPECT_EQ(window->PictureList().BtnAscend->x(), window->PictureList().LabelImage->x() +
                                                        window->PictureList().LabelImage->width() +
                                                        13);
    EXPECT_EQ(window->PictureList().BtnDescend->x(), window->PictureList().BtnAscend->x() + 26);
    EXPECT_GT(window->PictureList().BtnAscend->x(), 77);
}

TEST_F(TLanguageTest, ChoosingALanguageAppliesItAndChoosingTheSameOneReadsNothing)
{
    CopyShippedLanguages();
    UseLanguage("English");
    const auto window = MakeWindow();
    EXPECT_EQ(window->Conversion().BtnConvert->text(), "Convert");
    QAction* chinese = window->FindLanguageItem("Chinese");
    ASSERT_NE(chinese, nullptr);
    // Triggering the menu item both makes Chinese current and applies its texts, messages and info
    // label at once.
    chinese->trigger();
    EXPECT_EQ(window->CurrentLanguage(), "Chinese");
    EXPECT_EQ(window->Conversion().BtnConvert->text(), QStringLiteral("开始转换"));
    EXPECT_TRUE(window->LabelInfo->text().startsWith(QStringLiteral("列表中共有 0 个图片")));
    EXPECT_FALSE(window->LabelLanguage->isVisibleTo(window.get()));
    // The settings column changes its font with the language, every time.
    for (QWidget* control : {static_cast<QWidget*>(window->SettingsColumn().LabelPaper),
                             static_cast<QWidget*>(window->SettingsColumn().ComboBoxCop)})
    {
        EXPECT_EQ(control->font().families(), window->font().families());
        EXPECT_EQ(control->font().pixelSize(), window->font().pixelSize());
    }
    // Switching back to English gives the settings column Tahoma again, at the window's pixel
    // size.
    window->FindLanguageItem("English")->trigger();
    EXPECT_EQ(window->SettingsColumn().LabelPaper->font().families().value(0), "Tahoma");
    EXPECT_EQ(window->SettingsColumn().LabelPaper->font().pixelSize(), window->font().pixelSize());
    // This makes Chinese the language in use again, so the trigger after the file is removed
    // chooses the current language.
    chinese->trigger();

    // With its file gone, choosing the language in use must leave everything as it is.
    fs::remove(Languages() / "Chinese.isl");
    // The file is gone, yet the texts and messages stay Chinese. Choosing the language already in
    // use does not reread the file.
    chinese->trigger();
    EXPECT_EQ(window->Conversion().BtnConvert->text(), QStringLiteral("开始转换"));
    EXPECT_EQ(window->Message("MS_Info"), QStringLiteral("提示"));
}

TEST_F(TLanguageTest, EveryKeyOfTheShippedLanguagesReachesTheMainWindow)
{
    CopyShippedLanguages();
    const auto window = MakeWindow();
    for (const char* language : {"English", "Chinese", "German", "French"})
    {
        SCOPED_TRACE(language);
        // This returns the keys of the file's FrmVelmora section that no component of the window
        // takes. An empty list means every key was applied.
        const std::vector<std::string> unreached = ui::UnreachedLanguageKeys(
            window.get(), "FrmVelmora", ui::LanguageFileOf(ProgramFolder(), language));
        EXPECT_TRUE(unreached.empty()) << ::testing::PrintToString(unreached);
    }
}

// FindComponent ignores case and surrounding spaces, and it reaches actions inside menus. It does
// not look into a child that is its own top-level window. An empty name gives back the window
// itself, and an unknown name gives null.
TEST_F(TLanguageTest, NamesAreFoundInTheWindowAndNotInTheWindowsItOwns)
{
    QWidget window;
    // This label has the same name as the window's own label. The lookup must return the window's
    // label, not the one inside this child window.
    auto* other = new QWidget(&window, Qt::Window); // a preview, say
    auto* foreign = new QLabel(other);
    foreign->setObjectName("LabelMove");
    auto* own = new QLabel(&window);
    own->setObjectName("LabelMove");
    auto* menu = new QMenu(&window);
    auto* item = new QAction(menu);
    item->setObjectName("PM_Item");
    menu->addAction(item);
    EXPECT_EQ(ui::FindComponent(&window, "labelmove"), own);
    EXPECT_EQ(ui::FindComponent(&window, " pm_item "), item);
    EXPECT_EQ(ui::FindComponent(&window, ""), &window);
    EXPECT_EQ(ui::FindComponent(&window, "Nothing"), nullptr);
}

TEST_F(TLanguageTest, LanguageMenuOpensBelowTheFlag)
{
    CopyShippedLanguages();
    const auto window = MakeWindow();
    window->show();
    window->move(-700, 0); // so that the menu fits on the small offscreen screen
    // The menu's top-left corner lands on the flag's bottom-left corner, in global coordinates.
    window->LabelLanguageClick();
    EXPECT_TRUE(window->PopupMenuLanguage->isVisible());
    EXPECT_EQ(window->PopupMenuLanguage->pos(),
              window->ImageLanguage->mapToGlobal(QPoint(0, window->ImageLanguage->height())));
    window->PopupMenuLanguage->hide();
    window->close();
}

TEST_F(TLanguageTest, OtherWindowsTakeTheirSectionAndTheWindowFont)
{
    // A bare Caption key sets the window's title. Text and Hint set a line edit's text and
    // tooltip. The lowercase "edit1" still finds Edit1.
    WriteLanguage("Test", "[FrmOther]\nCaption=Window title\nLabelCaption.Caption=Head\n"
                          "Edit1.Text=typed\nedit1.Hint=tip\n");
    QWidget window;
    window.setObjectName("FrmOther");
    auto* label = new QLabel(&window);
    label->setObjectName("LabelCaption");
    auto* edit = new QLineEdit(&window);
    edit->setObjectName("Edit1");
    // The file path and language name are passed directly, so no index or settings file is needed.
    // "Test" is not "Chinese", so the window gets Tahoma.
    ui::ApplyWindowLanguage(&window, "FrmOther", Languages() / "Test.isl", "Test");
    EXPECT_EQ(window.windowTitle(), "Window title");
    EXPECT_EQ(label->text(), "Head");
    EXPECT_EQ(edit->text(), "typed");
    EXPECT_EQ(edit->toolTip(), "tip");
    EXPECT_EQ(window.font().families().value(0), "Tahoma");
}

TEST_F(TLanguageTest, PreviewCaptionsTakeTheWindowFontCentredInTheTitleBand)
{
    WriteLanguage("Chinese", "[FrmPreview]\nLabelCaption.Caption=预览\n");
    QWidget window;
    auto* label = new QLabel(&window);
    label->setObjectName("LabelCaption");
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    // The label starts bold at (21, 10). The language applier removes the bold, keeps x, and
    // centres the label in a 32-pixel band: a 17-pixel label lands at y = 7.
    label->move(21, 10);
    ui::ApplyWindowLanguage(&window, "FrmPreview", Languages() / "Chinese.isl", "Chinese");
    EXPECT_EQ(label->text(), QStringLiteral("预览"));
    EXPECT_FALSE(label->font().bold());
    EXPECT_EQ(label->font().families().value(0), "Microsoft YaHei");
    EXPECT_EQ(label->y(), (32 - label->height()) / 2);
    EXPECT_EQ(label->x(), 21);
}

// A dialog's label sized to its text measures it in the language's font, which comes after the
// texts: in Chinese the output folder's title was cut to "输出文件".
// The four big buttons share one caption size in every shipped language: the largest at which
// every caption of the row fits its button (a caption too wide is drawn smaller, and the row
// follows the one that needs the most shrinking), never larger than the language's own.
TEST_F(TLanguageTest, BigButtonCaptionsShareOneSize)
{
    CopyShippedLanguages();
    for (const char* language : {"English", "Chinese", "German", "French"})
    {
        SCOPED_TRACE(language);
        UseLanguage(language);
        const auto window = MakeWindow();
        ASSERT_EQ(window->CurrentLanguage(), language);
        const std::array<ui::kit::TBitmapButton*, 4> row = {
            window->PictureList().BtnOpenFiles, window->PictureList().BtnOpenFolder,
            window->Conversion().BtnConvert, window->BtnHelp};
        // This is the big-button pixel size the language's look sets for this edition, before any
        // shrinking.
        const int designSize = ui::PixelSizeOfFont(
            settings::TLanguageLooks::LookOf(language, window->Edition()).bigButtonFont);
        const int shared = row[0]->font().pixelSize();
        EXPECT_LE(shared, designSize);
        bool oneLargerIsCut = false;
        for (const ui::kit::TBitmapButton* button : row)
        {
            SCOPED_TRACE(button->objectName().toStdString());
            EXPECT_EQ(button->font().pixelSize(), shared);
            EXPECT_EQ(button->CaptionPixelSize(), shared);
            QFont larger = button->font();
            larger.setPixelSize(shared + 1);
            // A caption counts as cut when, at one pixel larger, it is wider than the button less
            // 4 pixels.
            oneLargerIsCut = oneLargerIsCut || QFontMetrics(larger).horizontalAdvance(
                                                   button->text()) > button->width() - 4;
        }
        // Either no shrinking happened, or one more pixel would cut some caption. Together with
        // the check above, shared is the largest size that fits.
        EXPECT_TRUE(shared == designSize || oneLargerIsCut);
    }
}

TEST_F(TLanguageTest, DialogLabelsShowTheirWholeTextInTheLanguagesFont)
{
    // The language files are read straight from the source tree, so no program folder is needed.
    const fs::path folder = fs::path(VELMORA_SOURCE_DIR) / "resources/Languages";
    const settings::TMessageTable messages;
    for (const char* language : {"Chinese", "English", "French", "German"})
    {
        SCOPED_TRACE(language);
        // A new dialog each round starts from its built-in texts and font, so languages do not
        // carry over from one round to the next.
        ui::TFrmOutputFolder dialog(messages);
        dialog.show();
        ui::ApplyWindowLanguage(&dialog, "FrmOutputFolder",
                                folder / (std::string(language) + ".isl"), language);
        EXPECT_EQ(dialog.LabelTitle->font().families(), dialog.font().families());
        // The label must be at least as large as its size hint measured after the language's font
        // is set. Otherwise the end of the title would be cut off.
        EXPECT_GE(dialog.LabelTitle->width(), dialog.LabelTitle->sizeHint().width());
        EXPECT_GE(dialog.LabelTitle->height(), dialog.LabelTitle->sizeHint().height());
    }
}

} // namespace
