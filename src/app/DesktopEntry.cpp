// Writes a desktop entry from its template, with the MimeType= list made from the picture
// formats this build reads: every picture type of the shared MIME database whose file-name
// pattern is "*.<extension>" for an accepted extension. Run by the build, so that a new reader
// adds its types to "Open with" by itself.
//   velmora_desktop_entry TEMPLATE OUTPUT GLOBS2
// The template's "@MIME_TYPES@" becomes the list ("image/bmp;image/gif;...;").
#include "imaging/TFormatRegistry.h"

#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

namespace
{

// Picture types only: the database also maps some picture extensions to other kinds of file
// (".raw" to sound, ".pix" to others); DICOM files are the one picture type outside image/.
bool IsPictureType(const std::string& type)
{
    return type.rfind("image/", 0) == 0 || type == "application/dicom";
}

// The types of globs2 lines ("weight:type:pattern[:flags]") whose pattern names an accepted
// extension.
std::set<std::string> PictureTypes(std::istream& globs)
{
    const imaging::TFormatRegistry& registry = imaging::TFormatRegistry::Default();
    std::set<std::string> types;
    std::string line;
    while (std::getline(globs, line))
    {
        if (line.empty() || line.front() == '#')
            continue;
        std::istringstream fields(line);
        std::string weight, type, pattern;
        if (!std::getline(fields, weight, ':') || !std::getline(fields, type, ':') ||
            !std::getline(fields, pattern, ':'))
            continue;
        if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0 ||
            pattern.find_first_of("*?[", 2) != std::string::npos)
            continue;
        if (IsPictureType(type) && registry.IsAcceptedExtension(pattern.substr(2)))
            types.insert(type);
    }
    return types;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4)
    {
        std::cerr << "usage: velmora_desktop_entry TEMPLATE OUTPUT GLOBS2\n";
        return 2;
    }
    std::ifstream templateFile(argv[1]);
    std::ifstream globs(argv[3]);
    if (!templateFile || !globs)
    {
        std::cerr << "velmora_desktop_entry: cannot read " << (templateFile ? argv[3] : argv[1])
                  << "\n";
        return 1;
    }
    std::string list;
    for (const std::string& type : PictureTypes(globs))
        list += type + ";";
    if (list.empty())
    {
        std::cerr << "velmora_desktop_entry: no picture type found in " << argv[3] << "\n";
        return 1;
    }
    std::stringstream text;
    text << templateFile.rdbuf();
    std::string entry = text.str();
    const std::string placeholder = "@MIME_TYPES@";
    const std::size_t at = entry.find(placeholder);
    if (at == std::string::npos)
    {
        std::cerr << "velmora_desktop_entry: " << argv[1] << " has no " << placeholder << "\n";
        return 1;
    }
    entry.replace(at, placeholder.size(), list);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << entry;
    return out.good() ? 0 : 1;
}
