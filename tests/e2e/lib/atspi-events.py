#!/usr/bin/python3
"""Prints the accessibility events of one running program as JSON lines, read over AT-SPI.

What a screen reader hears as the operator types: the text-change events (with the text inserted or
removed), the changes of names, descriptions and values, the caret moves. The walks start this
(tests/e2e/lib/a11y.mjs, `listen`) before they type and read what it printed when they stop it.
It talks to the AT-SPI registry on the session bus in DBUS_SESSION_BUS_ADDRESS and prints

  {"ready": true}                                    once it listens
  {"type", "role", "name", "detail1", "detail2", "data"}   for each event of the program

Ends on SIGTERM or SIGINT with status 0; status 3 when AT-SPI cannot be reached.
"""

import argparse
import json
import signal
import sys

try:
    import pyatspi
    from gi.repository import GLib
except ImportError as error:  # pragma: no cover - depends on the machine
    print(f"pyatspi is not available ({error}); scripts/setup installs python3-pyatspi", file=sys.stderr)
    sys.exit(3)

EVENTS = [
    "object:text-changed",
    "object:text-caret-moved",
    "object:text-selection-changed",
    "object:property-change",
    "object:state-changed",
    "object:value-changed",
    "focus:",
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pid", type=int, required=True, help="the program's process id")
    args = parser.parse_args()

    def on_event(event):
        try:
            if event.source.get_application().get_process_id() != args.pid:
                return
        except Exception:  # a node that went away
            return
        try:
            role = event.source.getRoleName()
            name = event.source.name or ""
        except Exception:
            role, name = "", ""
        data = event.any_data
        if data is not None and not isinstance(data, (str, int, float, bool)):
            try:
                data = f"{data.getRoleName()} {data.name}"
            except Exception:
                data = str(data)
        record = {"type": event.type, "role": role, "name": name, "detail1": event.detail1,
                  "detail2": event.detail2, "data": "" if data is None else str(data)}
        print(json.dumps(record, ensure_ascii=False), flush=True)

    try:
        pyatspi.Registry.registerEventListener(on_event, *EVENTS)
    except Exception as error:
        print(f"the AT-SPI registry does not answer: {error}", file=sys.stderr)
        sys.exit(3)

    def stop(*_):
        pyatspi.Registry.stop()
        return GLib.SOURCE_REMOVE

    for number in (signal.SIGTERM, signal.SIGINT):
        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, number, stop)
    print(json.dumps({"ready": True}), flush=True)
    pyatspi.Registry.start()


if __name__ == "__main__":
    main()
