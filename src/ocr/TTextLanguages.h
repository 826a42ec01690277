#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ocr
{

// Text recognition's languages, as Tesseract names them ("eng", "chi_sim"), joined by "+" in
// a list ("eng+chi_sim"); each is read with the data file <name>.traineddata.

// The folder of the language data: TESSDATA_PREFIX when it is set, otherwise the first of the
// system's usual folders that exists (empty when none does).
std::filesystem::path LanguageDataFolder();

// The languages whose data is installed, English first, the others in name order; the data
// that reads no language (orientation, equations) is left out.
std::vector<std::string> InstalledLanguages();
bool LanguageInstalled(std::string_view language);

// The languages of a list in order, without empty parts or repeats.
std::vector<std::string> SplitLanguages(std::string_view list);
std::string JoinLanguages(const std::vector<std::string>& languages);

// The languages of list that are not installed.
std::vector<std::string> MissingLanguages(std::string_view list);

// True for a name Tesseract could have data for: letters, digits and "_" only, at most 32.
bool IsLanguageName(std::string_view language);

// The Debian package that holds a language's data: "tesseract-ocr-" and the name in lower case
// with "_" as "-" ("chi_sim" -> "tesseract-ocr-chi-sim").
std::string LanguagePackage(std::string_view language);

} // namespace ocr
