/*
 * Finds Tesseract's language data on disk and converts language lists. LanguageDataFolder is the
 * root that InstalledLanguages and LanguageInstalled search for files ending in .traineddata.
 * SplitLanguages and JoinLanguages convert between "+" lists and vectors, and MissingLanguages
 * combines splitting with the install check. Filesystem errors are taken through error_code, so an
 * absent or unreadable folder gives an empty or false result instead of an exception.
 */
#include "ocr/TTextLanguages.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace ocr
{

namespace
{

constexpr std::string_view kDataSuffix = ".traineddata";

bool IsFolder(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

} // namespace

std::filesystem::path LanguageDataFolder()
{
    // A non-empty variable wins without any check that the folder exists.
    if (const char* prefix = std::getenv("TESSDATA_PREFIX"); prefix && *prefix)
        return prefix;
    for (const char* folder :
         {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tesseract-ocr/4.00/tessdata",
          "/usr/share/tessdata", "/usr/local/share/tessdata"})
    {
        if (IsFolder(folder))
            return folder;
    }
    return {};
}

std::vector<std::string> InstalledLanguages()
{
    std::vector<std::string> languages;
    const std::filesystem::path folder = LanguageDataFolder();
    if (folder.empty())
        return languages;
    std::error_code ec;
    // The loop stops at the first error and keeps the languages found until then.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
    {
        const std::string name = it->path().filename().string();
        // The name must be longer than the suffix, so a file named only ".traineddata" gives no
        // empty language.
        if (name.size() <= kDataSuffix.size() || !name.ends_with(kDataSuffix))
            continue;
        const std::string language = name.substr(0, name.size() - kDataSuffix.size());
        // Names failing IsLanguageName are skipped, so every returned name can go into a "+" list.
        if (language == "osd" || language == "equ" || !IsLanguageName(language))
            continue;
        languages.push_back(language);
    }
    std::sort(languages.begin(), languages.end(),
              [](const std::string& a, const std::string& b)
              {
                  // English sorts before every other name. For example, {"deu", "eng", "chi_sim"}
                  // becomes eng, chi_sim, deu.
                  if ((a == "eng") != (b == "eng"))
                      return a == "eng";
                  return a < b;
              });
    return languages;
}

bool LanguageInstalled(std::string_view language)
{
    // A name such as "../x" returns false here before any path is formed.
    if (!IsLanguageName(language))
        return false;
    const std::filesystem::path folder = LanguageDataFolder();
    if (folder.empty())
        return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(
        folder / (std::string(language) + std::string(kDataSuffix)), ec);
}

std::vector<std::string> SplitLanguages(std::string_view list)
{
    std::vector<std::string> languages;
    std::size_t start = 0;
    // The `<=` makes the loop read the part after the last "+", or the whole list when there is
    // none. "eng++deu+eng" gives eng and deu. An empty list reads one empty part and gives
    // nothing.
    while (start <= list.size())
    {
        std::size_t end = list.find('+', start);
        if (end == std::string_view::npos)
            end = list.size();
        const std::string language(list.substr(start, end - start));
        if (!language.empty() &&
            std::find(languages.begin(), languages.end(), language) == languages.end())
            languages.push_back(language);
        start = end + 1;
    }
    return languages;
}

std::string JoinLanguages(const std::vector<std::string>& languages)
{
    std::string list;
    for (const std::string& language : languages)
    {
        if (!list.empty())
            list += '+';
        list += language;
    }
    return list;
}

std::vector<std::string> MissingLanguages(std::string_view list)
{
    std::vector<std::string> missing;
    for (const std::string& language : SplitLanguages(list))
    {
        if (!LanguageInstalled(language))
            missing.push_back(language);
    }
    return missing;
}

bool IsLanguageName(std::string_view language)
{
    // Empty names and names longer than 32 characters are refused before any character is checked.
    if (language.empty() || language.size() > 32)
        return false;
    return std::all_of(language.begin(), language.end(),
                       [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                  (c >= '0' && c <= '9') || c == '_';
                       });
}

std::string LanguagePackage(std::string_view language)
{
    std::string package = "tesseract-ocr-";
    for (const char c : language)
    {
        // "Chi_Tra" becomes "tesseract-ocr-chi-tra".
        if (c == '_')
            package += '-';
        else if (c >= 'A' && c <= 'Z')
            package += static_cast<char>(c - 'A' + 'a');
        else
            package += c;
    }
    return package;
}

} // namespace ocr
