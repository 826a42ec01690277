// The settings and language parsers: decoding a file's bytes (UTF-8 or GB18030), the INI
// document, the window sections of a language file, and writing into the document, which
// must keep every line it does not change.
#include "settings/TIniFile.h"
#include "settings/TLanguageFile.h"
#include "settings/TTextCodec.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = settings::TTextCodec::DecodeFileText(bytes);
    if (!settings::TTextCodec::IsValidUtf8(text))
        __builtin_trap();
    settings::TIniFile ini = settings::TIniFile::FromText(text);
    if (ini.Text() != text)
        __builtin_trap(); // the document keeps every byte it read
    for (const char* section : {"OPTION", "FrmVelmora", "Messages", ""})
    {
        for (const auto& entry : ini.ReadSectionValues(section))
            if (ini.ReadString(section, entry.key, "\x01") != entry.value)
                __builtin_trap();
        (void)settings::TLanguageFile::WindowSection(ini, section);
    }
    (void)ini.ReadInteger("OPTION", "Cop", 0);
    (void)ini.ReadFloat("OPTION", "Margin", 0);
    // A write changes one key and reads back; the document stays parseable the same way.
    try
    {
        ini.WriteString("OPTION", "Cop", "7");
        if (ini.ReadString("OPTION", "Cop", "") != "7")
            __builtin_trap();
        const settings::TIniFile again = settings::TIniFile::FromText(ini.Text());
        if (again.ReadString("OPTION", "Cop", "") != "7")
            __builtin_trap();
    }
    catch (const settings::EIniError&)
    {
    }
    return 0;
}
