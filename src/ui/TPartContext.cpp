/*
 * Gives a window the current language by finding the language file under the program folder and
 * passing on the build's edition.
 */
#include "ui/TPartContext.h"

#include "ui/TLanguageApplier.h"
#include "ui/TWindowEdition.h"

namespace ui
{

void TPartContext::ApplyLanguage(QWidget& target, const std::string& section) const
{
    ApplyWindowLanguage(&target, section, LanguageFileOf(programFolder, language), language,
                        edition.edition);
}

} // namespace ui
