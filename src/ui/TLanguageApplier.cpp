/*
 * Applies one window's section of a language file to that window's controls. Each line names a
 * component, a property and a value. FindComponent resolves the component by name within the
 * window. SetPropertyText converts the value by property kind and sets a caption, hint, text, tag,
 * colour, geometry or list entries. ApplyWindowLanguage then sets the language's font throughout
 * the window, measures the auto-sized labels again, and styles the caption of preview windows.
 * UnreachedLanguageKeys runs the same path and lists the lines that did not apply.
 */
#include "ui/TLanguageApplier.h"

#include "convert/SettingsChoices.h"
#include "settings/TLanguageFile.h"
#include "settings/TLanguageIndex.h"
#include "settings/TLanguageLook.h"
#include "settings/TTextTools.h"
#include "ui/TEditionLayout.h"
#include "ui/kit/TColors.h"
#include "ui/kit/TDialogHolder.h"
#include "ui/kit/TFlatPanel.h"
#include "ui/kit/TFonts.h"
#include "ui/kit/TSeparator.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <vector>

namespace ui
{
namespace
{

using settings::TTextTools;

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A whole number as the language files write it: decimal with an optional sign, or
// hexadecimal after "$" or "0x".
std::optional<long long> WholeNumber(std::string_view text)
{
    // Examples: "-$1F" becomes -31 and " 0x10 " becomes 16. "0x" alone is too short for the prefix
    // test, so "0" is parsed, the 'x' is left over and the result is nullopt.
    text = TTextTools::Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
    {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text.front() == '$')
    {
        base = 16;
        text.remove_prefix(1);
    }
    else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        base = 16;
        text.remove_prefix(2);
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Trailing characters are rejected, so "12px" is not a number, and neither is an empty string
    // or a bare sign.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return negative ? -value : value;
}

// The lists whose entries stand for fixed codes: a language line with another number of
// entries would shift the codes, so it is left out.
int FixedEntryCount(const QObject* object)
{
    // Names are compared without case. Any list not named here takes a line with any number of
    // entries.
    static const std::array<std::pair<const char*, int>, 3> kFixed = {
        {{"ComboBoxSize", convert::kPaperListCount},
         {"ComboBoxCop", convert::kCompressionListCount},
         {"ComboBoxPos", convert::kPositionListCount}}};
    for (const auto& [name, count] : kFixed)
    {
        if (object->objectName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return count;
    }
    return -1;
}

// Left and Top move the box, and Width and Height are floored at 0. Any other whole-number
// property reaching here sets the height. A window whose minimum and maximum sizes are equal has
// its fixed size updated first, so the new geometry is not held to the old size.
TPropertyResult SetGeometry(QWidget* widget, std::string_view property, int value, bool isWindow)
{
    QRect box = widget->geometry();
    if (TTextTools::SameName(property, "Left"))
        box.moveLeft(value);
    else if (TTextTools::SameName(property, "Top"))
        box.moveTop(value);
    else if (TTextTools::SameName(property, "Width"))
        box.setWidth(std::max(0, value));
    else
        box.setHeight(std::max(0, value));
    if (isWindow && widget->minimumSize() == widget->maximumSize())
        widget->setFixedSize(box.size());
    widget->setGeometry(box);
    return TPropertyResult::Applied;
}

// Caption goes to a window title, label, button or action. Hint becomes a tooltip. Text goes to a
// line edit or a list. Any other property on a dialog holder sets the title when it is Title, and
// the filter otherwise.
TPropertyResult SetText(QObject* object, std::string_view property, const QString& text,
                        bool isWindow)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (TTextTools::SameName(property, "Caption"))
    {
        if (isWindow && widget)
        {
            widget->setWindowTitle(text);
            return TPropertyResult::Applied;
        }
        if (auto* label = qobject_cast<QLabel*>(object))
        {
            label->setText(text);
            // The new text may no longer fit, so the label is measured again when it is
            // auto-sized.
            AutoSizeLabel(label);
            return TPropertyResult::Applied;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(object))
        {
            button->setText(text);
            return TPropertyResult::Applied;
        }
        if (auto* action = qobject_cast<QAction*>(object))
        {
            action->setText(text);
            return TPropertyResult::Applied;
        }
        return TPropertyResult::Ignored;
    }
    if (TTextTools::SameName(property, "Hint"))
    {
        if (auto* action = qobject_cast<QAction*>(object))
        {
            action->setToolTip(text);
            return TPropertyResult::Applied;
        }
        if (!widget)
            return TPropertyResult::Ignored;
        widget->setToolTip(text);
        // A button that shows only a picture is named by its hint.
        if (auto* button = qobject_cast<QAbstractButton*>(widget);
            button && button->text().isEmpty())
            button->setAccessibleName(text);
        return TPropertyResult::Applied;
    }
    if (TTextTools::SameName(property, "Text"))
    {
        if (auto* edit = qobject_cast<QLineEdit*>(object))
        {
            edit->setText(text);
            return TPropertyResult::Applied;
        }
        if (auto* combo = qobject_cast<QComboBox*>(object))
        {
            // A pick-only list shows the entry of that text, when it has one.
            const int index = combo->findText(text);
            // A text with no matching entry leaves the selection as it was but still counts as
            // applied.
            if (index >= 0)
                combo->setCurrentIndex(index);
            return TPropertyResult::Applied;
        }
        return TPropertyResult::Ignored;
    }
    // Title and Filter belong to the dialogs.
    if (auto* dialog = qobject_cast<kit::TDialogHolder*>(object))
    {
        if (TTextTools::SameName(property, "Title"))
            dialog->SetTitle(text);
        else
            dialog->SetFilter(text);
        return TPropertyResult::Applied;
    }
    return TPropertyResult::Ignored;
}

// Whether a control wears its window's font: it has no font of its own, or the one it has was
// handed to it as the window's (Qt counts a font handed over as the control's own).
bool FollowsWindowFont(const QWidget* control)
{
    // Qt sets WA_SetFont on any setFont call. The FollowsWindowFont property marks the fonts that
    // GiveWindowFont handed over, so those still count as the window's.
    return !control->testAttribute(Qt::WA_SetFont) ||
           control->property("FollowsWindowFont").toBool();
}

void GiveWindowFont(QWidget* control, const QFont& font)
{
    control->setFont(font);
    control->setProperty("FollowsWindowFont", true);
}

} // namespace

// Only labels with AutoSize set are fitted to their text. With TextRoom set, a label that is too
// wide has its font condensed in steps of 5, from 95 down to 75, until it fits. For example, with
// room 100, stretch stops at the first step that brings the width to 100 or less, or stays at 75.
// With RightEdge set, the right edge stays fixed and the label grows leftward.
void AutoSizeLabel(QWidget* label)
{
    if (!label->property("AutoSize").toBool())
        return;
    const QVariant room = label->property("TextRoom");
    // A label with limited room measures its text in the window's font, unstretched, even when
    // an earlier text was condensed.
    if (room.isValid() && FollowsWindowFont(label) && label->parentWidget())
        GiveWindowFont(label, label->parentWidget()->font());
    label->adjustSize();
    if (room.isValid() && label->width() > room.toInt())
    {
        QFont font = label->font();
        for (int stretch = 95; stretch >= 75 && label->width() > room.toInt(); stretch -= 5)
        {
            font.setStretch(stretch);
            label->setFont(font);
            label->adjustSize();
        }
    }
    const QVariant rightEdge = label->property("RightEdge");
    if (rightEdge.isValid())
        label->move(rightEdge.toInt() - label->width(), label->y());
}

std::filesystem::path LanguageFileOf(const std::string& programFolder, const std::string& language)
{
    return settings::TLanguageIndex::LanguageFilePath(programFolder, language);
}

QObject* FindComponent(QWidget* window, std::string_view name)
{
    if (!window)
        return nullptr;
    // A name that is empty after trimming addresses the window itself.
    name = TTextTools::Trim(name);
    if (name.empty())
        return window;
    const QString wanted = FromUtf8(name);
    // Depth first in creation order, not entering the other windows the window owns (a preview
    // may have controls of the same names); its pop-up menus are its own.
    std::vector<QObject*> pending(window->children().rbegin(), window->children().rend());
    while (!pending.empty())
    {
        QObject* object = pending.back();
        pending.pop_back();
        // Owned windows and everything under them are skipped. Menus are searched even though they
        // are windows.
        if (auto* widget = qobject_cast<QWidget*>(object);
            widget && widget->isWindow() && !qobject_cast<QMenu*>(widget))
            continue;
        if (object->objectName().compare(wanted, Qt::CaseInsensitive) == 0)
            return object;
        const QObjectList& children = object->children();
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return nullptr;
}

TPropertyResult SetPropertyText(QObject* object, std::string_view property,
                                const std::string& value, QWidget* window)
{
    if (!object)
        return TPropertyResult::Ignored;
    // Only a line aimed at the window itself maps Caption to the title and updates a fixed size.
    const bool isWindow = object == window;
    auto* widget = qobject_cast<QWidget*>(object);
    switch (settings::PropertyKindOf(property))
    {
    case settings::TPropertyKind::WholeNumber:
    {
        const std::optional<long long> number = WholeNumber(value);
        if (!number)
            return TPropertyResult::NotANumber;
        // The value is clamped to ±1,000,000 before it is narrowed to int. Color uses the
        // unclamped number.
        const int clamped = static_cast<int>(std::clamp<long long>(*number, -1000000, 1000000));
        if (TTextTools::SameName(property, "Tag"))
        {
            object->setProperty("Tag", clamped);
            return TPropertyResult::Applied;
        }
        if (TTextTools::SameName(property, "Color"))
        {
            if (!widget)
                return TPropertyResult::Ignored;
            const QColor color = kit::FromColorNumber(*number);
            if (auto* panel = qobject_cast<kit::TFlatPanel*>(widget))
                panel->SetColor(color);
            else if (auto* separator = qobject_cast<kit::TSeparator*>(widget))
                separator->SetColor(color);
            else
            {
                QPalette palette = widget->palette();
                palette.setColor(QPalette::Window, color);
                widget->setPalette(palette);
                widget->setAutoFillBackground(true);
            }
            return TPropertyResult::Applied;
        }
        if (!widget)
            return TPropertyResult::Ignored;
        // Every other whole-number property is geometry.
        return SetGeometry(widget, property, clamped, isWindow);
    }
    case settings::TPropertyKind::Text:
        return SetText(object, property, FromUtf8(value), isWindow);
    case settings::TPropertyKind::StringList:
    {
        auto* combo = qobject_cast<QComboBox*>(object);
        if (!combo)
            return TPropertyResult::Ignored;
        QStringList entries;
        // Entries are separated by "||".
        for (const std::string& entry : TTextTools::SplitText(value, "||"))
            entries << FromUtf8(entry);
        const int fixed = FixedEntryCount(combo);
        // A fixed-code list with a different number of entries is left exactly as it was.
        if (fixed >= 0 && entries.size() != fixed)
            return TPropertyResult::Ignored;
        combo->clear();
        combo->addItems(entries);
        return TPropertyResult::Applied;
    }
    case settings::TPropertyKind::Columns:
        // No window here has a list with columns; the line is accepted and does nothing.
        return TPropertyResult::Ignored;
    case settings::TPropertyKind::Unknown:
        break;
    }
    return TPropertyResult::Ignored;
}

void ApplyFormLanguage(QWidget* window, std::string_view section,
                       const std::filesystem::path& languageFile)
{
    // An empty path means there is no language file, and the window keeps its texts.
    if (!window || languageFile.empty())
        return;
    for (const settings::TPropertyLine& line :
         settings::TLanguageFile::ReadWindowSection(languageFile, section))
    {
        QObject* object = FindComponent(window, line.component);
        if (!object)
            continue;
        // The first value that is not a number stops the rest of the section. Lines already
        // applied stay applied.
        if (SetPropertyText(object, line.property, line.value, window) ==
            TPropertyResult::NotANumber)
            return;
    }
}

void SetWindowFont(QWidget* window, const QFont& font)
{
    // Every control that is not a window and still follows the window font gets the font
    // explicitly and is marked. Controls with a font of their own keep it.
    window->setFont(font);
    for (QWidget* control : window->findChildren<QWidget*>())
    {
        if (!control->isWindow() && FollowsWindowFont(control))
            GiveWindowFont(control, font);
    }
}

void ApplyWindowLanguage(QWidget* window, std::string_view section,
                         const std::filesystem::path& languageFile, const std::string& language,
                         settings::TEdition edition)
{
    if (!window)
        return;
    ApplyFormLanguage(window, section, languageFile);
    const settings::TLanguageLook look = settings::TLanguageLooks::LookOf(language, edition);
    const QFont windowFont = QFontOf(look.windowFont);
    SetWindowFont(window, windowFont);
    // The labels sized to their texts in the section measure them again in the new font.
    for (QLabel* label : window->findChildren<QLabel*>())
        AutoSizeLabel(label);
    const bool preview = TTextTools::SameName(section, "FrmPreview") ||
                         TTextTools::SameName(section, "FrmPreviewPDF");
    auto* caption = qobject_cast<QLabel*>(FindComponent(window, "LabelCaption"));
    if (preview && caption && look.previewCaptionTakesWindowFont)
    {
        QFont font = caption->font();
        kit::SetDesignFamily(font, look.windowFont.name);
        font.setPixelSize(windowFont.pixelSize());
        font.setBold(look.previewCaptionBold);
        caption->setFont(font);
        caption->adjustSize();
        // The caption is centred in a 32-pixel band: with a height of 18, y becomes 7.
        caption->move(caption->x(), (32 - caption->height()) / 2);
    }
}

// Each line is really applied, so this changes the window just as ApplyFormLanguage does. Unlike
// it, a value that is not a number does not stop the walk. With a null window, FindComponent finds
// nothing, so every key is listed.
std::vector<std::string> UnreachedLanguageKeys(QWidget* window, std::string_view section,
                                               const std::filesystem::path& languageFile)
{
    std::vector<std::string> unreached;
    for (const settings::TPropertyLine& line :
         settings::TLanguageFile::ReadWindowSection(languageFile, section))
    {
        // Keys are reported as component.property, as written in the file.
        const std::string key = line.component + "." + line.property;
        QObject* object = FindComponent(window, line.component);
        if (!object)
        {
            unreached.push_back(key);
            continue;
        }
        // The line is applied as the program applies it; applied, it reached its object.
        if (SetPropertyText(object, line.property, line.value, window) != TPropertyResult::Applied)
            unreached.push_back(key);
    }
    return unreached;
}

} // namespace ui
