// The windows as assistive technology and the keyboard meet them: names, roles and values of
// the controls, the status line, the shortcuts of the big buttons and the
// focus marks, in both builds.
#include "UiTestSupport.h"

#include "support/TestPictures.h"
#include "support/TestSupport.h"
#include "ui/TFrmPreviewPDF.h"
#include "ui/TFrmVelmora.h"
#include "ui/TThumbnailView.h"
#include "ui/TWindowEdition.h"
#include "ui/kit/TAccessible.h"
#include "ui/kit/TBitmapButton.h"
#include "ui/kit/TFlatCheckBox.h"
#include "ui/kit/TFlatComboBox.h"
#include "ui/kit/TSpinEdit.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

namespace fs = std::filesystem;

using uitest::kBuilds;
using uitest::TBuildCase;

// Each test runs once per build in kBuilds. The fixture owns a program folder and a pictures
// folder, and Open creates the main window only when a test asks for it.
class TAccessibility : public ::testing::TestWithParam<TBuildCase>
{
protected:
    TAccessibility()
    {
        // Every test gets its own program folder with the shipped languages and an Options.ini
        // that picks English, so the names compared below are the English captions.
        uitest::CopyShippedLanguages(m_program.Path());
        testsupport::WriteFileText(m_program / "Options.ini",
                                   "[LANGUAGE]\nDefault=English\n[UPGRADE]\nPos=2\n");
    }
    ~TAccessibility() override
    {
        // The window is closed in the destructor's body. m_window is declared last, so it is
        // destroyed before the two folders.
        if (m_window)
            m_window->close();
    }

    ui::TFrmVelmora& Open()
    {
        m_window = std::make_unique<ui::TFrmVelmora>(GetParam().edition(),
                                                     m_program.Path().string() + "/");
        // Tests below send keys and check focus, which need an active window. A failed wait is
        // recorded, but the test goes on.
        m_window->show();
        m_window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        return *m_window;
    }

    static QAccessibleInterface* Of(QObject* object)
    {
        return QAccessible::queryAccessibleInterface(object);
    }

    testsupport::TTempDir m_program;
    testsupport::TTempDir m_pictures;
    std::unique_ptr<ui::TFrmVelmora> m_window;
};

TEST_P(TAccessibility, EveryFieldIsNamedByItsLabel)
{
    ui::TFrmVelmora& window = Open();
    const std::vector<std::pair<QLabel*, QWidget*>> labelled = {
        {window.SettingsColumn().LabelScale, window.SettingsColumn().SpinEditScale},
        {window.SettingsColumn().LabelWidth, window.SettingsColumn().SpinEditWidth},
        {window.SettingsColumn().LabelHeight, window.SettingsColumn().SpinEditHeight},
        {window.SettingsColumn().LabelMargin, window.SettingsColumn().SpinEditMargin},
        {window.SettingsColumn().LabelQuality, window.SettingsColumn().SpinEditQuality},
        {window.SettingsColumn().LabelLandscape, window.SettingsColumn().CheckBoxHor},
        {window.SettingsColumn().LabelNum, window.SettingsColumn().CheckBoxNum},
        {window.SettingsColumn().LabelTitle, window.SettingsColumn().EditTitle},
        {window.SettingsColumn().LabelAuthor, window.SettingsColumn().EditAuthor},
        {window.SettingsColumn().LabelSubject, window.SettingsColumn().EditSubject},
        {window.SettingsColumn().Labelkeyword, window.SettingsColumn().EditKeywords},
    };
    for (const auto& [label, field] : labelled)
    {
        // SCOPED_TRACE puts the field's object name into any failure from this iteration.
        SCOPED_TRACE(field->objectName().toStdString());
        // An empty label would let an unnamed field pass the next check, so the test stops here
        // first.
        ASSERT_FALSE(label->text().trimmed().isEmpty());
        EXPECT_EQ(Of(field)->text(QAccessible::Name), label->text().trimmed());
    }
    // The lists are named by their entry, as Qt does on Linux; the label is their relation.
    for (const auto& [label, combo] : std::vector<std::pair<QLabel*, QWidget*>>{
             {window.SettingsColumn().LabelPaper, window.SettingsColumn().ComboBoxSize},
             {window.SettingsColumn().Labelcompress, window.SettingsColumn().ComboBoxCop}})
    {
        // Exactly one Label relation is expected, and it must point to the label widget itself.
        const auto relations = Of(combo)->relations(QAccessible::Label);
        ASSERT_EQ(relations.size(), 1);
        EXPECT_EQ(relations.front().first->object(), label);
    }

    // A new language renames the check boxes with their labels.
    window.ApplyLanguage("Chinese", 1);
    // After the switch to Chinese, the name must follow the new label, and the label must no
    // longer read Landscape, so stale English text cannot pass.
    EXPECT_EQ(Of(window.SettingsColumn().CheckBoxHor)->text(QAccessible::Name),
              window.SettingsColumn().LabelLandscape->text().trimmed());
    EXPECT_NE(window.SettingsColumn().LabelLandscape->text().trimmed(),
              QStringLiteral("Landscape"));
}

TEST_P(TAccessibility, ButtonsAreNamedByCaptionOrHintAndWindowsAreFrames)
{
    ui::TFrmVelmora& window = Open();
    EXPECT_EQ(Of(&window)->role(), QAccessible::Window);
    EXPECT_EQ(Of(window.PictureList().BtnOpenFiles)->text(QAccessible::Name),
              window.PictureList().BtnOpenFiles->text());
    EXPECT_EQ(Of(window.Conversion().BtnConvert)->text(QAccessible::Name),
              window.Conversion().BtnConvert->text());
    // These buttons take their accessible name from the tool tip. A non-empty tool tip is
    // required, or the name check would just compare two empty strings.
    for (QAbstractButton* button : std::vector<QAbstractButton*>{
             window.PictureList().BtnAscend, window.PictureList().BtnDescend, window.BtnSysClose,
             window.BtnSysMinSize})
    {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->toolTip().isEmpty());
        EXPECT_EQ(Of(button)->text(QAccessible::Name), button->toolTip());
        EXPECT_EQ(Of(button)->role(), QAccessible::Button);
    }
    // Descriptions are for people by default: never a code name.
    for (QWidget* control : window.findChildren<QWidget*>())
    {
        if (!control->objectName().isEmpty())
        {
            EXPECT_NE(control->accessibleDescription(), control->objectName())
                << control->objectName().toStdString();
        }
    }
}

TEST_P(TAccessibility, SpinEditsReportTheNumberTheyShow)
{
    ui::TFrmVelmora& window = Open();
    window.SettingsColumn().SpinEditWidth->SetValue(595);
    QAccessibleInterface* width = Of(window.SettingsColumn().SpinEditWidth);
    ASSERT_NE(width->valueInterface(), nullptr);
    EXPECT_EQ(width->role(), QAccessible::SpinBox);
    // The value interface must report the shown number, 595, and the field's maximum, 10000, and
    // the Value text must be the same number.
    EXPECT_EQ(width->valueInterface()->currentValue().toDouble(), 595.0);
    EXPECT_EQ(width->valueInterface()->maximumValue().toDouble(), 10000.0);
    EXPECT_EQ(width->text(QAccessible::Value), QStringLiteral("595"));

    window.SettingsColumn().SpinEditMargin->SetValue(1.26);
    // 1.26 is shown with one decimal, so the accessible value must be the rounded 1.3 and not the
    // number that was passed in.
    EXPECT_EQ(
        Of(window.SettingsColumn().SpinEditMargin)->valueInterface()->currentValue().toDouble(),
        1.3);

    // A blank field says nothing rather than a number it does not show.
    window.SettingsColumn().SpinEditQuality->SetBlank();
    QAccessibleInterface* quality = Of(window.SettingsColumn().SpinEditQuality);
    // A blank field reports an invalid QVariant rather than 0.
    EXPECT_FALSE(quality->valueInterface()->currentValue().isValid());
    EXPECT_EQ(quality->text(QAccessible::Value), QString());
}

TEST_P(TAccessibility, StatusLineIsAStatusBarThatAnnouncesItsChanges)
{
    ui::TFrmVelmora& window = Open();
    QAccessibleInterface* status = Of(window.LabelInfo);
    EXPECT_EQ(status->role(), QAccessible::StatusBar);
    EXPECT_EQ(status->text(QAccessible::Name), window.LabelInfo->text());

    const fs::path picture = m_pictures / "a.jpg";
    // Adding one picture changes the status line. Its accessible name must follow the new text,
    // which starts with the count 1.
    testsupport::WritePhotoJpeg(picture, 40, 30, 1);
    window.PictureList().AddPictureFiles({picture});
    // Pictures are added in the background, so the wait polls for up to 10 seconds before the
    // status line is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.PictureList().IsAddingPictures(); }, 10000));
    EXPECT_TRUE(window.LabelInfo->text().startsWith(QStringLiteral("1 ")));
    EXPECT_EQ(status->text(QAccessible::Name), window.LabelInfo->text());
}

TEST_P(TAccessibility, DescriptionsAreObjectNamesWhenTestToolsAskForThem)
{
    // The variable is set before the window opens and stays set until ids goes out of scope at the
    // end of the test.
    const uitest::TScopedEnvironment ids("VELMORA_ACCESSIBLE_IDS", "1");
    ui::TFrmVelmora& window = Open();
    for (QWidget* control : std::vector<QWidget*>{
             &window, window.PictureList().BtnOpenFiles, window.SettingsColumn().ComboBoxCop,
             window.SettingsColumn().SpinEditWidth, window.LabelInfo})
        EXPECT_EQ(Of(control)->text(QAccessible::Description), control->objectName());
}

TEST_P(TAccessibility, QtDialogsCarryObjectNamesTooWhenTestToolsAskForThem)
{
    Open();
    for (const bool wanted : {false, true})
    {
        SCOPED_TRACE(wanted);
        // Each setting gets a new file dialog. With "0" the line edit's description stays empty,
        // and with "1" it is the object name.
        const uitest::TScopedEnvironment ids("VELMORA_ACCESSIBLE_IDS", wanted ? "1" : "0");
        QFileDialog dialog(m_window.get());
        // Qt's own dialog is forced because a native dialog has no Qt widgets for findChild to
        // find.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        // Events are processed so that the dialog's child widgets are set up before the query.
        uitest::ProcessEvents();
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->accessibleDescription(), wanted ? edit->objectName() : QString());
        dialog.close();
    }
}

TEST_P(TAccessibility, ShortcutsClickTheirButtonsOnlyWhileEnabled)
{
    ui::TFrmVelmora& window = Open();
    struct TKey
    {
        QAbstractButton* button;
        QObject* handler; // the part (or window) whose handler the button runs
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // The shortcut as text, used both as the trace label and inside the expected tool tip.
        const char* shown;
    };
    ui::TPictureListPanel& list = window.PictureList();
    const std::vector<TKey> keys = {
        {list.BtnOpenFiles, &list, Qt::Key_O, Qt::ControlModifier, "Ctrl+O"},
        {list.BtnOpenFolder, &list, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier,
         "Ctrl+Shift+O"},
        {window.Conversion().BtnConvert, &window.Conversion(), Qt::Key_Return, Qt::ControlModifier,
         "Ctrl+Return"},
        {window.BtnHelp, &window, Qt::Key_F1, Qt::NoModifier, "F1"},
        {window.BtnSysClose, &window, Qt::Key_Q, Qt::ControlModifier, "Ctrl+Q"},
    };
    for (const TKey& key : keys)
    {
        SCOPED_TRACE(key.shown);
        // The handler stays out of it: only the click counts here.
        QObject::disconnect(key.button, &QAbstractButton::clicked, key.handler, nullptr);
        // The spy counts every clicked signal from here on, and one key press must add exactly
        // one.
        QSignalSpy clicks(key.button, &QAbstractButton::clicked);
        QTest::keyClick(&window, key.key, key.modifiers);
        uitest::ProcessEvents();
        EXPECT_EQ(clicks.size(), 1);

        // With the button disabled, the same key must not add a click, so the count stays at 1.
        key.button->setEnabled(false);
        QTest::keyClick(&window, key.key, key.modifiers);
        uitest::ProcessEvents();
        EXPECT_EQ(clicks.size(), 1);
        key.button->setEnabled(true);

        // The tooltip shows the shortcut after the hint or caption.
        const QString hint =
            key.button->toolTip().isEmpty() ? key.button->text() : key.button->toolTip();
        // For example, a hint "Help" with F1 is expected to give "Help (F1)".
        EXPECT_EQ(ui::kit::ToolTipWithShortcut(key.button),
                  hint + QStringLiteral(" (") + QLatin1String(key.shown) + QLatin1Char(')'));
    }
}

TEST_P(TAccessibility, CtrlReturnOpensTheConvertMenuBelowTheButton)
{
    ui::TFrmVelmora& window = Open();
    // PopupMenuDo is null in builds without the menu.
    if (!window.Conversion().PopupMenuDo)
        GTEST_SKIP() << "this build converts from the button at once";
    QTest::keyClick(&window, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window.Conversion().PopupMenuDo->isVisible(); }, 2000));
    // Right below the button (a screen narrower than the window pushes it to the left).
    EXPECT_EQ(window.Conversion().PopupMenuDo->pos().y(),
              window.Conversion()
                  .BtnConvert->mapToGlobal(QPoint(0, window.Conversion().BtnConvert->height()))
                  .y());
    // Down picks the first entry; Escape closes the menu without a conversion.
    QTest::keyClick(window.Conversion().PopupMenuDo, Qt::Key_Down);
    // The first Down in the freshly opened menu must make PM_DoS the active action, so PM_DoS must
    // be the menu's first entry.
    EXPECT_EQ(window.Conversion().PopupMenuDo->activeAction(), window.Conversion().PM_DoS);
    QTest::keyClick(window.Conversion().PopupMenuDo, Qt::Key_Escape);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !window.Conversion().PopupMenuDo->isVisible(); }, 2000));
}

TEST_P(TAccessibility, ControlsOfTheTabChainShowTheFocus)
{
    ui::TFrmVelmora& window = Open();
    for (QWidget* control : std::vector<QWidget*>{
             window.PictureList().BtnAscend, window.PictureList().BtnDescend,
             window.SettingsColumn().CheckBoxHor, window.SettingsColumn().CheckBoxNum})
    {
        SCOPED_TRACE(control->objectName().toStdString());
        // Only controls in the Tab chain are checked, because the focus mark is about keyboard
        // focus.
        ASSERT_NE(control->focusPolicy() & Qt::TabFocus, 0);
        // Focus is first parked on EditTitle so that the first grab shows the control unfocused.
        // The second grab, with Tab focus, must differ by at least one pixel.
        window.SettingsColumn().EditTitle->setFocus();
        uitest::ProcessEvents();
        const QImage without = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        uitest::ProcessEvents();
        ASSERT_TRUE(control->hasFocus());
        EXPECT_NE(control->grab().toImage(), without);
    }
    // The big buttons stay out of the chain.
    EXPECT_EQ(window.PictureList().BtnOpenFiles->focusPolicy(), Qt::NoFocus);
}

// The order a keyboard user meets the controls in: the list's sort buttons, the settings column
// from top to bottom (the scale field only where it shows), then the list itself.
TEST_P(TAccessibility, TabChainRunsDownTheWindow)
{
    ui::TFrmVelmora& window = Open();
    QStringList chain;
    QWidget* control = &window;
    // Follows nextInFocusChain from the window until it returns to the window. It keeps only
    // visible widgets of this window that take Tab focus and whose names do not start with qt_.
    do
    {
        control = control->nextInFocusChain();
        // A spin edit's own text field follows it in the chain; the edit is the stop.
        if (control->window() == &window && (control->focusPolicy() & Qt::TabFocus) != 0 &&
            control->isVisibleTo(&window) &&
            !control->objectName().startsWith(QLatin1String("qt_")))
            chain << control->objectName();
    } while (control != &window);
    // The chain is compared as one space-joined string, so a failure prints the whole order at
    // once.
    EXPECT_EQ(chain.join(QLatin1Char(' ')).toStdString(),
              "BtnAscend BtnDescend ComboBoxSize CheckBoxHor SpinEditWidth SpinEditHeight "
              "SpinEditMargin ComboBoxCop SpinEditQuality ComboBoxPos ComboBoxMerge CheckBoxNum "
              "BtnPrev EditTitle EditAuthor EditSubject EditKeywords ImageEnMView");
}

TEST_P(TAccessibility, LayoutPreviewPageSaysWhatItShows)
{
    ui::TFrmVelmora& window = Open();
    std::vector<fs::path> files;
    // Five pictures with 2 x 2 per page make ceil(5 / 4) = 2 pages, which the expected name
    // reports.
    for (int i = 1; i <= 5; ++i)
    {
        files.push_back(m_pictures / ("p" + std::to_string(i) + ".jpg"));
        testsupport::WritePhotoJpeg(files.back(), 40, 30, static_cast<unsigned>(i));
    }
    window.PictureList().AddPictureFiles(files);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.PictureList().IsAddingPictures(); }, 10000));
    window.SettingsColumn().ComboBoxSize->setCurrentIndex(
        window.SettingsColumn().ComboBoxSize->findText(QStringLiteral("A4")));
    window.SettingsColumn().ComboBoxMerge->setCurrentIndex(
        window.SettingsColumn().ComboBoxMerge->findText(QStringLiteral("2 x 2")));
    window.SettingsColumn().BtnPrev->click();
    // The preview is waited for, up to 2 seconds, rather than assumed to exist right after the
    // click.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window.PreviewHost().LayoutPreview() != nullptr; }, 2000));
    QWidget* page =
        window.PreviewHost().LayoutPreview()->findChild<QWidget*>(QStringLiteral("ImageEnView1"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Of(window.PreviewHost().LayoutPreview())->role(), QAccessible::Window);
    // The page widget inside the preview is a Graphic, and its name sums up the page number, paper
    // and layout.
    EXPECT_EQ(Of(page)->role(), QAccessible::Graphic);
    EXPECT_EQ(Of(page)->text(QAccessible::Name), QStringLiteral("Page 1 of 2, A4, 2 × 2 pictures"));

    // It follows the settings and the language.
    window.SettingsColumn().ComboBoxMerge->setCurrentIndex(
        window.SettingsColumn().ComboBoxMerge->findText(QStringLiteral("1 x 2")));
    window.ApplyLanguage("Chinese", 1);
    // The preview is refreshed so that its name reflects the new layout and language before it is
    // read.
    window.PreviewHost().RefreshLayoutPreview();
    EXPECT_EQ(Of(page)->text(QAccessible::Name),
              QStringLiteral("第 1 页，共 3 页，A4，1 × 2 张图片"));
}

INSTANTIATE_TEST_SUITE_P(Builds, TAccessibility, ::testing::ValuesIn(kBuilds),
                         testsupport::TCaseName());

} // namespace

namespace
{

// The picture list's items as assistive technology reads them.
class TThumbnailAccessibility : public ::testing::Test
{
protected:
    TThumbnailAccessibility()
    {
        m_view.resize(400, 300);
        // The second argument is the number of items a file gives: one for photo.jpg and three for
        // scan.tif, numbered in their captions, four items in all.
        m_view.AppendFile("/pictures/photo.jpg", 1);
        m_view.AppendFile("/pictures/scan.tif", 3);
        // The view is sized and shown so that its cells have places on the screen for rect and
        // childAt.
        m_view.show();
    }

    QAccessibleInterface* List() { return QAccessible::queryAccessibleInterface(&m_view); }
    QStringList Names()
    {
        QStringList names;
        for (int i = 0; i < List()->childCount(); ++i)
            names.append(List()->child(i)->text(QAccessible::Name));
        return names;
    }

    ui::TThumbnailView m_view;
};

TEST_F(TThumbnailAccessibility, ItemsAreListItemsNamedByTheirCaptions)
{
    QAccessibleInterface* list = List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(Names(), (QStringList{"photo.jpg", "1 - scan.tif", "2 - scan.tif", "3 - scan.tif"}));
    // child(2) is scan.tif's second item, "2 - scan.tif", and its description is the full path of
    // its file.
    QAccessibleInterface* second = list->child(2);
    EXPECT_EQ(second->role(), QAccessible::ListItem);
    EXPECT_EQ(second->parent(), list);
    EXPECT_EQ(list->indexOfChild(second), 2);
    EXPECT_EQ(second->text(QAccessible::Description), QStringLiteral("/pictures/scan.tif"));
    // The item's place on the screen is its cell, and the list finds it there.
    const QRect cell = second->rect();
    // Each cell measures 80 x 100, and a hit test at the cell's centre returns the same interface
    // object.
    EXPECT_EQ(cell.size(), QSize(80, 100));
    EXPECT_EQ(list->childAt(cell.center().x(), cell.center().y()), second);
}

TEST_F(TThumbnailAccessibility, StatesFollowSelectionAndFocus)
{
    QAccessibleInterface* list = List();
    // Given as {3, 1}, item 1 is selected last and so becomes the current item.
    m_view.SetSelection({3, 1});
    EXPECT_FALSE(list->child(0)->state().selected);
    EXPECT_TRUE(list->child(1)->state().selected);
    EXPECT_TRUE(list->child(3)->state().selected);
    EXPECT_TRUE(list->child(1)->state().selectable);
    // The current item (the one selected last) has the focus while the list has it.
    m_view.activateWindow();
    m_view.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_view.hasFocus(); }, 2000));
    EXPECT_TRUE(list->child(1)->state().focused);
    EXPECT_FALSE(list->child(3)->state().focused);
    // Right moves the current item from 1 to 2 and, with no modifier, replaces the selection with
    // item 2 alone.
    QTest::keyClick(&m_view, Qt::Key_Right);
    EXPECT_TRUE(list->child(2)->state().focused);
    EXPECT_TRUE(list->child(2)->state().selected);
    EXPECT_FALSE(list->child(1)->state().selected);
}

TEST_F(TThumbnailAccessibility, AnItemKeepsNamingItsPictureThroughSortsAndRemovals)
{
    // The interface is taken before the sort and must stay with photo.jpg as it moves from index 0
    // to index 3.
    QAccessibleInterface* photo = List()->child(0);
    m_view.Sort(/*ascending=*/false);
    EXPECT_EQ(Names(), (QStringList{"1 - scan.tif", "2 - scan.tif", "3 - scan.tif", "photo.jpg"}));
    EXPECT_EQ(List()->indexOfChild(photo), 3);
    EXPECT_EQ(photo->text(QAccessible::Name), QStringLiteral("photo.jpg"));

    // Removing indices 0 and 1 drops two scan.tif items, so photo.jpg moves to index 1 and the old
    // interface still finds it.
    m_view.RemoveItems({0, 1});
    EXPECT_EQ(List()->childCount(), 2);
    EXPECT_EQ(Names(), (QStringList{"3 - scan.tif", "photo.jpg"}));
    EXPECT_EQ(List()->indexOfChild(photo), 1);
    m_view.Clear();
    EXPECT_EQ(List()->childCount(), 0);
}

TEST_F(TThumbnailAccessibility, ItemsOfferTheCommandsOfTheMenu)
{
    QMenu menu;
    QAction* preview = menu.addAction(QStringLiteral("Preview"));
    menu.addSeparator();
    QAction* selectAll = menu.addAction(QStringLiteral("Select All"));
    m_view.SetItemMenu(&menu);
    int prepared = 0;
    QObject::connect(&m_view, &ui::TThumbnailView::ItemMenuPrepared, [&] { ++prepared; });
    QObject::connect(selectAll, &QAction::triggered, [&] { m_view.SelectAll(); });
    QSignalSpy previews(preview, &QAction::triggered);
    QSignalSpy menus(&m_view, &ui::TThumbnailView::ContextMenuRequested);

    // child(1) is "1 - scan.tif". Its actions are the show-menu action followed by the menu's
    // commands, and the separator adds none.
    QAccessibleActionInterface* actions = List()->child(1)->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(),
              (QStringList{QAccessibleActionInterface::showMenuAction(), "Preview", "Select All"}));

    // As a right click: the item alone is selected, the states are worked out, then the command
    // runs (not while it is disabled).
    preview->setEnabled(false);
    // The disabled Preview still goes through the right-click steps: ItemMenuPrepared fires once
    // and item 1 alone is selected, but no triggered signal follows.
    actions->doAction(QStringLiteral("Preview"));
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(previews.size(), 0);
    EXPECT_EQ(m_view.SelectedIndices(), (std::vector<std::size_t>{1}));
    preview->setEnabled(true);
    actions->doAction(QStringLiteral("Preview"));
    EXPECT_EQ(previews.size(), 1);
    // Select All runs the connected SelectAll, so all four items end up selected.
    actions->doAction(QStringLiteral("Select All"));
    EXPECT_EQ(m_view.SelectedCount(), 4u);

    // The show-menu action emits ContextMenuRequested with a point, which must lie inside item 1's
    // cell.
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    ASSERT_EQ(menus.size(), 1);
    EXPECT_TRUE(List()->child(1)->rect().contains(menus.front().front().toPoint()));
}

} // namespace

namespace
{

TEST_F(TThumbnailAccessibility, MenuKeyOpensThePopUpMenuOnTheCurrentItem)
{
    QSignalSpy menus(&m_view, &ui::TThumbnailView::ContextMenuRequested);
    // Items 0 and 2 are selected with 2 last, so item 2 is the current item the menu opens on.
    m_view.SetSelection({0, 2});
    QTest::keyClick(&m_view, Qt::Key_Menu);
    ASSERT_EQ(menus.size(), 1);
    EXPECT_TRUE(List()->child(2)->rect().contains(menus.back().front().toPoint()));
    // The selection stays as it is when the current item is in it, as with a right click.
    EXPECT_EQ(m_view.SelectedCount(), 2u);
    // Shift+F10 opens the menu as the menu key does, while plain F10 alone must not.
    QTest::keyClick(&m_view, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(menus.size(), 2);
    QTest::keyClick(&m_view, Qt::Key_F10);
    EXPECT_EQ(menus.size(), 2);
}

} // namespace

namespace
{

TEST_F(TThumbnailAccessibility, FocusMarkLeavesTheThumbnailsDrawn)
{
    // The mark is painted after the list's own painting, which must still happen (the scroll
    // area paints its viewport from a filter of its own), as the main window sets it up.
    ui::kit::ShowFocusMark(m_view.viewport(), &m_view);
    m_view.activateWindow();
    m_view.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_view.hasFocus(); }, 2000));
    const QImage shown = m_view.viewport()->grab().toImage();
    const QRect cell = m_view.CellRect(0);
    // Counts dark pixels in the bottom 19 rows of the first cell. More than 10 means the caption
    // was still painted under the focus mark.
    int dark = 0;
    for (int y = cell.bottom() - 18; y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (qGray(shown.pixel(x, y)) < 128)
                ++dark;
    EXPECT_GT(dark, 10) << "no caption under the first thumbnail";
    int marked = 0; // the dotted frame's left side
    // Samples column 1 over the middle half of the viewport's height, where any pixel that is not
    // plain white counts toward the frame.
    for (int y = shown.height() / 4; y < shown.height() * 3 / 4; ++y)
        if (shown.pixel(1, y) != QColor(Qt::white).rgb())
            ++marked;
    EXPECT_GT(marked, 10) << "no focus mark";
}

} // namespace
