#pragma once

class QCoreApplication;
class QLocale;

namespace ui::kit
{

// Puts Qt's own texts (the buttons of message boxes, the file dialogs) into the language of the
// locale given, as the system shows its own dialogs in the system's language whatever language
// the program's windows speak. Uses Qt's translations where they are installed (Debian's
// qt6-translations-l10n); without them Qt's texts stay in English. Gives
// whether a translation was installed.
bool InstallQtTranslations(QCoreApplication& application, const QLocale& locale);

} // namespace ui::kit
