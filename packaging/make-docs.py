#!/usr/bin/env python3
"""Makes the package's documents from the files people edit.

CHANGELOG.md is the one list of releases: from it come the Debian changelog of the package
(installed as /usr/share/doc/velmora/changelog.gz) and the <releases> of the AppStream data.

  make-docs.py latest CHANGELOG.md                      prints "VERSION DATE" of the newest
  make-docs.py debian-changelog CHANGELOG.md OUT.gz     the Debian changelog, gzip -9n
  make-docs.py metainfo CHANGELOG.md IN.xml OUT.xml     IN with its <releases> made anew
  make-docs.py gzip IN OUT.gz                           IN compressed as Debian wants it
"""

import datetime
import gzip
import html
import re
import sys
import textwrap

PACKAGE = "velmora"
MAINTAINER = "Velmora maintainers <velmora@quenlo.com>"
HEADING = re.compile(r"^## (?P<version>[0-9][0-9.]*) \((?P<date>\d{4}-\d{2}-\d{2})\)\s*$")


class ChangelogError(Exception):
    pass


def read_releases(path):
    """[(version, date, [change, ...]), ...], newest first, as the file lists them."""
    releases = []
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    current = None
    for number, line in enumerate(lines, 1):
        heading = HEADING.match(line)
        if heading:
            date = heading["date"]
            try:
                datetime.date.fromisoformat(date)
            except ValueError as error:
                raise ChangelogError(f"{path}:{number}: {error}") from None
            current = (heading["version"], date, [])
            releases.append(current)
        elif line.startswith("## "):
            raise ChangelogError(f'{path}:{number}: a release heading is "## VERSION (YYYY-MM-DD)"')
        elif current is None:
            continue
        elif line.startswith("- "):
            current[2].append(line[2:].strip())
        elif line.startswith("  ") and line.strip() and current[2]:
            current[2][-1] += " " + line.strip()
        elif line.strip():
            raise ChangelogError(f"{path}:{number}: a change is a bullet ('- ') "
                                 "with its further lines indented by two spaces")
    if not releases:
        raise ChangelogError(f"{path}: no release")
    for version, _, changes in releases:
        if not changes:
            raise ChangelogError(f"{path}: release {version} lists no change")
    return releases


def plain(text):
    """The change as plain text: markdown's code marks dropped."""
    return text.replace("`", "")


def write_gzip(data, path):
    # No file name and no time in the header, maximum compression: the same bytes every time.
    with open(path, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw, compresslevel=9, mtime=0) as f:
            f.write(data)


def debian_changelog(releases):
    out = []
    for version, date, changes in releases:
        out.append(f"{PACKAGE} ({version}) unstable; urgency=medium\n\n")
        for change in changes:
            out.append(textwrap.fill(plain(change), width=78, initial_indent="  * ",
                                     subsequent_indent="    ", break_on_hyphens=False) + "\n")
        day = datetime.datetime.combine(datetime.date.fromisoformat(date), datetime.time(12),
                                        tzinfo=datetime.timezone.utc)
        out.append(f"\n -- {MAINTAINER}  {day.strftime('%a, %d %b %Y %H:%M:%S +0000')}\n\n")
    return "".join(out).rstrip("\n") + "\n"


def releases_xml(releases, indent):
    pad = " " * indent
    out = [f"{pad}<releases>\n"]
    for version, date, changes in releases:
        out.append(f'{pad}  <release version="{version}" date="{date}">\n')
        out.append(f"{pad}    <description>\n{pad}      <ul>\n")
        for change in changes:
            out.append(f"{pad}        <li>{html.escape(plain(change), quote=False)}</li>\n")
        out.append(f"{pad}      </ul>\n{pad}    </description>\n{pad}  </release>\n")
    out.append(f"{pad}</releases>")
    return "".join(out)


def metainfo(releases, text):
    block = re.compile(r"^(?P<indent> *)<releases\s*(?:/>|>.*?</releases>)", re.S | re.M)
    match = block.search(text)
    if not match:
        raise ChangelogError("the metainfo has no <releases> element to fill")
    return text[:match.start()] + releases_xml(releases, len(match["indent"])) + text[match.end():]


def main(argv):
    if len(argv) >= 2 and argv[0] == "latest" and len(argv) == 2:
        version, date, _ = read_releases(argv[1])[0]
        print(version, date)
    elif len(argv) == 3 and argv[0] == "debian-changelog":
        write_gzip(debian_changelog(read_releases(argv[1])).encode("utf-8"), argv[2])
    elif len(argv) == 4 and argv[0] == "metainfo":
        with open(argv[2], encoding="utf-8") as f:
            text = f.read()
        with open(argv[3], "w", encoding="utf-8") as f:
            f.write(metainfo(read_releases(argv[1]), text))
    elif len(argv) == 3 and argv[0] == "gzip":
        with open(argv[1], "rb") as f:
            write_gzip(f.read(), argv[2])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except ChangelogError as error:
        sys.stderr.write(f"make-docs.py: {error}\n")
        sys.exit(1)
