#pragma once

#include "convert/SettingsChoices.h"
#include "settings/TComponentNames.h"
#include "settings/TEditionInfo.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace settings
{

class TIniFile;

// Everything the settings file keeps between runs. List choices are indices into their lists,
// never texts, because the texts change with the language.
struct TStoredSettings
{
    std::string language = "English"; // LANGUAGE/Default
    int updatePosition = 0;           // UPGRADE/Pos: 0 = update check shortly after start
    std::string pictureFolder;        // OPTION/CurPath
    std::string outputFolder;         // OPTION/OutPath; the picture folder when empty
    int compression =
        convert::kDefaultCompressionChoice; // Cop: 0 none, 1 RLE, 2 G4, 3 G3 2-D, 4 JPEG, 5 LZW
    int paperSize =
        convert::kDefaultPaperChoice; // Size: 0-11 named sizes (4 = A4), 12 picture, 13 custom
    bool landscape = false;           // Hor
    int scale = 100;                  // Scale, per cent, 1-100
    int customWidth = 595;            // Width, points (kept as stored, even beyond 10000)
    int customHeight = 842;           // Height, points
    int position = convert::kCentrePosition; // Pos: 0-8, 4 = centre
    int merge = 0;                           // Merge: 0 none, then 1 x 2 ... 4 x 4
    double margin = 1.0;                     // Margin, centimetres, 0-10 with one decimal
    int jpegQuality = 20;                    // JPEGQuality, 0-100
    bool pageNumbers = false;                // PageNumber
    bool keepJpeg = false;                   // KeepJPEG: JPEG files embedded as they stand
    // The searchable text layer, kept by both builds: OCR (on or off) and OCRLanguages
    // ("chi_sim+eng"; empty: the languages that go with the window's language). Written only
    // once the text layer has been switched on, so that files of users who never did stay as
    // they were.
    bool textLayer = false;    // OCR
    std::string textLanguages; // OCRLanguages

    bool operator==(const TStoredSettings&) const = default;
};

// The ranges the values may take.
inline constexpr int kMaxCompression = convert::kCompressionListCount - 1;
inline constexpr int kMaxPaperSize = convert::kPaperListCount - 1;
inline constexpr int kMaxPosition = convert::kPositionListCount - 1;
inline constexpr int kMaxMerge = convert::kMergeListCount - 1;
inline constexpr int kMinScale = convert::kMinScale;
inline constexpr int kMaxScale = convert::kMaxScale;
inline constexpr double kMaxMargin = convert::kMaxMargin;
inline constexpr int kMaxJpegQuality = convert::kMaxQuality;

// How a value outside its key's range is brought into it.
enum class TOutOfRange : std::uint8_t
{
    Keep,        // any value is kept
    Default,     // a list index outside its list gives the key's default
    Clamp,       // the nearest end of the range
    ClampTenths, // the nearest end of the range, then rounded to one decimal (halves away from 0)
};

// The field of TStoredSettings that a key of the settings file holds; its type is the key's type.
using TSettingField = std::variant<std::string TStoredSettings::*, int TStoredSettings::*,
                                   bool TStoredSettings::*, double TStoredSettings::*>;

// When a key is written.
enum class TWritten
{
    Always,
    Never,   // read only
    OnceSet, // when its value is not the default or the file has the key already: a file
             // written before the option existed stays as it was until the option is used
};

// One key of the settings file. Its default is the field's initial value in TStoredSettings.
struct TSettingKey
{
    std::string_view section;
    std::string_view name;
    TSettingField field;
    TOutOfRange outOfRange = TOutOfRange::Keep;
    double minimum = 0; // the range, for every rule but Keep
    double maximum = 0;
    // The builds that read (and write) the key: those whose edition table says so, every build
    // when nullptr.
    bool TEditionInfo::*builds = nullptr;
    TWritten written = TWritten::Always;
};

// The keys of the settings file, in the order in which they are written.
std::span<const TSettingKey> SettingKeys();

// The values brought into their ranges by the rules of their keys: scale, margin (one decimal)
// and quality clamped; a list index outside its list gives that key's default. The custom size
// is left as it is (it is clamped only where it is shown).
TStoredSettings FitToControls(TStoredSettings settings);

// Reads the keys of the build from a document: missing or unreadable values give the defaults;
// the result is brought into range; an empty output folder becomes the picture folder.
TStoredSettings ReadSettings(const TIniFile& file, TEdition edition);
// Writes the keys of the build in the order of SettingKeys: "LANGUAGE"/"Default", then
// "OPTION" with CurPath, [OutPath,] Cop, Hor, Size, Scale, Width, Height, Pos, Merge, Margin,
// JPEGQuality, PageNumber; the keys of options added later (KeepJPEG, OCR, OCRLanguages) after
// them, and only when they are set or the file has them already, so that a file written without
// them stays as it was. "UPGRADE" is never written. Throws EIniError for a value that cannot be
// stored.
void WriteSettings(TIniFile& file, const TStoredSettings& settings, TEdition edition);

// The text layer's languages for a window language when none are stored: Chinese reads
// simplified Chinese and English ("chi_sim+eng"), every other language English ("eng").
std::string DefaultTextLanguages(std::string_view windowLanguage);

// Reads the settings file; a missing or unreadable file gives the defaults, silently.
TStoredSettings LoadSettings(const std::filesystem::path& file, TEdition edition);
// Writes the settings into the file, keeping its other lines, all at once: afterwards the file
// holds either its old content or the new one. Creates the file's folder when missing. Gives
// false, silently and with the old file untouched, when anything fails (a file or folder that
// may not be written, a full disk, an unreadable old file, a value that cannot be stored).
bool SaveSettings(const std::filesystem::path& file, const TStoredSettings& settings,
                  TEdition edition);

} // namespace settings
