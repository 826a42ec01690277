#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform
{

// What the command line of a desktop program asks for.
struct TDesktopCommandLine
{
    enum class TAction
    {
        Run,     // start (or hand the files to the running copy)
        Help,    // print the usage and end
        Version, // print the version and end
        Error    // an option the program does not know: say so and end with status 1
    };
    TAction action = TAction::Run;
    // The files and folders named, as given (bytes, not necessarily UTF-8).
    std::vector<std::string> paths;
    // For Error: the option that was not understood.
    std::string badOption;
};

// Reads the arguments after the program's name: --help (-h), --version (-v), "--" (every
// argument after it is a path), anything else beginning with "-" (but "-" alone) an unknown
// option; the rest are paths. The first of --help and --version wins; an unknown option
// before them is the error.
TDesktopCommandLine ParseDesktopCommandLine(const std::vector<std::string>& arguments);

// The usage text of --help for a program of that name (ends with a line break).
std::string DesktopUsage(std::string_view program);

// Which window system the program should show its windows on.
struct TDisplayChoice
{
    bool found = false;
    // The platform to ask Qt for ("xcb", "wayland"), or empty to leave it to QT_QPA_PLATFORM.
    std::string platform;
};

// Chooses from QT_QPA_PLATFORM (null or empty when unset) and whether an X server and a
// Wayland compositor answer. A platform list ("wayland;xcb") is honoured when any entry can
// work; platforms without a display server (offscreen, minimal, vnc, ...) always can. When
// QT_QPA_PLATFORM is unset, X11 comes first (XWayland where both run), then Wayland.
TDisplayChoice ChooseDisplay(const char* qpaPlatform, bool x11Answers, bool waylandAnswers);

// True when a Wayland compositor accepts a connection on the socket that the Wayland client
// library would use: WAYLAND_DISPLAY (an absolute path, or a name in XDG_RUNTIME_DIR),
// "wayland-0" when it is unset.
bool WaylandAnswers(const char* waylandDisplay, const char* xdgRuntimeDir);

// The X startup-notification message that ends a launcher's "starting" feedback for the
// startup id a program was given (DESKTOP_STARTUP_ID): `remove: ID="<id>"` with '"' and '\\'
// escaped, NUL-terminated and cut into the 20-byte pieces that X client messages carry (the
// last padded with NUL bytes). A start that hands its files over and shows no window of its own
// sends it, so that the busy pointer does not linger.
std::vector<std::string> StartupRemovePieces(std::string_view startupId);

// Absolute forms of the paths of a command line, made against the working folder (kept as
// bytes; "." and ".." are resolved lexically, links are not followed). Empty arguments name
// nothing and are left out.
std::vector<std::string> AbsolutePaths(const std::vector<std::string>& paths);

} // namespace platform
