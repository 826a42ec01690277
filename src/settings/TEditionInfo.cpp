/*
 * Holds the fixed per-build tables that the shared settings, language and update code reads, and
 * returns the one for a requested build. Each message array lists keys in the order they are read,
 * each with its built-in Chinese default. The earlier build's list has MS_Ver and lacks
 * MS_AllImages, MS_AllFiles, MS_NotWrite and MS_PathNotExist. The tables are namespace-scope
 * constants, so the reference EditionInfo returns, and the message spans inside it, stay valid for
 * the whole run.
 */
#include "settings/TEditionInfo.h"

#include "platform/TVersion.h"

#include <array>

namespace settings
{

namespace
{

// The current build's 22 defaults; "%1" to "%4" are placeholders filled in by the code that shows
// the text, and no MS_Tip3 key exists in either list.
constexpr std::array kCurrentMessages = {
    TMessageDefault{"MS_Processing", "正在创建PDF..."},
    TMessageDefault{"MS_Opening", "正在打开..."},
    TMessageDefault{"MS_Info", "提示"},
    TMessageDefault{"MS_Error", "错误"},
    TMessageDefault{"MS_Success", "PDF文件创建成功。"},
    TMessageDefault{"MS_SelImage", "添加图片"},
    TMessageDefault{"MS_SaveAs", "另存为"},
    TMessageDefault{"MS_Total", "列表中共有 %1 个图片，"},
    TMessageDefault{"MS_Tip1", "点击“添加图片”或“打开文件夹”按钮添加图片。"},
    TMessageDefault{"MS_Tip2", "点击“开始转换”按钮将列表中的图片制作成PDF文件。"},
    TMessageDefault{"MS_Tip4", "请先选择图片文件，然后进行转换。"},
    TMessageDefault{"MS_Tip5", "保存文件时发生错误。"},
    TMessageDefault{"MS_Tip6", "列表中的图片将被删除，确定吗？"},
    TMessageDefault{"MS_Tip7", "选择的图片将被删除，确定吗？"},
    TMessageDefault{"MS_Tip8", "边距过大，请修改。"},
    TMessageDefault{"MS_Custom", "自定义"},
    TMessageDefault{"MS_FirstPic", "图片尺寸"},
    TMessageDefault{"MS_AllImages", "图片文件"},
    TMessageDefault{"MS_AllFiles", "所有文件"},
    TMessageDefault{"MS_NotWrite", "没有权限写入，请选择一个新的输出文件夹。"},
    TMessageDefault{"MS_PathNotExist", "输出文件夹不存在。"},
    TMessageDefault{"MS_PageInfo", "第 %1 页，共 %2 页，%3，%4 张图片"},
};

// The earlier build's 19 defaults; several texts differ from the current build's, so a key's
// default depends on the build.
constexpr std::array kEarlierMessages = {
    TMessageDefault{"MS_Processing", "正在创建PDF......"},
    TMessageDefault{"MS_Opening", "正在打开......"},
    TMessageDefault{"MS_Info", "提示"},
    TMessageDefault{"MS_Error", "错误"},
    TMessageDefault{"MS_Success", "PDF文件创建成功。"},
    TMessageDefault{"MS_Ver", "版本 %1"},
    TMessageDefault{"MS_SelImage", "添加图片"},
    TMessageDefault{"MS_SaveAs", "另存为"},
    TMessageDefault{"MS_Total", "列表中共有 %1 个图片，"},
    TMessageDefault{"MS_Tip1", "点击“添加图片”或“打开文件夹”按钮添加图片。"},
    TMessageDefault{"MS_Tip2", "点击“开始转换”按钮将列表中的图片制作成PDF文件。"},
    TMessageDefault{"MS_Tip4", "请先选择图片文件，然后进行转换。"},
    TMessageDefault{"MS_Tip5", "保存文件时发生错误。"},
    TMessageDefault{"MS_Tip6", "列表中的图片将被删除，确定吗？"},
    TMessageDefault{"MS_Tip7", "选择的图片将被删除，确定吗？"},
    TMessageDefault{"MS_Tip8", "边距过大，请修改。"},
    TMessageDefault{"MS_Custom", "自定义"},
    TMessageDefault{"MS_FirstPic", "第一幅尺寸"},
    TMessageDefault{"MS_PageInfo", "第 %1 页，共 %2 页，%3，%4 张图片"},
};

// The current build reads the update position, reads and writes the output folder, and starts the
// updater.
const TEditionInfo kCurrent{
    .edition = TEdition::Current,
    .version = platform::kVersion,
    .readsUpdatePosition = true,
    .storesOutputFolder = true,
    .startsUpdater = true,
    .messages = kCurrentMessages,
    .chineseGuidePage = "https://www.quenlo.cn/velmora_guide.html",
};

// The earlier build does none of the three things the current one switches on, and takes its
// version from the classic constant.
const TEditionInfo kEarlier{
    .edition = TEdition::Earlier,
    .version = platform::kClassicVersion,
    .readsUpdatePosition = false,
    .storesOutputFolder = false,
    .startsUpdater = false,
    .messages = kEarlierMessages,
    .chineseGuidePage = "https://soft.quenlo.cn/velmora_guide.html",
};

} // namespace

const TEditionInfo& EditionInfo(TEdition edition)
{
    // Only Earlier selects the earlier table; every other value, including a combined bit value
    // cast to TEdition, yields the current build's table.
    return edition == TEdition::Earlier ? kEarlier : kCurrent;
}

} // namespace settings
