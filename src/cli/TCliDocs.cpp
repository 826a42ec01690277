/*
 * Generates the roff manual page and the bash, zsh and fish completion scripts from the
 * command-line option table. Options() reduces the table to one entry per option. Each generator
 * walks those entries and renders their names, value kind (none, choice, file, folder or text),
 * choices and help in its own syntax. Text bound for roff passes through Roff, which escapes
 * backslashes and leading hyphens, and words in the scripts are wrapped by Quoted. The picture
 * extensions that every output names come from PictureExtensions, which recomputes them at each
 * call.
 */
#include "cli/TCliDocs.h"

#include "cli/RunCli.h"
#include "cli/TCliOptions.h"
#include "imaging/TFormatRegistry.h"
#include "platform/TAscii.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace cli
{

namespace
{

// The options, one entry each (the table has one entry per name).
std::vector<TCliOptionInfo> Options()
{
    // An option with several names appears once under each of them. Keeping only the entry whose
    // name is the first of its names leaves one entry per option, in the table's order; entries
    // with no names are dropped.
    std::vector<TCliOptionInfo> options;
    for (TCliOptionInfo& info : CliOptionTable())
        if (!info.names.empty() && info.name == info.names.front())
            options.push_back(std::move(info));
    return options;
}

// The separator goes between items: {"a", "b"} with "|" gives "a|b", and an empty list gives an
// empty text.
std::string Joined(const std::vector<std::string>& items, std::string_view separator)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : std::string(separator)) + item;
    return text;
}

// ---- the manual page ------------------------------------------------------------------------

// Text for roff: backslashes kept, a word that starts with '-' (an option, a negative number)
// written with minus signs rather than hyphens, the lines of --help's text joined.
std::string Roff(std::string_view text)
{
    // A word starts after a space, newline, '(' or '"'. Once a word starts with '-', every hyphen
    // in it becomes a roff minus, so a long option name is escaped throughout, while a hyphen
    // inside an ordinary word stays a hyphen. The state resets at each space or newline.
    std::string out;
    bool inOptionWord = false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        const bool wordStart = i == 0 || text[i - 1] == ' ' || text[i - 1] == '(' ||
                               text[i - 1] == '\n' || text[i - 1] == '"';
        if (c == ' ' || c == '\n')
            inOptionWord = false;
        else if (c == '-' && wordStart)
            inOptionWord = true;
        // roff reads a bare backslash as the start of an escape, and \e prints one. A newline
        // becomes a space, so help text split over several lines reads as one filled paragraph.
        if (c == '\\')
            out += "\\e";
        else if (c == '-' && inOptionWord)
            out += "\\-";
        else if (c == '\n')
            out += ' ';
        else
            out += c;
    }
    return out;
}

// A paragraph of text: a line that would start with a control character is guarded.
std::string RoffLine(std::string_view text)
{
    // roff would read a line that begins with '.' or a single quote as a request; the zero-width
    // \& in front makes it plain text.
    std::string line = Roff(text);
    if (!line.empty() && (line.front() == '.' || line.front() == '\''))
        line.insert(0, "\\&");
    return line + "\n";
}

std::string Bold(std::string_view text)
{
    return "\\fB" + Roff(text) + "\\fR";
}

std::string Italic(std::string_view text)
{
    return "\\fI" + Roff(text) + "\\fR";
}

// The help's text as a sentence (it starts in lower case, as in --help).
std::string Sentence(std::string text)
{
    // An empty text stays empty rather than becoming a lone period.
    if (!text.empty() && text.back() != '.')
        text += '.';
    return text;
}

std::string OptionsSection()
{
    std::string page = ".SH OPTIONS\n";
    // One tagged paragraph per option: the names in bold separated by commas, then the value's
    // name in italics, then the help as a sentence. Details, when present, follow on their own
    // input line, and roff fills that line into the same paragraph.
    for (const TCliOptionInfo& option : Options())
    {
        std::string title;
        for (const std::string& name : option.names)
            title += (title.empty() ? "" : ", ") + Bold(name);
        if (!option.valueName.empty())
            title += " " + Italic(option.valueName);
        page += ".TP\n" + title + "\n";
        page += RoffLine(Sentence(option.help));
        if (!option.details.empty())
            page += RoffLine(option.details);
    }
    return page;
}

// The title line, the name, the synopsis and the description, which ends with the picture
// files taken.
std::string HeadAndDescription(const std::string& version, const std::string& date)
{
    std::string page;
    page +=
        ".\\\" The manual page of velmora-cli, made from its option table when the program is\n"
        ".\\\" built (velmora-cli-docs); edit src/cli/TCliOptions.cpp or src/cli/TCliDocs.cpp.\n";
    // The date and version are written as the caller gives them. The name's hyphen is escaped by
    // hand because this line does not pass through Roff.
    page += ".TH VELMORA\\-CLI 1 \"" + date + "\" \"Velmora " + version + "\" \"User Commands\"\n";
    // Option names and choices are never broken across lines.
    page += ".nh\n";
    // Fixed text with its roff escapes written by hand, since it does not pass through Roff.
    page += R"(.SH NAME
velmora\-cli \- turn picture files into PDF documents
.SH SYNOPSIS
.B velmora\-cli
[\fIOPTIONS\fR] \fB\-o\fR \fIOUTPUT.pdf\fR \fIINPUT\fR...
.br
.B velmora\-cli
[\fIOPTIONS\fR] \fB\-\-per\-page\fR \fIFOLDER\fR \fIINPUT\fR...
.br
.B velmora\-cli
\fB\-\-help\fR | \fB\-\-version\fR
.SH DESCRIPTION
.B velmora\-cli
converts pictures into one PDF document, or into one single-page PDF document per page, on the
same engine as the desktop program
.BR velmora (1).
Each page holds one picture, or a grid of pictures, placed on the paper chosen with the options
below; options not given keep the desktop program's first-start defaults, or the values of the
settings file named with
.BR \-\-settings .
.PP
Each
.I INPUT
is a picture file (one page item for each of its frames), \fIFILE\fR[\fIN\fR] for frame
\fIN\fR only (counted from 0; when no file of that literal name exists), or a folder (its
pictures, not those of its subfolders, in name order). The items keep the order of the
arguments. An argument after
.B \-\-
is an input even when it starts with a hyphen.
.PP
Pictures are read by their contents; inside a folder, files are taken by these extensions
(in any case):
)";
    // The extension list is generated, so the page names each extension the registry knows.
    page += RoffLine(Joined(PictureExtensions(), " ") + ".");
    page += R"(.PP
Pictures are prepared on as many threads as the process may use; the document is the same byte
for byte whatever their number.
)";
    return page;
}

std::string ExitStatusSection()
{
    std::string page;
    const auto status = [](int code) { return std::to_string(code); };
    page += ".SH \"EXIT STATUS\"\n";
    // Each number comes from the constants the program returns, so the page and the program share
    // one source.
    page += ".TP\n.B " + status(kExitSuccess) + "\nThe documents were written.\n";
    page += ".TP\n.B " + status(kExitUsage) +
            "\nA usage error, or a margin that leaves no room on the page: nothing was written.\n";
    page += ".TP\n.B " + status(kExitFailed) +
            "\nThe conversion failed; an existing file of the same name was left as it was.\n";
    // .BR alternates bold and regular: the base in bold, " + " in regular, then the word signal in
    // italics. The example adds a fixed 2 for SIGINT, which gives 130 with a base of 128.
    page += ".TP\n.BR " + status(kExitSignalBase) + " \" + \" \\fIsignal\\fR\n" +
            "Stopped by a signal (see SIGNALS): " + status(kExitSignalBase) +
            " and the signal's number, for example " + status(kExitSignalBase + 2) +
            " for SIGINT.\n";
    return page;
}

// The sections after the exit status: signals, environment, files, examples, see also.
std::string ClosingSections()
{
    // Fixed text. In the last example, the \e before the line break prints the backslash that
    // continues the shell command.
    return R"(.SH SIGNALS
SIGINT (Ctrl-C), SIGTERM and SIGHUP stop the conversion after the picture in hand: no partial
file is left, an existing target stays as it was, and the exit status is 128 and the signal's
number. A second such signal ends the program at once. A write beyond the file-size limit
(SIGXFSZ) fails as any failed write does.
.SH ENVIRONMENT
.TP
.B SOURCE_DATE_EPOCH
When set to a number of seconds since 1970-01-01 UTC, the document's creation date is that
time and its file identifier is made from the document's contents, so that the same
conversion gives the same bytes again.
.TP
.B LC_COLLATE
The pictures of a folder are sorted in the collation order of the user's locale.
.SH FILES
.B velmora\-cli
reads no settings file unless it is named with
.BR \-\-settings .
The desktop program keeps its settings in one of these places:
.TP
.I Options.ini
beside the program, when the program's folder can be written (a copy unpacked in the home
folder).
.TP
.I $XDG_CONFIG_HOME/velmora/Options.ini
otherwise, for each user (\fI~/.config/velmora/Options.ini\fR when XDG_CONFIG_HOME is not
set); this is the place for an installed package.
.SH EXAMPLES
Every picture of a folder into one document:
.PP
.RS
.EX
velmora\-cli \-o album.pdf photos/
.EE
.RE
.PP
Four pictures a page on US letter paper, with page numbers:
.PP
.RS
.EX
velmora\-cli \-\-paper letter \-\-grid 2x2 \-\-page\-numbers \-o sheet.pdf a.jpg b.png c.tif
.EE
.RE
.PP
Scans, one document per page, compressed as fax pages, the second page of a TIFF file turned:
.PP
.RS
.EX
velmora\-cli \-\-per\-page out/ \-\-compression g4 scan1.tif \-\-rotate 90 "scan2.tif[1]"
.EE
.RE
.PP
The settings of the desktop program, with another margin, and a repeatable document:
.PP
.RS
.EX
SOURCE_DATE_EPOCH=0 velmora\-cli \-\-settings ~/.config/velmora/Options.ini \e
    \-\-margin 0.5 \-o out.pdf pictures/
.EE
.RE
.SH "SEE ALSO"
.BR velmora (1),
.BR velmora\-classic (1)
)";
}

} // namespace

std::vector<std::string> PictureExtensions()
{
    // Collects the extensions of every registered format except video ones, lower-cased so that
    // "JPG" and "jpg" count once. The set also sorts them, so every output lists them in the same
    // order.
    std::set<std::string> extensions;
    for (const imaging::TPictureFormat& format :
         imaging::TFormatRegistry::Default().RegisteredFormats())
        for (const std::string& extension : format.extensions)
            if (!imaging::TFormatRegistry::IsVideoExtension(extension))
                extensions.insert(platform::LowerAscii(extension));
    return {extensions.begin(), extensions.end()};
}

std::string ManPage(const std::string& version, const std::string& date)
{
    // The pieces are joined in the order of the page's sections.
    return HeadAndDescription(version, date) + OptionsSection() + ExitStatusSection() +
           ClosingSections();
}

// ---- completion -----------------------------------------------------------------------------

namespace
{

// A word for a shell script in single quotes.
std::string Quoted(std::string_view text)
{
    // A single quote cannot appear inside single quotes, so each one closes the quoting, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'.
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The help text on one line, for the shells that show it beside the choice.
std::string OneLine(std::string_view text)
{
    std::string line(text);
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
}

} // namespace

std::string BashCompletion()
{
    // A function built on the bash-completion helpers. With -s, _init_completion splits a word of
    // the form --name=value, so prev holds the name and split is true.
    std::string script =
        "# bash completion for velmora-cli, made from its option table when the program was "
        "built.\n"
        "_velmora_cli()\n"
        "{\n"
        "    local cur prev words cword split\n"
        "    _init_completion -s || return\n"
        "\n"
        "    case $prev in\n";
    std::vector<std::string> names;
    // Every name goes into the option list, but only options that take a value get a case on the
    // previous word.
    for (const TCliOptionInfo& option : Options())
    {
        names.insert(names.end(), option.names.begin(), option.names.end());
        if (option.valueKind == TCliValueKind::None)
            continue;
        // The names joined by '|' form one case pattern that matches any of them.
        script += "        " + Joined(option.names, "|") + ")\n";
        switch (option.valueKind)
        {
        case TCliValueKind::Choice:
            script += "            COMPREPLY=($(compgen -W " + Quoted(Joined(option.choices, " ")) +
                      " -- \"$cur\"))\n";
            break;
        case TCliValueKind::File:
            // With file types, _filedir offers only names that end in one of them; without file
            // types, it offers any file.
            script +=
                "            _filedir" +
                (option.fileTypes.empty() ? "" : " " + Quoted(Joined(option.fileTypes, "|"))) +
                "\n";
            break;
        case TCliValueKind::Folder:
            script += "            _filedir -d\n";
            break;
        // A text value has no choices, so nothing is offered while the user types it.
        default: // a value of the user's: nothing to offer
            break;
        }
        // Each case returns, so the word after an option that takes a value is never completed as
        // an input or an option.
        script += "            return\n            ;;\n";
    }
    // After the cases, a split --name=value word gets nothing more. Once "--" has appeared before
    // the current word, every word is an input, so pictures are offered even for one starting with
    // '-'. Otherwise a word starting with '-' gets the option names, and any other word gets
    // pictures and folders.
    script += "    esac\n"
              "    $split && return\n"
              "\n"
              "    local i\n"
              "    for ((i = 1; i < cword; i++)); do\n"
              "        [[ ${words[i]} == -- ]] && { _filedir " +
              Quoted(Joined(PictureExtensions(), "|")) +
              "; return; }\n"
              "    done\n"
              "    if [[ $cur == -* ]]; then\n"
              "        COMPREPLY=($(compgen -W " +
              Quoted(Joined(names, " ")) +
              " -- \"$cur\"))\n"
              "        return\n"
              "    fi\n"
              "    # Inputs: pictures of the formats velmora-cli reads, and folders.\n"
              "    _filedir " +
              Quoted(Joined(PictureExtensions(), "|")) +
              "\n"
              "} &&\n"
              "    complete -F _velmora_cli velmora-cli\n";
    return script;
}

std::string ZshCompletion()
{
    // (#i) makes the extension match ignore case; the (-.) added later keeps only plain files,
    // following symbolic links.
    const std::string pictures = "*.(#i)(" + Joined(PictureExtensions(), "|") + ")";
    // -s lets single-letter options be bundled, and -S makes "--" end the options.
    std::string script = "#compdef velmora-cli\n"
                         "# zsh completion for velmora-cli, made from its option table when the "
                         "program was built.\n"
                         "\n"
                         "_arguments -s -S \\\n";
    for (const TCliOptionInfo& option : Options())
    {
        // _arguments reads ']' and ':' in a description as its own marks.
        std::string description = OneLine(option.help);
        // Both brackets become parentheses, so the description stays a single bracketed part of
        // the spec.
        std::replace(description.begin(), description.end(), ']', ')');
        std::replace(description.begin(), description.end(), '[', '(');
        std::string action;
        switch (option.valueKind)
        {
        case TCliValueKind::None:
            break;
        case TCliValueKind::Choice:
            // The action has the form :message:(choices), with the value's name as the message.
            action = ":" + option.valueName + ":(" + Joined(option.choices, " ") + ")";
            break;
        case TCliValueKind::File:
            action = ":" + option.valueName + ":_files" +
                     (option.fileTypes.empty()
                          ? std::string()
                          : " -g '*.(#i)(" + Joined(option.fileTypes, "|") + ")(-.)'");
            break;
        case TCliValueKind::Folder:
            action = ":" + option.valueName + ":_files -/";
            break;
        case TCliValueKind::Text:
            // An empty action after the value's name: zsh shows the name as a hint and offers
            // nothing.
            action = ":" + option.valueName + ": ";
            break;
        }
        // A short name takes its value as the next word; a long one there or after '='.
        std::vector<std::string> names;
        for (const std::string& name : option.names)
            names.push_back(name +
                            (!option.valueName.empty() && name.starts_with("--") ? "=" : ""));
        // --rotate applies again and again, to the inputs after it; any other option once.
        const bool repeats = option.name == "--rotate";
        // The parenthesised exclusion list hides all of an option's names once any one of them is
        // on the line; '*' lets the option appear again.
        const std::string exclusion = repeats ? "*" : "(" + Joined(option.names, " ") + ")";
        const std::string helpAndAction = "[" + description + "]" + action;
        // For several names, zsh expands the brace form {a,b} into one spec per name, each sharing
        // the exclusion and the help; a single name is written bare.
        script += "    " + Quoted(exclusion) +
                  (names.size() > 1 ? "{" + Joined(names, ",") + "}" : names.front()) +
                  Quoted(helpAndAction) + " \\\n";
    }
    // The last spec starts with '*', so it takes any number of inputs, completed by the picture
    // glob.
    script += "    " + Quoted("*:picture or folder:_files -g '" + pictures + "(-.)'") + "\n";
    return script;
}

std::string FishCompletion()
{
    // -f turns off file completion for the whole command, so files appear only where an option or
    // the input rule below asks for them.
    std::string script =
        "# fish completion for velmora-cli, made from its option table when the program was "
        "built.\n"
        "complete -c velmora-cli -f\n";
    for (const TCliOptionInfo& option : Options())
    {
        std::string line = "complete -c velmora-cli";
        // Long names are passed to -l without their dashes, and short names to -s without their
        // dash.
        for (const std::string& name : option.names)
            line += name.starts_with("--") ? " -l " + name.substr(2) : " -s " + name.substr(1);
        // -x means the option needs a value and offers no files. -r needs a value, and -F brings
        // files back for it. A folder value gets its candidates from fish's directory function.
        switch (option.valueKind)
        {
        case TCliValueKind::None:
            break;
        case TCliValueKind::Choice:
            line += " -x -a " + Quoted(Joined(option.choices, " "));
            break;
        case TCliValueKind::File:
            line += " -r -F";
            break;
        case TCliValueKind::Folder:
            line += " -x -a '(__fish_complete_directories)'";
            break;
        case TCliValueKind::Text:
            line += " -x";
            break;
        }
        script += line + " -d " + Quoted(OneLine(option.help)) + "\n";
    }
    // The input function lists entries that begin with the current token: folders with a trailing
    // slash, and files whose names match the extension pattern, ignoring case. The last rule
    // applies it only while the current token does not start with '-'.
    script += "\n"
              "# Inputs: pictures of the formats velmora-cli reads, and folders.\n"
              "function __velmora_cli_pictures\n"
              "    for f in (commandline -ct)*\n"
              "        if test -d $f\n"
              "            echo $f/\n"
              "        else if string match -qri -- " +
              Quoted("\\.(" + Joined(PictureExtensions(), "|") + ")$") +
              " $f\n"
              "            echo $f\n"
              "        end\n"
              "    end\n"
              "end\n"
              "complete -c velmora-cli -n 'not string match -q -- \"-*\" (commandline -ct)' "
              "-a '(__velmora_cli_pictures)'\n";
    return script;
}

} // namespace cli
