#!/usr/bin/python3
"""Starts the console, waits for the error dialog of a failed start-up on the accessibility
bus, prints what the dialog says, closes it with its own button and prints the exit status.
Runs inside a display and a session bus (dbus-run-session), the way a desktop session would.

    fatal_dialog.py CONSOLE
Prints one JSON object: {"texts": [...], "status": N, "stderr": "..."}; texts is empty when
no dialog appeared before the console ended or 60 seconds passed.
"""
import json
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def find(node, role, depth=0):
    """Every descendant with the role, depth first."""
    found = []
    if node is None or depth > 12:
        return found
    try:
        if node.get_role_name() == role:
            found.append(node)
        for i in range(node.get_child_count()):
            found += find(node.get_child_at_index(i), role, depth + 1)
    except gi.repository.GLib.Error:
        pass
    return found


def dialog_of(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is None or app.get_process_id() != pid:
                continue
        except gi.repository.GLib.Error:
            continue
        alerts = find(app, "alert")
        if alerts:
            return alerts[0]
    return None


console = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
texts = []
deadline = time.monotonic() + 60
while time.monotonic() < deadline and console.poll() is None:
    dialog = dialog_of(console.pid)
    if dialog is not None:
        texts = [label.get_name() for label in find(dialog, "label")]
        buttons = [b for b in find(dialog, "push button") if b.get_name() == "Close"]
        if buttons:
            buttons[0].get_action_iface().do_action(0)
        break
    time.sleep(0.1)
try:
    status = console.wait(timeout=20)
except subprocess.TimeoutExpired:
    console.kill()
    status = console.wait()
print(json.dumps({"texts": texts, "status": status, "stderr": console.stderr.read()}))
