/*
 * Start-up helpers for a desktop program that share no state. They turn command-line arguments,
 * environment values and display probes into decisions and messages that the caller acts on. Only
 * the Wayland probe touches the system, and it opens and closes one socket; the rest work on
 * strings alone.
 */
#include "platform/TDesktopStart.h"

#include <cstring>
#include <filesystem>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform
{

TDesktopCommandLine ParseDesktopCommandLine(const std::vector<std::string>& arguments)
{
    TDesktopCommandLine line;
    // Set by the first "--"; after it, every argument is a path, even one that starts with '-'.
    bool optionsEnded = false;
    for (const std::string& argument : arguments)
    {
        // A lone "-" and an empty argument count as paths, not options.
        if (optionsEnded || argument == "-" || argument.empty() || argument.front() != '-')
        {
            line.paths.push_back(argument);
            continue;
        }
        if (argument == "--")
        {
            optionsEnded = true;
            continue;
        }
        TDesktopCommandLine::TAction action = TDesktopCommandLine::TAction::Error;
        if (argument == "--help" || argument == "-h")
            action = TDesktopCommandLine::TAction::Help;
        else if (argument == "--version" || argument == "-v")
            action = TDesktopCommandLine::TAction::Version;
        // Only the first option decides the action; later ones are read but ignored. Example: "-x
        // --help" ends as Error with badOption "-x", while "--help -x" ends as Help.
        if (line.action == TDesktopCommandLine::TAction::Run)
        {
            line.action = action;
            if (action == TDesktopCommandLine::TAction::Error)
                line.badOption = argument;
        }
    }
    return line;
}

std::string DesktopUsage(std::string_view program)
{
    const std::string name(program);
    return "Usage: " + name + " [FILE|FOLDER]...\n" +
           "Turns pictures into PDF documents. The pictures named are added to the list as a\n"
           "drop adds them; a folder adds the pictures directly inside it. When Velmora already\n"
           "runs, the pictures go to its window and this start ends.\n"
           "\n"
           "  -h, --help       print this text and end\n"
           "  -v, --version    print the version and end\n"
           "  --               every argument after it is a file or folder\n"
           "\n"
           "velmora-cli converts without a window.\n";
}

// With QT_QPA_PLATFORM set, platform stays empty so Qt reads the variable itself, and found only
// says whether some entry can work. Example: "wayland;xcb" with only an X server answering gives
// found true through the xcb entry.
TDisplayChoice ChooseDisplay(const char* qpaPlatform, bool x11Answers, bool waylandAnswers)
{
    TDisplayChoice choice;
    if (qpaPlatform == nullptr || qpaPlatform[0] == '\0')
    {
        // Both where XWayland runs: X11 keeps what Wayland does not let a program do (placing
        // its windows, the shadow, the rounded outline).
        if (x11Answers)
            choice = {true, "xcb"};
        else if (waylandAnswers)
            choice = {true, "wayland"};
        return choice;
    }
    std::string_view list(qpaPlatform);
    while (!list.empty())
    {
        const std::size_t end = list.find(';');
        std::string_view entry = list.substr(0, end);
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
        entry = entry.substr(0, entry.find(':')); // "wayland:option" names "wayland"
        // Empty entries, as in "xcb;;" or after a trailing ';', are skipped.
        if (entry.empty())
            continue;
        // Any entry whose first seven bytes are "wayland" counts as Wayland, for example
        // "wayland-egl".
        if (entry == "xcb")
            choice.found = choice.found || x11Answers;
        else if (entry.substr(0, 7) == "wayland")
            choice.found = choice.found || waylandAnswers;
        else
            choice.found = true; // offscreen, minimal, vnc, eglfs, ...: no server to ask
    }
    return choice;
}

bool WaylandAnswers(const char* waylandDisplay, const char* xdgRuntimeDir)
{
    std::string name = waylandDisplay != nullptr && waylandDisplay[0] != '\0'
                           ? std::string(waylandDisplay)
                           : std::string("wayland-0");
    // A relative name lies in XDG_RUNTIME_DIR, which must itself be absolute. Example: with
    // WAYLAND_DISPLAY unset and XDG_RUNTIME_DIR "/run/u", the socket is "/run/u/wayland-0".
    if (name.front() != '/')
    {
        if (xdgRuntimeDir == nullptr || xdgRuntimeDir[0] != '/')
            return false;
        name = std::string(xdgRuntimeDir) + "/" + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the name and its NUL; a longer name gives false rather than being cut
    // down to another path.
    if (name.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    // Close-on-exec keeps the descriptor from reaching a started program. Only whether connect
    // succeeds matters, so the socket is closed at once.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answers =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return answers;
}

std::vector<std::string> StartupRemovePieces(std::string_view startupId)
{
    // Example: the id a"b gives remove: ID="a\"b" plus a NUL, which is 18 bytes, so one piece
    // padded with two NULs.
    std::string message = "remove: ID=\"";
    for (const char ch : startupId)
    {
        if (ch == '"' || ch == '\\')
            message.push_back('\\');
        message.push_back(ch);
    }
    message += "\"";
    message.push_back('\0');
    std::vector<std::string> pieces;
    // The last substr may be shorter than 20 bytes; resize fills it out with NULs.
    for (std::size_t at = 0; at < message.size(); at += 20)
    {
        std::string piece = message.substr(at, 20);
        piece.resize(20, '\0');
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

std::vector<std::string> AbsolutePaths(const std::vector<std::string>& paths)
{
    std::vector<std::string> result;
    result.reserve(paths.size());
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    for (const std::string& path : paths)
    {
        if (path.empty())
            continue; // names nothing (made absolute it would name the working folder)
        std::filesystem::path full(path);
        if (full.is_relative())
            full = here / full;
        // Only lexical: "a/../b" becomes the working folder joined with b, even when a is a link.
        result.push_back(full.lexically_normal().string());
    }
    return result;
}

} // namespace platform
