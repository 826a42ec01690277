#pragma once

#include <QString>

#include <filesystem>

class QWidget;

namespace ui
{

// The folder browser: file-system folders only, modal for the whole application while open.
// A folder that does not exist is emptied first; the browser opens on the folder when one is
// given, else on the desktop folder (the home folder when there is none). owner is the window
// the browser stacks above (the main window, or the dialog that asks). Gives true and sets
// folder to the chosen one when the user confirms, false (folder as emptied) otherwise.
bool PickFolder(const QString& title, std::filesystem::path& folder, QWidget* owner);

} // namespace ui
