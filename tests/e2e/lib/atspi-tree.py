#!/usr/bin/python3
"""Prints the accessibility tree of one running program as JSON, read over AT-SPI.

The walks call this (tests/e2e/lib/a11y.mjs) to find buttons, fields, tabs and rows by their role and
name instead of by where they happen to be drawn. It talks to the AT-SPI registry on the session bus
in DBUS_SESSION_BUS_ADDRESS (the walks' own bus) and answers with one JSON object on stdout:

  {"app": {"name", "pid"}, "nodes": [{"id", "parent", "depth", "role", "name", "description",
   "states": [...], "x", "y", "width", "height", "text", "actions": [...]}, ...]}

Nodes come in tree order (a parent before its children). Only what is on screen is read: a node that
is not showing is left out with everything under it (--hidden reads those too). The text is read for
text roles (fields, labels) and the actions for named nodes; --all reads both for every node, and its
attributes (the object's and those of its text, as "attributes"). A node
that goes away while it is read (the screen changed) is left out.

Exit status 0 with the JSON; 2 when the program is not (yet) registered on the accessibility bus,
with the reason on stderr; 3 when AT-SPI itself cannot be reached.
"""

import argparse
import json
import sys


def fail(status, message):
    print(message, file=sys.stderr)
    sys.exit(status)


try:
    import pyatspi
    from gi.repository import Atspi
except ImportError as error:  # pragma: no cover - depends on the machine
    fail(3, f"pyatspi is not available ({error}); scripts/setup installs python3-pyatspi")

# Roles whose text content a walk may want to read (what a field holds, what a label says).
TEXT_ROLES = {"text", "password text", "entry", "label", "static", "heading", "paragraph"}

STATE_NAMES = {
    pyatspi.STATE_SHOWING: "showing",
    pyatspi.STATE_VISIBLE: "visible",
    pyatspi.STATE_FOCUSED: "focused",
    pyatspi.STATE_FOCUSABLE: "focusable",
    pyatspi.STATE_CHECKED: "checked",
    pyatspi.STATE_CHECKABLE: "checkable",
    pyatspi.STATE_ENABLED: "enabled",
    pyatspi.STATE_SENSITIVE: "sensitive",
    pyatspi.STATE_SELECTED: "selected",
    pyatspi.STATE_SELECTABLE: "selectable",
    pyatspi.STATE_PRESSED: "pressed",
    pyatspi.STATE_EDITABLE: "editable",
    pyatspi.STATE_READ_ONLY: "read only",
    pyatspi.STATE_ACTIVE: "active",
    pyatspi.STATE_MODAL: "modal",
    pyatspi.STATE_INVALID_ENTRY: "invalid entry",
    pyatspi.STATE_DEFUNCT: "defunct",
    pyatspi.STATE_BUSY: "busy",
}


def find_application(pid, name):
    desktop = pyatspi.Registry.getDesktop(0)
    seen = []
    for index in range(desktop.childCount):
        try:
            app = desktop.getChildAtIndex(index)
            if app is None:
                continue
            app_pid = app.get_process_id()
            app_name = app.name
        except Exception:  # an application that just went away
            continue
        seen.append(f"{app_name or '?'} (pid {app_pid})")
        if (pid is not None and app_pid == pid) or (pid is None and name and app_name == name):
            return app, app_name, app_pid
    wanted = f"pid {pid}" if pid is not None else f'name "{name}"'
    listed = ", ".join(seen) if seen else "none"
    fail(2, f"no application with {wanted} on the accessibility bus (registered: {listed})")


def states_of(node):
    state_set = node.getState()
    return [label for state, label in STATE_NAMES.items() if state_set.contains(state)]


def extents_of(node):
    try:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height
    except NotImplementedError:
        return None


def text_of(node):
    try:
        text = node.queryText()
    except Exception:  # no text interface (NotImplementedError, or a D-Bus error from some bridges)
        return None
    count = text.characterCount
    return text.getText(0, min(count, 2000)) if count > 0 else ""


def attributes_of(node):
    """The node's object attributes and, for a text, the attributes of its first character."""
    found = {}
    try:
        for pair in node.getAttributes() or []:
            key, _, value = str(pair).partition(":")
            found[key] = value
    except Exception:
        pass
    try:
        text = node.queryText()
        if text.characterCount > 0:
            found["text-run"] = str(text.getAttributeRun(0, False)[0])
    except Exception:
        pass
    return found


def actions_of(node):
    try:
        action = node.queryAction()
    except Exception:  # no action interface
        return []
    return [action.getName(i) for i in range(action.nActions)]


def read_node(node, depth, max_depth, everything, hidden):
    """The entry of one node, or None when it is not showing (or went away while it was read)."""
    try:
        states = states_of(node)
        if depth > 0 and "showing" not in states and not hidden:
            return None
        role = node.getRoleName()
        name = node.name or ""
        entry = {"role": role, "name": name, "description": node.description or "", "states": states}
        box = extents_of(node)
        if box:
            entry["x"], entry["y"], entry["width"], entry["height"] = box
        if role in TEXT_ROLES or everything:
            entry["text"] = text_of(node)
        if name or everything:
            entry["actions"] = actions_of(node)
        if everything:
            entry["attributes"] = attributes_of(node)
        return entry, [node.getChildAtIndex(i) for i in range(node.childCount)] if depth < max_depth else []
    except Exception:  # the screen changed under the reading: the node is gone
        return None


def walk(app, max_depth, everything, hidden=False):
    nodes = []

    def visit(node, parent, depth):
        read = read_node(node, depth, max_depth, everything, hidden)
        if read is None:
            return
        entry, children = read
        entry = {"id": len(nodes), "parent": parent, "depth": depth, **entry}
        nodes.append(entry)
        for child in children:
            if child is not None:
                visit(child, entry["id"], depth + 1)

    visit(app, None, 0)
    return nodes


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pid", type=int, help="the program's process id")
    parser.add_argument("--name", help="the program's application name, when no pid is given")
    parser.add_argument("--max-depth", type=int, default=60, help="how deep to read (default 60)")
    parser.add_argument("--all", action="store_true", help="read text and actions of every node")
    parser.add_argument("--hidden", action="store_true", help="also read what is not showing")
    parser.add_argument("--timeout", type=int, default=5000, help="D-Bus call time-out in ms")
    parser.add_argument("--check", action="store_true", help="only check that the registry answers")
    args = parser.parse_args()

    Atspi.set_timeout(args.timeout, -1)
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        count = desktop.childCount
    except Exception as error:
        fail(3, f"the AT-SPI registry does not answer: {error}")
    if args.check:
        print(json.dumps({"applications": count}))
        return
    if args.pid is None and not args.name:
        fail(3, "give --pid or --name")
    app, app_name, app_pid = find_application(args.pid, args.name)
    nodes = walk(app, args.max_depth, args.all, args.hidden)
    json.dump({"app": {"name": app_name, "pid": app_pid}, "nodes": nodes}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
