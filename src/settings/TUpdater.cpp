/*
 * Builds the language-dependent strings handed to the outside updater: product name, update and
 * home pages, and the version from the edition table. Start checks the edition's flag, then
 * launches ProgramPath detached with Arguments. HelpPage takes the Chinese address from the
 * edition table and decodes the English one with TTextTools::DecodeShifted.
 */
#include "settings/TUpdater.h"

#include "platform/TDetachedProcess.h"
#include "settings/TEditionInfo.h"
#include "settings/TLanguageLook.h"
#include "settings/TTextTools.h"

namespace settings
{

namespace
{

constexpr std::string_view kProductId = "velmora";
constexpr std::string_view kChineseName = "Velmora 图片转PDF";
constexpr std::string_view kEnglishName = "Velmora Picture To PDF";
constexpr std::string_view kChineseSite = "https://www.quenlo.cn";
constexpr std::string_view kEnglishSite = "https://www.quenlo.com";
// https://www.quenlo.com/help/velmora_guide.html, every character raised by one.
constexpr std::string_view kEnglishGuideShifted = "iuuqt;00xxx/rvfomp/dpn0ifmq0wfmnpsb`hvjef/iunm";

} // namespace

std::string TUpdater::ProductName(std::string_view language)
{
    // The choice rests only on TLanguageLooks::IsChinese, and the same test picks the site in
    // UpdatePage and HomePage.
    return std::string(TLanguageLooks::IsChinese(language) ? kChineseName : kEnglishName);
}

std::string TUpdater::UpdatePage(std::string_view language)
{
    const bool chinese = TLanguageLooks::IsChinese(language);
    // The address is site, then the language's upgrade script, then the product id as the query
    // value.
    return std::string(chinese ? kChineseSite : kEnglishSite) +
           (chinese ? "/upgrade/upgrade-cn.asp?id=" : "/upgrade/upgrade-en.asp?id=") +
           std::string(kProductId);
}

std::string TUpdater::HomePage(std::string_view language)
{
    return std::string(TLanguageLooks::IsChinese(language) ? kChineseSite : kEnglishSite) + "/";
}

std::vector<std::string> TUpdater::Arguments(std::uint64_t windowHandle, std::string_view language,
                                             TEdition edition)
{
    // The receiver depends on the position of each argument. The blanks in the name become carets,
    // so the name holds no blanks.
    return {std::to_string(windowHandle),
            TTextTools::BlanksToCarets(ProductName(language)),
            std::string(EditionInfo(edition).version),
            std::string(language),
            UpdatePage(language),
            HomePage(language)};
}

std::filesystem::path TUpdater::ProgramPath(const std::string& programFolder)
{
    // Plain concatenation with no separator added: "/opt/app/" gives "/opt/app/upgrade", but a
    // folder without a trailing "/" would glue the names together.
    return std::filesystem::path(programFolder + "upgrade");
}

bool TUpdater::Start(const std::string& programFolder, std::uint64_t windowHandle,
                     std::string_view language, TEdition edition)
{
    // Editions without the flag never try to launch anything.
    if (!EditionInfo(edition).startsUpdater)
        return false;
    return platform::TDetachedProcess::Start(ProgramPath(programFolder),
                                             Arguments(windowHandle, language, edition))
        .has_value();
}

std::string TUpdater::HelpPage(std::string_view language, TEdition edition)
{
    if (TLanguageLooks::IsChinese(language))
        return std::string(EditionInfo(edition).chineseGuidePage);
    // The English address is the same for every edition.
    return TTextTools::DecodeShifted(kEnglishGuideShifted);
}

} // namespace settings
