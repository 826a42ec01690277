#pragma once

#include "ui/TWindowEdition.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <filesystem>
#include <ostream>

// GoogleTest prints QStrings as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace uitest
{

// Processes pending events (posted events, deferred deletes, timers due) a few times.
void ProcessEvents(int rounds = 3);

// A build of the desktop program, for the tests that run in both.
struct TBuildCase
{
    const char* name;
    const ui::TWindowEdition& (*edition)();
};
inline void PrintTo(const TBuildCase& build, std::ostream* os)
{
    *os << build.name;
}
inline const TBuildCase kBuilds[] = {
    {"current", &ui::CurrentWindowEdition},
    {"earlier", &ui::EarlierWindowEdition},
};

// Copies the shipped language files into a program folder, where an installed program has them.
inline void CopyShippedLanguages(const std::filesystem::path& programFolder)
{
    std::filesystem::copy(std::filesystem::path(VELMORA_SOURCE_DIR) / "resources/Languages",
                          programFolder / "Languages", std::filesystem::copy_options::recursive);
}

// Sets an environment variable for the life of the object, then puts the old value back.
class TScopedEnvironment
{
public:
    TScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~TScopedEnvironment()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    TScopedEnvironment(const TScopedEnvironment&) = delete;
    TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_old;
};

} // namespace uitest
