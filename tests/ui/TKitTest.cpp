// The kit of controls the skinned windows are built from.
#include "UiTestSupport.h"

#include "ui/kit/TAnchors.h"
#include "ui/kit/TColors.h"
#include "ui/kit/TDialogHolder.h"
#include "ui/kit/TFonts.h"
#include "ui/kit/TQtTranslations.h"
#include "ui/kit/TSpinEdit.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTest>
#include <QTranslator>
#include <QWidget>

#include <gtest/gtest.h>

namespace
{

TEST(TAnchors, ControlsKeepTheirDistanceToTheEdgesTheyAreAnchoredTo)
{
    struct TCase
    {
        unsigned anchors;
        QRect before;
        QRect after; // the container grows by 100 x 50
    };
    using namespace ui::kit;
    const TCase cases[] = {
        {kAnchorTopLeft, {10, 10, 20, 20}, {10, 10, 20, 20}},
        {kAnchorTopRight, {150, 10, 20, 20}, {250, 10, 20, 20}},
        {kAnchorBottomLeft, {10, 150, 20, 20}, {10, 200, 20, 20}},
        {kAnchorLeftTopRight, {0, 0, 200, 30}, {0, 0, 300, 30}},
        {kAnchorAll, {8, 40, 100, 100}, {8, 40, 200, 150}},
        {kAnchorTop, {90, 10, 20, 20}, {140, 10, 20, 20}}, // neither left nor right: centred
    };
    QWidget container;
    container.resize(200, 200);
    TAnchors anchors(&container);
    std::vector<QWidget*> controls;
    for (const TCase& c : cases)
    {
        auto* control = new QWidget(&container);
        control->setGeometry(c.before);
        anchors.Set(control, c.anchors);
        controls.push_back(control);
    }
    // A hidden container hears of its new size when it is shown.
    container.resize(300, 250);
    container.show();
    for (size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(controls[i]->geometry(), cases[i].after) << i;

    // A control moved in between stays anchored from where it now is.
    controls[1]->move(100, 10);
    container.resize(310, 250);
    EXPECT_EQ(controls[1]->pos(), QPoint(110, 10));
}

TEST(TColors, ColourNumbersHaveRedInTheLowByte)
{
    EXPECT_EQ(ui::kit::FromColorNumber(12222210), QColor(2, 127, 186));
    EXPECT_EQ(ui::kit::FromColorNumber(10582346), QColor(74, 121, 161));
    EXPECT_EQ(ui::kit::FromColorNumber(0xFF), QColor(255, 0, 0));
    // System colours (high byte set, or negative) give the button face.
    EXPECT_EQ(ui::kit::FromColorNumber(-16777201), QApplication::palette().color(QPalette::Button));
}

TEST(TFonts, CellHeightsGiveTheDesignFontsCharacterSize)
{
    // Microsoft YaHei's cell is 1.32 em, Tahoma's 1.207 em, SimSun's 1 em, whichever family
    // stands in for them here.
    EXPECT_EQ(ui::kit::PixelSizeForCellHeight("微软雅黑", 20), 15);
    EXPECT_EQ(ui::kit::PixelSizeForCellHeight("Tahoma", 16), 13);
    EXPECT_EQ(ui::kit::PixelSizeForCellHeight("宋体", 12), 12);
    const QFont yahei = ui::kit::FontWithCellHeight("微软雅黑", 20);
    EXPECT_EQ(yahei.pixelSize(), 15);
    EXPECT_EQ(yahei.families().value(0), "Microsoft YaHei");
    EXPECT_TRUE(yahei.families().contains("WenQuanYi Micro Hei"));
    EXPECT_EQ(ui::kit::FontWithPixelSize("Tahoma", 12).pixelSize(), 12);
}

TEST(TDialogHolder, FilterPairsBecomeNameFilters)
{
    ui::kit::TDialogHolder holder;
    holder.SetFilter(
        QStringLiteral("图片文件|*.jpg;*.png;|所有文件 (*.*)|*.*|Adobe PDF (*.pdf)|*.pdf"));
    EXPECT_EQ(holder.NameFilters(),
              QStringList({QStringLiteral("图片文件 (*.jpg *.png)"),
                           QStringLiteral("所有文件 (*.*) (*)"), "Adobe PDF (*.pdf) (*.pdf)"}));
}

TEST(TSpinEdit, BlankReadsAsItsBlankValueAndNumbersStayInRange)
{
    ui::kit::TSpinEdit field;
    field.SetRange(1, 100);
    field.SetBlankValue(5);
    field.SetValue(250);
    EXPECT_EQ(field.text(), "100");
    field.SetBlank();
    EXPECT_TRUE(field.IsBlank());
    EXPECT_EQ(field.IntValue(), 5);
    // Stepping from blank starts at the blank value.
    field.stepBy(1);
    EXPECT_EQ(field.text(), "6");
    field.SetValue(1);
    field.stepBy(-1);
    EXPECT_EQ(field.text(), "1");
}

// Qt's own texts follow the system's locale: the buttons of a message box and the labels of the
// file dialog in Chinese and German; in English they read as Qt has them.
TEST(TQtTranslations, QtsOwnTextsFollowTheLocale)
{
    struct TCase
    {
        const char* locale;
        bool installed;
        const char* cancel;   // a message box's Cancel button
        const char* fileName; // the file dialog's name field
    };
    const TCase cases[] = {
        {"zh_CN", true, "取消", "文件名称(&N)："},
        {"de_DE", true, "Abbrechen", "Datei&name:"},
        {"en_US", true, "Cancel", "File &name:"},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(ui::kit::InstallQtTranslations(*QCoreApplication::instance(),
                                                 QLocale(QString::fromLatin1(c.locale))),
                  c.installed);
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                  QString::fromUtf8(c.cancel));
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"),
                  QString::fromUtf8(c.fileName));
        for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>())
        {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
}

} // namespace
