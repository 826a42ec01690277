#pragma once

#include <QString>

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

} // namespace uitest
