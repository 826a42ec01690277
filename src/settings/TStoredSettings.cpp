#include "settings/TStoredSettings.h"

#include "settings/TEditionInfo.h"
#include "settings/TIniFile.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace settings
{

namespace
{

using S = TStoredSettings;
using R = TOutOfRange;

// Every key of the settings file: section, key, field (and so type and default), the rule for
// values out of range with the range, the builds that read and write it. A new setting is a
// field of TStoredSettings and a row here.
constexpr TSettingKey kKeys[] = {
    {"LANGUAGE", "Default", &S::language},
    {"UPGRADE", "Pos", &S::updatePosition, R::Keep, 0, 0, &TEditionInfo::readsUpdatePosition,
     TWritten::Never},
    {"OPTION", "CurPath", &S::pictureFolder},
    {"OPTION", "OutPath", &S::outputFolder, R::Keep, 0, 0, &TEditionInfo::storesOutputFolder},
    {"OPTION", "Cop", &S::compression, R::Default, 0, kMaxCompression},
    {"OPTION", "Hor", &S::landscape},
    {"OPTION", "Size", &S::paperSize, R::Default, 0, kMaxPaperSize},
    {"OPTION", "Scale", &S::scale, R::Clamp, kMinScale, kMaxScale},
    {"OPTION", "Width", &S::customWidth},
    {"OPTION", "Height", &S::customHeight},
    {"OPTION", "Pos", &S::position, R::Default, 0, kMaxPosition},
    {"OPTION", "Merge", &S::merge, R::Default, 0, kMaxMerge},
    {"OPTION", "Margin", &S::margin, R::ClampTenths, 0, kMaxMargin},
    {"OPTION", "JPEGQuality", &S::jpegQuality, R::Clamp, 0, kMaxJpegQuality},
    {"OPTION", "PageNumber", &S::pageNumbers},
    {"OPTION", "KeepJPEG", &S::keepJpeg, R::Keep, 0, 0, nullptr, TWritten::OnceSet},
    {"OPTION", "OCR", &S::textLayer, R::Keep, 0, 0, nullptr, TWritten::OnceSet},
    {"OPTION", "OCRLanguages", &S::textLanguages, R::Keep, 0, 0, nullptr, TWritten::OnceSet},
};

bool BuildHasKey(const TSettingKey& key, TEdition edition)
{
    return key.builds == nullptr || EditionInfo(edition).*key.builds;
}

// A value brought into its key's range; defaultValue for the Default rule.
template <typename T> T Fitted(const TSettingKey& key, T value, T defaultValue)
{
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, double>)
    {
        const auto low = static_cast<T>(key.minimum);
        const auto high = static_cast<T>(key.maximum);
        switch (key.outOfRange)
        {
        case R::Keep:
            return value;
        case R::Default:
            return (value >= low && value <= high) ? value : defaultValue;
        case R::Clamp:
            return std::clamp(value, low, high);
        case R::ClampTenths:
            // The field shows one decimal; halves go away from zero, as the field rounds.
            return static_cast<T>(
                std::round(static_cast<double>(std::clamp(value, low, high)) * 10.0) / 10.0);
        }
    }
    return value;
}

// Reads one key into its field, the field's value as the default.
struct TReadKey
{
    const TIniFile& file;
    const TSettingKey& key;
    TStoredSettings& s;

    void operator()(std::string S::*field) const
    {
        s.*field = file.ReadString(key.section, key.name, s.*field);
    }
    void operator()(int S::*field) const
    {
        s.*field = file.ReadInteger(key.section, key.name, s.*field);
    }
    void operator()(bool S::*field) const
    {
        s.*field = file.ReadBool(key.section, key.name, s.*field);
    }
    void operator()(double S::*field) const
    {
        s.*field = file.ReadFloat(key.section, key.name, s.*field);
    }
};

// Whether a field holds its default value.
struct THasDefault
{
    const TStoredSettings& s;

    template <typename T> bool operator()(T S::*field) const
    {
        return s.*field == TStoredSettings{}.*field;
    }
};

// Writes one key from its field.
struct TWriteKey
{
    TIniFile& file;
    const TSettingKey& key;
    const TStoredSettings& s;

    void operator()(std::string S::*field) const
    {
        file.WriteString(key.section, key.name, s.*field);
    }
    void operator()(int S::*field) const { file.WriteInteger(key.section, key.name, s.*field); }
    void operator()(bool S::*field) const { file.WriteBool(key.section, key.name, s.*field); }
    void operator()(double S::*field) const { file.WriteFloat(key.section, key.name, s.*field); }
};

} // namespace

std::span<const TSettingKey> SettingKeys()
{
    return kKeys;
}

TStoredSettings FitToControls(TStoredSettings settings)
{
    const TStoredSettings defaults;
    for (const TSettingKey& key : kKeys)
    {
        std::visit([&](auto field)
                   { settings.*field = Fitted(key, settings.*field, defaults.*field); },
                   key.field);
    }
    return settings;
}

TStoredSettings ReadSettings(const TIniFile& file, TEdition edition)
{
    TStoredSettings s;
    for (const TSettingKey& key : kKeys)
    {
        if (BuildHasKey(key, edition))
            std::visit(TReadKey{file, key, s}, key.field);
    }
    // A build that keeps the output folder starts it at the picture folder.
    if (EditionInfo(edition).storesOutputFolder && s.outputFolder.empty())
        s.outputFolder = s.pictureFolder;
    return FitToControls(std::move(s));
}

void WriteSettings(TIniFile& file, const TStoredSettings& settings, TEdition edition)
{
    const TStoredSettings s = FitToControls(settings);
    for (const TSettingKey& key : kKeys)
    {
        if (key.written != TWritten::Never && BuildHasKey(key, edition) &&
            (key.written == TWritten::Always || !std::visit(THasDefault{s}, key.field) ||
             file.KeyExists(key.section, key.name)))
            std::visit(TWriteKey{file, key, s}, key.field);
    }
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
