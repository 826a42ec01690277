/*
 * Describes, in one table built once, the windows and their components: each entry has a name, a
 * kind, an edition mask and the design texts of its properties. MakeWindows narrows every
 * component's and text's editions to those of its parent, and Windows keeps the result in a
 * static. All lookups (FindWindowInfo, Components, FindComponent, DesignText) match names with
 * ASCII case ignored. PropertiesOf gives the property names a kind accepts and PropertyKindOf the
 * value type of a property; IsKnownProperty combines them to check a section, component and
 * property for an edition.
 */
#include "settings/TComponentNames.h"

#include "convert/SettingsChoices.h"

#include <algorithm>
#include <utility>

namespace settings
{
namespace
{

// Only A to Z are folded; other bytes, including those of UTF-8 sequences, must match exactly.
// Sizes are compared first, so std::equal never reads past the end of b.
bool SameText(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// These are used as bit masks below: an entry belongs to an edition when the two masks share a
// bit.
constexpr unsigned kCur = kCurrentEdition;
constexpr unsigned kOld = kEarlierEdition;
constexpr unsigned kAll = kBothEditions;
using K = TComponentKind;

// The design entries of the compression and position lists, whose places are codes. A list with
// one entry more or less than its codes does not build.
constexpr std::string_view kCompressionItems =
    "UNCOMPRESSED||RLE||G4FAX (black & white)||G3FAX2D (black & white)||JPEG||LZW";
constexpr std::string_view kPositionItems =
    "左 - 上||中 - 上||右 - 上||左 - 中||中 - 中||右 - 中||左 - 下||中 - 下||右 - 下";

// Counts the "||" separators plus one. For example, "a||b||c" has two separators and gives 3, and
// an empty string gives 1. The search resumes after each separator, so "a||||b" gives 3.
constexpr int EntryCount(std::string_view items)
{
    int count = 1;
    for (std::size_t at = items.find("||"); at != std::string_view::npos;
         at = items.find("||", at + 2))
        ++count;
    return count;
}
// A list whose entry count differs from the number of codes stops the build here instead of
// shifting codes at run time.
static_assert(EntryCount(kCompressionItems) == convert::kCompressionListCount);
static_assert(EntryCount(kPositionItems) == convert::kPositionListCount);

// The paper list's design entries: the names of the paper table, then the two special choices.
std::string PaperItems()
{
    std::string items;
    // Every table name is followed by "||", so the two special choices come right after the last
    // row, with no extra separator needed.
    for (const convert::TPaperRow& row : convert::PaperSizeTable)
        items.append(row.name).append("||");
    return items + "第一幅图片尺寸||自定义";
}

// The grid list's design entries are the texts the grid is read from.
std::string MergeItems()
{
    std::string items;
    // The separator goes only before entries that follow a non-empty list, so there is none at the
    // start or end.
    for (const std::string_view text : convert::kMergeTexts)
        items.append(items.empty() ? "" : "||").append(text);
    return items;
}

// By default an entry exists in every edition and has no design texts.
TComponentInfo Item(std::string name, TComponentKind kind, unsigned editions = kAll,
                    std::vector<TDesignText> texts = {})
{
    return TComponentInfo{std::move(name), kind, editions, std::move(texts)};
}

TDesignText Caption(std::string text, unsigned editions = kAll)
{
    return TDesignText{"Caption", std::move(text), editions};
}

TDesignText Hint(std::string text, unsigned editions = kAll)
{
    return TDesignText{"Hint", std::move(text), editions};
}

// A label of the settings column whose design text gains a colon in the earlier build.
TComponentInfo ColumnLabel(std::string name, const std::string& text)
{
    // For text "X", DesignText gives "X" in the current edition and "X:" in the earlier one,
    // because each caption carries a single edition.
    return Item(std::move(name), K::Label, kAll, {Caption(text, kCur), Caption(text + ":", kOld)});
}

std::vector<TComponentInfo> MainWindow()
{
    return {
        Item("", K::Window),
        Item("ImageBk", K::Picture),
        Item("LabelMove", K::Label),
        // The current build writes "V3.1.0.0" at start; the earlier one fills it from "MS_Ver".
        Item("LabelVer", K::Label, kAll,
             {TDesignText{"Caption", "Version ", kOld, /*translated=*/false}}),
        Item("BtnOpenFiles", K::Button, kAll, {Caption("选择图片")}),
        Item("BtnOpenFolder", K::Button, kAll, {Caption("打开文件夹")}),
        Item("BtnConvert", K::Button, kAll, {Caption("开始转换")}),
        Item("BtnHelp", K::Button, kAll, {Caption("帮 助")}),
        Item("BtnSysMinSize", K::Button, kAll, {Hint("最小化")}),
        Item("BtnSysClose", K::Button, kAll, {Hint("关闭")}),
        Item("LabelLanguage", K::Label, kAll, {Caption(" Language")}),
        Item("ImageLanguage", K::Picture),
        Item("LabelImage", K::Label, kAll, {Caption("图片文件")}),
        Item("BtnAscend", K::Button, kAll, {Hint("升序排序")}),
        Item("BtnDescend", K::Button, kAll, {Hint("降序排序")}),
        Item("LabelPDF", K::Label, kAll, {Caption("PDF文件")}),
        Item("RzSeparator1", K::Separator),
        Item("RzPanel1", K::Panel),
        Item("ImageEnMView", K::ThumbnailView),
        Item("PanelState", K::Panel),
        Item("LabelWait", K::Label, kAll,
             {Caption("Processing...", kCur), Caption("Processing......", kOld)}),
        Item("RzProgressBar1", K::ProgressBar),
        Item("LabelInfo", K::Label), // the status line, composed from the message table

        // The settings column.
        ColumnLabel("LabelPaper", "纸张"),
        Item("ComboBoxSize", K::ComboBox, kAll, {{"Items", PaperItems()}}),
        ColumnLabel("LabelScale", "比例%"),
        Item("SpinEditScale", K::SpinEdit),
        Item("LabelLandscape", K::Label, kAll, {Caption("横向")}),
        Item("CheckBoxHor", K::CheckBox),
        ColumnLabel("LabelWidth", "宽度"),
        Item("SpinEditWidth", K::SpinEdit),
        ColumnLabel("LabelHeight", "高度"),
        Item("SpinEditHeight", K::SpinEdit),
        ColumnLabel("LabelMargin", "边距(cm)"),
        Item("SpinEditMargin", K::SpinEdit),
        ColumnLabel("Labelcompress", "压缩"),
        Item("ComboBoxCop", K::ComboBox, kAll, {{"Items", std::string(kCompressionItems)}}),
        ColumnLabel("LabelQuality", "质量"),
        Item("SpinEditQuality", K::SpinEdit),
        ColumnLabel("LabelPos", "在纸张中的位置"),
        Item("ComboBoxPos", K::ComboBox, kAll, {{"Items", std::string(kPositionItems)}}),
        ColumnLabel("LabelMerge", "拼图"),
        Item("ComboBoxMerge", K::ComboBox, kAll, {{"Items", MergeItems()}}),
        Item("CheckBoxNum", K::CheckBox),
        Item("LabelNum", K::Label, kAll, {Caption("页码")}),
        Item("BtnPrev", K::Button, kAll, {Caption("效果预览")}),
        ColumnLabel("LabelTitle", "标题"),
        Item("EditTitle", K::Edit),
        ColumnLabel("LabelAuthor", "作者"),
        Item("EditAuthor", K::Edit),
        ColumnLabel("LabelSubject", "主题"),
        Item("EditSubject", K::Edit),
        ColumnLabel("Labelkeyword", "关键词"),
        Item("EditKeywords", K::Edit),

        // Hidden pictures, dialogs, menus and timers.
        Item("ImageFaceCN", K::Picture),
        Item("ImageFaceEN", K::Picture),
        Item("ImageFaceFrm", K::Picture),
        Item("ImageList1", K::ImageList),
        // Its title comes from "MS_SelImage", its filter is built at start (current build) or
        // by the picture library (earlier build).
        Item("OpenImageEnDialog1", K::OpenDialog),
        Item("SaveDialog1", K::SaveDialog, kAll,
             {{"Title", "保存为"},
              {"Filter", "Adobe PDF (*.pdf)|*.pdf", kAll, /*translated=*/false}}),
        Item("PopupMenu1", K::PopupMenu),
        Item("PM_Prev", K::MenuItem, kAll, {Caption("预览")}),
        Item("PM_R90", K::MenuItem, kAll, {Caption("顺时针旋转90")}),
        Item("PM_R270", K::MenuItem, kAll, {Caption("逆时针旋转90")}),
        Item("PM_SelAll", K::MenuItem, kAll, {Caption("全部选择")}),
        Item("PM_SelBack", K::MenuItem, kAll, {Caption("反向选择")}),
        Item("PM_SelNone", K::MenuItem, kAll, {Caption("全部不选")}),
        Item("PM_Paste", K::MenuItem, kAll, {Caption("粘贴")}),
        Item("PM_DelSel", K::MenuItem, kAll, {Caption("从列表中删除选择的图片")}),
        Item("PM_DelAll", K::MenuItem, kAll, {Caption("清空列表")}),
        Item("PM_Pro", K::MenuItem, kAll, {Caption("属性")}),
        Item("PopupMenuDo", K::PopupMenu, kCur),
        Item("PM_DoS", K::MenuItem, kCur, {Caption("转换为一个PDF")}),
        Item("PM_DoM", K::MenuItem, kCur, {Caption("转换为多个PDF（单页）")}),
        Item("PM_KeepJpeg", K::MenuItem, kAll, {Caption("保持 JPEG 图片原样")}),
        Item("PM_Ocr", K::MenuItem, kAll, {Caption("可搜索文本 (OCR)")}),
        Item("PopupMenuLanguage", K::PopupMenu),
        Item("TimerDbClik", K::Timer, kCur),
        Item("TimerUpgrade", K::Timer, kCur),
    };
}

std::vector<TComponentInfo> PicturePreview()
{
    return {
        Item("", K::Window),
        Item("ImageBk", K::Picture),
        Item("LabelCaption", K::Label), // the caption of the menu entry that opened it
        Item("LabelMove", K::Label),
        Item("ImageEnView1", K::PictureView),
        Item("LabelFile1", K::Label, kAll, {Caption("N/A")}),
        Item("LabelIndex1", K::Label, kAll, {Caption("N/A")}),
        Item("LabelSize1", K::Label, kAll, {Caption("N/A")}),
        Item("LabelFile", K::Label, kAll, {Caption("File name")}),
        Item("LabelIndex", K::Label, kAll, {Caption("Image index")}),
        Item("LabelSize", K::Label, kAll, {Caption("Size")}),
        Item("BtnOk", K::Button, kAll, {Caption("OK")}),
        Item("BtnSysClose", K::Button, kAll, {Hint("Close")}),
    };
}

std::vector<TComponentInfo> LayoutPreview()
{
    return {
        Item("", K::Window),
        Item("ImageBk", K::Picture),
        Item("LabelCaption", K::Label), // "PDF " and the caption of the preview button
        Item("LabelMove", K::Label),
        Item("ImageEnView1", K::PictureView),
        Item("BtnOk", K::Button, kAll, {Caption("OK")}),
        Item("BtnSysClose", K::Button, kAll, {Hint("Close")}),
    };
}

std::vector<TComponentInfo> FinishDialog()
{
    return {
        Item("", K::Window), // caption given when shown ("MS_Info")
        Item("Image1", K::Picture),
        Item("Label1", K::Label), // headline, given when shown
        Item("Label2", K::Label), // the output file or folder
        Item("Panel1", K::Panel),
        Item("BtnOpen", K::Button, kAll, {Caption("打开文件夹")}),
        Item("BtnClose", K::Button, kAll, {Caption("关闭")}),
    };
}

std::vector<TComponentInfo> OutputFolderDialog()
{
    return {
        Item("", K::Window, kAll, {Caption("确认输出路径")}),
        Item("LabelTitle", K::Label, kAll, {Caption("输出文件夹")}),
        Item("EditFolder", K::Edit),
        Item("BtnBrowse", K::Button, kAll, {Caption("选择文件夹...")}),
        Item("BtnOpen", K::Button, kAll, {Caption("打开")}),
        Item("Panel1", K::Panel),
        Item("BtnOk", K::Button, kAll, {Caption("确定")}),
        Item("BtnCancel", K::Button, kAll, {Caption("取消")}),
    };
}

std::vector<TWindowInfo> MakeWindows()
{
    // The last two windows exist only in the current edition. The narrowing below makes every
    // component in them current-only as well, even those marked kAll.
    std::vector<TWindowInfo> windows{
        {"FrmVelmora", "TFrmVelmora", kAll, MainWindow()},
        {"FrmPreview", "TFrmPreview", kAll, PicturePreview()},
        {"FrmPreviewPDF", "TFrmPreviewPDF", kAll, LayoutPreview()},
        {"FrmEndMsg", "TFrmEndMsg", kCur, FinishDialog()},
        {"FrmOutputFolder", "TFrmOutputFolder", kCur, OutputFolderDialog()},
    };
    // A component cannot outlive its window, nor a text its component.
    for (auto& window : windows)
    {
        for (auto& component : window.components)
        {
            // For example, a kAll component in a kCur window ends up kCur. A text marked kOld on
            // it ends with mask 0, so DesignText never returns it.
            component.editions &= window.editions;
            for (auto& text : component.texts)
            {
                text.editions &= component.editions;
            }
        }
    }
    return windows;
}

// Join appends either all five of these or "Tag" alone, so every kind accepts Tag.
const std::vector<std::string> kGeometry{"Left", "Top", "Width", "Height", "Tag"};

std::vector<std::string> Join(std::vector<std::string> first, bool withGeometry)
{
    if (withGeometry)
    {
        first.insert(first.end(), kGeometry.begin(), kGeometry.end());
    }
    else
    {
        first.emplace_back("Tag");
    }
    return first;
}

} // namespace

const std::vector<TWindowInfo>& Windows()
{
    // Built once on the first call and never changed afterwards. This keeps the pointers handed
    // out by the lookups valid for the rest of the program.
    static const std::vector<TWindowInfo> windows = MakeWindows();
    return windows;
}

const TWindowInfo* FindWindowInfo(std::string_view section)
{
    // The scan is linear and the first match wins. For example, "frmvelmora" finds "FrmVelmora".
    for (const auto& window : Windows())
    {
        if (SameText(window.section, section))
        {
            return &window;
        }
    }
    return nullptr;
}

// Components keep their declared order. An unknown section gives an empty list. editions may
// combine several bits; a component is kept when it shares any of them.
std::vector<const TComponentInfo*> Components(std::string_view section, unsigned editions)
{
    std::vector<const TComponentInfo*> result;
    if (const TWindowInfo* window = FindWindowInfo(section))
    {
        for (const auto& component : window->components)
        {
            if ((component.editions & editions) != 0)
            {
                result.push_back(&component);
            }
        }
    }
    return result;
}

// Each window's own entry has the empty name, so an empty component name finds the window itself
// and its properties.
const TComponentInfo* FindComponent(std::string_view section, std::string_view component,
                                    unsigned editions)
{
    for (const TComponentInfo* info : Components(section, editions))
    {
        if (SameText(info->name, component))
        {
            return info;
        }
    }
    return nullptr;
}

bool IsKnownComponent(std::string_view section, std::string_view component, unsigned editions)
{
    return FindComponent(section, component, editions) != nullptr;
}

bool IsKnownProperty(std::string_view section, std::string_view component,
                     std::string_view property, unsigned editions)
{
    // A component missing from the given editions has no known properties either, even if the
    // section lists it for another edition.
    const TComponentInfo* info = FindComponent(section, component, editions);
    if (info == nullptr)
    {
        return false;
    }
    const auto& properties = PropertiesOf(info->kind);
    return std::any_of(properties.begin(), properties.end(),
                       [&](const std::string& name) { return SameText(name, property); });
}

// Each list is built once. For example, a Label accepts Caption, Hint, Color, Left, Top, Width,
// Height and Tag, while a MenuItem accepts Caption, Hint and Tag only.
const std::vector<std::string>& PropertiesOf(TComponentKind kind)
{
    static const std::vector<std::string> captioned = Join({"Caption", "Hint", "Color"}, true);
    static const std::vector<std::string> button = Join({"Caption", "Hint"}, true);
    static const std::vector<std::string> list = Join({"Items", "Hint", "Color"}, true);
    static const std::vector<std::string> edit = Join({"Text", "Hint", "Color"}, true);
    static const std::vector<std::string> coloured = Join({"Hint", "Color"}, true);
    static const std::vector<std::string> picture = Join({"Hint"}, true);
    static const std::vector<std::string> menuItem = Join({"Caption", "Hint"}, false);
    static const std::vector<std::string> dialog = Join({"Title", "Filter"}, false);
    static const std::vector<std::string> tagOnly = Join({}, false);
    switch (kind)
    {
    case K::Window:
    case K::Label:
    case K::CheckBox:
    case K::Panel:
        return captioned;
    case K::Button:
        return button;
    case K::ComboBox:
        return list;
    case K::Edit:
        return edit;
    // A spin edit's text is its value, which belongs to the settings, not to the language.
    case K::SpinEdit:
    case K::ProgressBar:
    case K::Separator:
    case K::ThumbnailView:
    case K::PictureView:
        return coloured;
    case K::Picture:
        return picture;
    case K::MenuItem:
        return menuItem;
    case K::OpenDialog:
    case K::SaveDialog:
        return dialog;
    case K::PopupMenu:
    case K::Timer:
    case K::ImageList:
        return tagOnly;
    }
    // Reached only for a value outside the enumerators, which then gets the smallest list.
    return tagOnly;
}

TPropertyKind PropertyKindOf(std::string_view property)
{
    static const std::pair<std::string_view, TPropertyKind> kinds[] = {
        {"Caption", TPropertyKind::Text},       {"Hint", TPropertyKind::Text},
        {"Text", TPropertyKind::Text},          {"Title", TPropertyKind::Text},
        {"Filter", TPropertyKind::Text},        {"Items", TPropertyKind::StringList},
        {"Columns", TPropertyKind::Columns},    {"Left", TPropertyKind::WholeNumber},
        {"Top", TPropertyKind::WholeNumber},    {"Width", TPropertyKind::WholeNumber},
        {"Height", TPropertyKind::WholeNumber}, {"Tag", TPropertyKind::WholeNumber},
        {"Color", TPropertyKind::WholeNumber},
    };
    for (const auto& [name, kind] : kinds)
    {
        // The first entry whose name matches with case ignored gives the kind. Any other name
        // gives Unknown.
        if (SameText(name, property))
        {
            return kind;
        }
    }
    return TPropertyKind::Unknown;
}

std::optional<std::string> DesignText(std::string_view section, std::string_view component,
                                      std::string_view property, TEdition edition)
{
    // The edition's value serves directly as the mask, so the search covers that one edition only.
    const unsigned bit = static_cast<unsigned>(edition);
    if (const TComponentInfo* info = FindComponent(section, component, bit))
    {
        for (const auto& text : info->texts)
        {
            // The first text whose edition and property both match is returned. For example,
            // LabelWait in the earlier edition gives "Processing......".
            if ((text.editions & bit) != 0 && SameText(text.property, property))
            {
                return text.text;
            }
        }
    }
    // Nothing is returned when the component is absent from the edition, or when it has no design
    // text for the property, as for properties filled in at run time.
    return std::nullopt;
}

} // namespace settings
