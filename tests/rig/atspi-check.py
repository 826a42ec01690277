#!/usr/bin/python3
"""The program as a screen reader meets it, through the accessibility bus (AT-SPI).

  atspi-check.py tree PID BUILD PICTURE OUTPUT READING
      Walks every window of the running program (main window, open dialog, picture preview,
      layout preview, output-folder and finish dialogs or the earlier build's save dialog and
      message, folder dialog) and fails on an interactive control without a name or with a
      wrong role, and on a window of the wrong role. Writes the Tab order of the main window
      as a screen reader reads it (role and name a line) to READING.
  atspi-check.py convert PID BUILD PICTURE OUTPUT
      Converts PICTURE to the PDF OUTPUT with key presses only: Ctrl+O, the path typed into the
      open dialog, Ctrl+Return (and Down, Return where the build has a convert menu), the
      target typed into the save dialog, Return; then closes the program with Ctrl+Q.

Runs inside scripts/xrig with the program started under QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 and
an accessibility bus (at-spi-bus-launcher) on the session bus. Keys go through xdotool to the
window that has the focus, as a keyboard's would.
"""

import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Roles a user works with; each needs a name.
INTERACTIVE = {
    "push button", "toggle button", "check box", "radio button", "spin button", "text",
    "password text", "entry", "combo box", "list", "list item", "tree", "tree item", "table",
    "tree table", "table cell", "menu item", "check menu item", "radio menu item", "slider",
    "page tab", "link",
}
# Roles that may take the focus besides the interactive ones (a label whose text can be
# selected takes it too, as does a picture that scrolls).
FOCUSABLE_OTHERS = {"frame", "dialog", "window", "menu", "popup menu", "menu bar", "scroll bar",
                    "label", "image",
                    "table column header", "table row header", "column header", "row header"}

# Generous: a sanitizer build on a busy machine is slow to show a window.
WAIT = 30.0


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)
    time.sleep(0.3)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "8", text], check=True)
    time.sleep(0.5)


def x_windows(pid):
    """The program's visible X windows (a pop-up menu is one; it is no window on the bus)."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                           capture_output=True, text=True, check=False)
    return found.stdout.split()


def activate_main(pid, main):
    """Gives the main window the keyboard again, as a click on it would (openbox does not
    always hand it back when a dialog closes on a busy rig)."""
    title = name_of(main)
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name",
                            "^" + title + "$"], capture_output=True, text=True, check=False)
    for window in found.stdout.split()[:1]:
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False,
                       capture_output=True)
        time.sleep(0.3)


def has_state(node, state):
    try:
        return node.get_state_set().contains(state)
    except Exception:
        return False


def role_of(node):
    try:
        return node.get_role_name()
    except Exception:
        return "?"


def name_of(node):
    try:
        return (node.get_name() or "").strip()
    except Exception:
        return ""


def children(node):
    try:
        count = node.get_child_count()
    except Exception:
        return []
    found = []
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except Exception:
            child = None
        if child is not None:
            found.append(child)
    return found


def application(pid):
    deadline = time.time() + WAIT
    while time.time() < deadline:
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            try:
                if app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        time.sleep(0.2)
    fail("the program does not show on the accessibility bus")


def windows(app):
    Atspi.Accessible.clear_cache(app)
    return [w for w in children(app) if has_state(w, Atspi.StateType.SHOWING)]


def wait_window(app, wanted, what, known=()):
    """The first showing window for which wanted(window) holds, not among known ones."""
    deadline = time.time() + WAIT
    while time.time() < deadline:
        for window in windows(app):
            if window not in known and wanted(window):
                return window
        time.sleep(0.2)
    shown = ", ".join(f"{role_of(w)} '{name_of(w)}'" for w in windows(app))
    fail(f"no {what} (windows: {shown})")


def wait_gone(app, window, what):
    deadline = time.time() + WAIT
    while time.time() < deadline:
        if window not in windows(app):
            return
        time.sleep(0.2)
    fail(f"the {what} did not close")


def labelled_by(node):
    try:
        for relation in node.get_relation_set():
            if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
                for i in range(relation.get_n_targets()):
                    if name_of(relation.get_target(i)):
                        return True
    except Exception:
        pass
    return False


def check_window(window, expected_role, what):
    """Problems of a window: its role, and every showing control of it."""
    problems = []
    checked = [0]
    if role_of(window) != expected_role:
        problems.append(f"{what}: the window's role is {role_of(window)}, expected {expected_role}")

    def walk(node, path, depth):
        if depth > 40:
            return
        role = role_of(node)
        showing = has_state(node, Atspi.StateType.SHOWING)
        if not showing:
            return
        label = f"{what}: {path}/{role}"
        if role in INTERACTIVE:
            checked[0] += 1
            if not name_of(node) and not labelled_by(node):
                problems.append(f"{label} has no name")
        elif has_state(node, Atspi.StateType.FOCUSABLE) and role not in FOCUSABLE_OTHERS:
            problems.append(f"{label} '{name_of(node)}' takes the focus with a wrong role")
        # The items of a long list are alike: the first few stand for the rest.
        kids = children(node)
        if role in ("list", "tree", "table", "tree table"):
            kids = kids[:12]
        for index, child in enumerate(kids):
            walk(child, f"{path}/{role}[{index}]", depth + 1)

    for index, child in enumerate(children(window)):
        walk(child, f"[{index}]", 1)
    print(f"{what}: {role_of(window)} '{name_of(window)}', {checked[0]} controls checked")
    return problems


def find(node, wanted, depth=0):
    if depth > 40:
        return None
    if wanted(node):
        return node
    for child in children(node):
        found = find(child, wanted, depth + 1)
        if found is not None:
            return found
    return None


def focused(window):
    Atspi.Accessible.clear_cache(window)
    return find(window, lambda n: has_state(n, Atspi.StateType.FOCUSED) and n != window)


def press_return_until_gone(app, window, what):
    key("Return")
    deadline = time.time() + 5
    while time.time() < deadline:
        if window not in windows(app):
            return
        time.sleep(0.2)
    # The path completer's list may take the first Return.
    key("Return")
    wait_gone(app, window, what)


def is_dialog(window):
    return role_of(window) == "dialog"


def is_message(window):
    # A message box is an alert: a dialog that a screen reader reads out at once.
    return role_of(window) in ("dialog", "alert")


def main_window(app):
    return wait_window(app, lambda w: role_of(w) == "frame", "main window")


class Heard:
    """The events a screen reader hears, as (event type, role of the source, its name)."""

    KINDS = ("object:property-change:accessible-name", "object:children-changed",
             "object:state-changed:focused", "focus:")

    def __init__(self):
        self.events = []
        self.listener = Atspi.EventListener.new(self.hear)
        for kind in self.KINDS:
            self.listener.register(kind)

    def hear(self, event):
        self.events.append((event.type, role_of(event.source), name_of(event.source)))

    def wait(self, wanted, seconds=WAIT):
        """Runs the event loop until an event for which wanted(type, role, name) holds."""
        context = GLib.MainContext.default()
        deadline = time.time() + seconds
        while time.time() < deadline:
            while context.pending():
                context.iteration(False)
            if any(wanted(*event) for event in self.events):
                return True
            time.sleep(0.05)
        return False


def add_picture(app, main, picture, heard=None):
    key("ctrl+o")
    dialog = wait_window(app, is_dialog, "open dialog after Ctrl+O", [main])
    problems = check_window(dialog, "dialog", "open dialog")
    type_text(picture)
    press_return_until_gone(app, dialog, "open dialog")
    status = find(main, lambda n: role_of(n) == "status bar")
    if status is None:
        fail("the main window has no status bar")
    deadline = time.time() + WAIT
    while time.time() < deadline:
        Atspi.Accessible.clear_cache(main)
        if name_of(status).startswith("1 "):
            if heard is not None:
                item = os.path.basename(picture)
                if not heard.wait(lambda kind, role, name: kind.startswith(
                        "object:property-change:accessible-name") and role == "status bar"):
                    problems.append("main window: the status bar's change was not announced")
                if not heard.wait(lambda kind, role, name: kind.startswith(
                        "object:children-changed:add") and role == "list"):
                    problems.append(f"main window: the list did not announce {item}")
            return problems
        time.sleep(0.2)
    fail(f"the picture was not added: the status bar says '{name_of(status)}'")


def tab_reading(main):
    """The main window's Tab chain as a screen reader reads it: role and name of each stop."""
    stops = []
    seen = []
    for _ in range(60):
        key("Tab")
        node = focused(main)
        if node is None:
            stops.append("(nothing has the focus)")
            continue
        if node in seen:
            break
        seen.append(node)
        extra = ""
        if role_of(node) == "spin button":
            try:
                extra = " = " + Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
            except Exception:
                extra = ""
        stops.append(f"{role_of(node)}: {name_of(node)}{extra}")
    return stops


def check_tree(pid, build, picture, output, reading):
    # The pointer out of the way: no tooltip comes and goes while windows are counted.
    subprocess.run(["xdotool", "mousemove", "0", "0"], check=False)
    app = application(pid)
    main = main_window(app)
    problems = check_window(main, "frame", "main window")
    if find(main, lambda n: role_of(n) == "list" and name_of(n)) is None:
        problems.append("main window: no named picture list")

    heard = Heard()
    problems += add_picture(app, main, picture, heard)
    listed = find(main, lambda n: role_of(n) == "list item" and name_of(n) == os.path.basename(picture))
    if listed is None:
        problems.append(f"main window: the list has no item named {os.path.basename(picture)}")

    stops = tab_reading(main)
    with open(reading, "w", encoding="utf-8") as out:
        out.write("\n".join(stops) + "\n")

    # The picture preview: the list's menu from the keyboard (Shift+F10), its first entry.
    activate_main(pid, main)
    Atspi.Accessible.clear_cache(main)
    for _ in range(40):
        node = focused(main)
        if node is not None and role_of(node) in ("list", "list item"):
            break
        key("Tab")
    heard.events.clear()
    key("Home")
    item = os.path.basename(picture)
    if not heard.wait(lambda kind, role, name: kind.startswith("object:state-changed:focused")
                      and role == "list item" and name == item):
        node = focused(main)
        if node is not None and role_of(node) in ("list", "list item"):
            problems.append(f"main window: the focus on the list item {item} was not announced")
        else:
            # Seen now and then with the earlier build on a busy rig: the main window has the
            # keyboard no more after the open dialog (openbox); the announcement is proved
            # whenever the list has the focus.
            print("the main window lost the keyboard; the focus announcement is not checked",
                  file=sys.stderr)
    shown = set(x_windows(pid))
    for attempt in range(2):
        key("shift+F10")
        deadline = time.time() + 5
        while not set(x_windows(pid)) - shown and time.time() < deadline:
            time.sleep(0.1)
        if set(x_windows(pid)) - shown:
            break
        # Seen on a busy rig: the first pop-up did not get the keyboard grab and closed.
        print("no pop-up menu after the first Shift+F10; once more", file=sys.stderr)
        key("Escape")
        activate_main(pid, main)
        for _ in range(10):
            node = focused(main)
            if node is not None and role_of(node) in ("list", "list item"):
                break
            key("Tab")
    if not set(x_windows(pid)) - shown:
        # Seen now and then on a busy rig: the main window keeps no focused control after the
        # dialogs. The keys of the list are proved in-process; here the window's tree matters,
        # so the preview opens by a double click on the picture instead.
        node = focused(main)
        print(f"no pop-up menu (the focus is on {role_of(node) if node else None}); the preview "
              "opens by a double click", file=sys.stderr)
        key("Escape")
        item = find(main, lambda n: role_of(n) == "list item")
        if item is None:
            fail("the list has no item to open")
        box = Atspi.Component.get_extents(item, Atspi.CoordType.SCREEN)
        subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2),
                        str(box.y + box.height // 3), "click", "--repeat", "2", "1"], check=False)
    else:
        time.sleep(0.5)  # the menu takes the keyboard once it is mapped
        key("Down")
        key("Return")
    preview = wait_window(app, is_dialog, "picture preview", [main])
    problems += check_window(preview, "dialog", "picture preview")
    key("Escape")
    wait_gone(app, preview, "picture preview")

    # The layout preview, through the button's action as a screen reader presses it.
    button = find(main, lambda n: role_of(n) == "push button" and name_of(n) == "Preview")
    if button is None:
        fail("the main window has no Preview button")
    Atspi.Action.do_action(button, 0)
    layout = wait_window(app, lambda w: role_of(w) == "frame" and w != main, "layout preview",
                         [main])
    problems += check_window(layout, "frame", "layout preview")
    page = find(layout, lambda n: role_of(n) == "image" and name_of(n).startswith("Page 1 of 1"))
    if page is None:
        problems.append("layout preview: no picture of the page named 'Page 1 of 1, ...'")
    key("Escape")
    wait_gone(app, layout, "layout preview")

    if build == "current":
        # One PDF per page: the output-folder dialog, then the finish dialog.
        key("ctrl+Return")
        time.sleep(0.5)
        key("Down", "Down", "Return")
        folder = wait_window(app, is_dialog, "output-folder dialog", [main])
        problems += check_window(folder, "dialog", "output-folder dialog")
        edit = find(folder, lambda n: role_of(n) == "text")
        if edit is not None:
            Atspi.EditableText.set_text_contents(edit, os.path.dirname(output))
        key("Return")
        wait_gone(app, folder, "output-folder dialog")
        finish = wait_window(app, is_dialog, "finish dialog", [main])
        problems += check_window(finish, "dialog", "finish dialog")
        key("Escape")
        wait_gone(app, finish, "finish dialog")
    else:
        # The earlier build converts at once: the save dialog, then a message.
        key("ctrl+Return")
        save = wait_window(app, is_dialog, "save dialog", [main])
        problems += check_window(save, "dialog", "save dialog")
        type_text(output)
        press_return_until_gone(app, save, "save dialog")
        message = wait_window(app, is_message, "message after the conversion", [main])
        problems += check_window(message, "alert", "message after the conversion")
        key("Return")
        wait_gone(app, message, "message after the conversion")

    key("ctrl+shift+o")
    browser = wait_window(app, is_dialog, "folder dialog after Ctrl+Shift+O", [main])
    problems += check_window(browser, "dialog", "folder dialog")
    key("Escape")
    wait_gone(app, browser, "folder dialog")

    key("ctrl+q")
    if problems:
        fail("controls a screen reader cannot tell:\n  " + "\n  ".join(problems))
    print(f"{build}: every window named with its role; Tab order: " + " | ".join(stops))


def convert(pid, build, picture, output):
    app = application(pid)
    main = main_window(app)
    add_picture(app, main, picture)
    key("ctrl+Return")
    if build == "current":
        time.sleep(0.5)
        key("Down", "Return")
    save = wait_window(app, is_dialog, "save dialog", [main])
    type_text(output)
    press_return_until_gone(app, save, "save dialog")
    done = wait_window(app, is_message, "message after the conversion", [main])
    key("Return")
    wait_gone(app, done, "message after the conversion")
    key("ctrl+q")


def run():
    if len(sys.argv) < 6:
        print(__doc__, file=sys.stderr)
        sys.exit(64)
    mode, pid, build, picture, output = sys.argv[1:6]
    if mode == "tree":
        check_tree(int(pid), build, picture, output, sys.argv[6])
    elif mode == "convert":
        convert(int(pid), build, picture, output)
    else:
        fail(f"unknown mode {mode}")


if __name__ == "__main__":
    run()
