#include "settings/TStoredSettings.h"

#include "settings/TEditionInfo.h"
#include "settings/TIniFile.h"

#include <algorithm>
#include <cmath>

namespace settings
{

namespace
{

constexpr std::string_view kLanguage = "LANGUAGE";
constexpr std::string_view kUpgrade = "UPGRADE";
constexpr std::string_view kOption = "OPTION";

int IndexOrDefault(int index, int maximum, int defaultIndex)
{
    return (index >= 0 && index <= maximum) ? index : defaultIndex;
}

} // namespace

TStoredSettings FitToControls(TStoredSettings settings)
{
    const TStoredSettings defaults;
    settings.compression =
        IndexOrDefault(settings.compression, kMaxCompression, defaults.compression);
    settings.paperSize = IndexOrDefault(settings.paperSize, kMaxPaperSize, defaults.paperSize);
    settings.position = IndexOrDefault(settings.position, kMaxPosition, defaults.position);
    settings.merge = IndexOrDefault(settings.merge, kMaxMerge, defaults.merge);
    settings.scale = std::clamp(settings.scale, kMinScale, kMaxScale);
    settings.jpegQuality = std::clamp(settings.jpegQuality, 0, kMaxJpegQuality);
    // The margin field shows one decimal; halves go away from zero, as the field rounds.
    const double margin = std::clamp(settings.margin, 0.0, kMaxMargin);
    settings.margin = std::round(margin * 10.0) / 10.0;
    return settings;
}

TStoredSettings ReadSettings(const TIniFile& file, TEdition edition)
{
    const TEditionInfo& info = EditionInfo(edition);
    TStoredSettings s;
    s.language = file.ReadString(kLanguage, "Default", s.language);
    if (info.readsUpdatePosition)
        s.updatePosition = file.ReadInteger(kUpgrade, "Pos", s.updatePosition);
    s.pictureFolder = file.ReadString(kOption, "CurPath", s.pictureFolder);
    if (info.storesOutputFolder)
    {
        s.outputFolder = file.ReadString(kOption, "OutPath", s.outputFolder);
        if (s.outputFolder.empty())
            s.outputFolder = s.pictureFolder;
    }
    s.compression = file.ReadInteger(kOption, "Cop", s.compression);
    s.paperSize = file.ReadInteger(kOption, "Size", s.paperSize);
    s.landscape = file.ReadBool(kOption, "Hor", s.landscape);
    s.scale = file.ReadInteger(kOption, "Scale", s.scale);
    s.customWidth = file.ReadInteger(kOption, "Width", s.customWidth);
    s.customHeight = file.ReadInteger(kOption, "Height", s.customHeight);
    s.position = file.ReadInteger(kOption, "Pos", s.position);
    s.merge = file.ReadInteger(kOption, "Merge", s.merge);
    s.margin = file.ReadFloat(kOption, "Margin", s.margin);
    s.jpegQuality = file.ReadInteger(kOption, "JPEGQuality", s.jpegQuality);
    s.pageNumbers = file.ReadBool(kOption, "PageNumber", s.pageNumbers);
    s.textLayer = file.ReadBool(kOption, "OCR", s.textLayer);
    s.textLanguages = file.ReadString(kOption, "OCRLanguages", s.textLanguages);
    return FitToControls(std::move(s));
}

void WriteSettings(TIniFile& file, const TStoredSettings& settings, TEdition edition)
{
    const TStoredSettings s = FitToControls(settings);
    file.WriteString(kLanguage, "Default", s.language);
    file.WriteString(kOption, "CurPath", s.pictureFolder);
    if (EditionInfo(edition).storesOutputFolder)
        file.WriteString(kOption, "OutPath", s.outputFolder);
    file.WriteInteger(kOption, "Cop", s.compression);
    file.WriteBool(kOption, "Hor", s.landscape);
    file.WriteInteger(kOption, "Size", s.paperSize);
    file.WriteInteger(kOption, "Scale", s.scale);
    file.WriteInteger(kOption, "Width", s.customWidth);
    file.WriteInteger(kOption, "Height", s.customHeight);
    file.WriteInteger(kOption, "Pos", s.position);
    file.WriteInteger(kOption, "Merge", s.merge);
    file.WriteFloat(kOption, "Margin", s.margin);
    file.WriteInteger(kOption, "JPEGQuality", s.jpegQuality);
    file.WriteBool(kOption, "PageNumber", s.pageNumbers);
    if (s.textLayer || file.KeyExists(kOption, "OCR"))
        file.WriteBool(kOption, "OCR", s.textLayer);
    if (!s.textLanguages.empty() || file.KeyExists(kOption, "OCRLanguages"))
        file.WriteString(kOption, "OCRLanguages", s.textLanguages);
}

std::string DefaultTextLanguages(std::string_view windowLanguage)
{
    return windowLanguage == "Chinese" ? "chi_sim+eng" : "eng";
}

TStoredSettings LoadSettings(const std::filesystem::path& file, TEdition edition)
{
    try
    {
        return ReadSettings(TIniFile::Load(file), edition);
    }
    catch (const EIniError&)
    {
        return ReadSettings(TIniFile(), edition);
    }
}

bool SaveSettings(const std::filesystem::path& file, const TStoredSettings& settings,
                  TEdition edition)
{
    // Saving never reports: any failure leaves the old file as it was and the window closes.
    try
    {
        TIniFile ini = TIniFile::Load(file);
        WriteSettings(ini, settings, edition);
        if (file.has_parent_path())
        {
            std::error_code ec;
            std::filesystem::create_directories(file.parent_path(), ec);
            if (ec)
                return false;
        }
        ini.SaveToFile(file);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

} // namespace settings
