#pragma once

#include "settings/TComponentNames.h"

#include <span>
#include <string_view>

namespace settings
{

// One text of the message table with its built-in (Chinese) default.
struct TMessageDefault
{
    std::string_view key;
    std::string_view text;
};

// What the settings, language and update code does differently in the two builds. The code is
// shared; only this table differs.
struct TEditionInfo
{
    TEdition edition;
    std::string_view version;                  // "3.1.0.0", "2.8.0.0"
    bool readsUpdatePosition;                  // "UPGRADE"/"Pos" is read
    bool storesOutputFolder;                   // "OPTION"/"OutPath" is read and written
    bool startsUpdater;                        // the outside updater is started once per run
    std::span<const TMessageDefault> messages; // message keys in reading order, with defaults
    std::string_view chineseGuidePage;         // help page for "Chinese"
};

const TEditionInfo& EditionInfo(TEdition edition);

} // namespace settings
