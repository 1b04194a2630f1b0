#!/usr/bin/python3
"""What a screen reader finds in a program's windows, read from outside through AT-SPI.

Lists every object that is on screen and can take the keyboard focus or be acted on (a button,
a field, a cell, a menu entry) but has no name a reader could say. One JSON object per line:
{"window": ..., "path": ..., "role": ..., "states": [...]}; with --all every such object,
named or not, with its name and description.

    reader.py --pid PID [--all] [--window TITLE]

Run it in the program's D-Bus session, with the program started with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
"""
import argparse
import json
import sys

import pyatspi

# Roles whose objects a person acts on or types into; a reader must be able to name them.
INTERACTIVE = {
    'push button', 'toggle button', 'check box', 'radio button', 'combo box', 'text', 'entry',
    'password text', 'spin button', 'slider', 'scroll bar', 'menu item', 'check menu item',
    'radio menu item', 'menu', 'page tab', 'table cell', 'list item', 'tree item', 'link',
    'table', 'list', 'tree', 'tree table', 'page tab list', 'tool bar', 'progress bar',
    'dial', 'editbar', 'table column header', 'table row header', 'column header', 'row header'}
# Containers a reader passes through without saying them.
SILENT = {'filler', 'panel', 'layered pane', 'scroll pane', 'viewport', 'split pane',
          'application', 'separator', 'unknown', 'redundant object'}


def states_of(acc):
    return acc.getState().getStates()


def actions_of(acc):
    try:
        return acc.queryAction().nActions
    except NotImplementedError:
        return 0


def walk(acc, path, window, found, everything, depth=0):
    try:
        role = acc.getRoleName()
        name = (acc.name or '').strip()
        states = states_of(acc)
    except Exception:  # an object that went away while being read
        return
    if pyatspi.STATE_SHOWING not in states or pyatspi.STATE_VISIBLE not in states:
        return
    focusable = pyatspi.STATE_FOCUSABLE in states
    actionable = actions_of(acc) > 0 and role not in SILENT
    if (focusable or actionable) and (role in INTERACTIVE or role not in SILENT):
        entry = {'window': window, 'path': path, 'role': role,
                 'states': sorted(pyatspi.stateToString(s) for s in states)}
        if everything:
            entry['name'] = name
            entry['description'] = acc.description or ''
            found.append(entry)
        elif not name:
            found.append(entry)
    if depth > 60:
        return
    here = path + [f'{role}:{name[:30]}'] if role not in SILENT or name else path
    for i in range(acc.childCount):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            walk(child, here, window, found, everything, depth + 1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--pid', type=int, required=True)
    parser.add_argument('--all', action='store_true')
    parser.add_argument('--window', default='')
    args = parser.parse_args()
    import time
    start = time.monotonic()
    desktop = pyatspi.Registry.getDesktop(0)
    print(f'desktop after {time.monotonic() - start:.2f} s', file=sys.stderr)
    found = []
    apps = 0
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None:
            continue
        try:
            if app.get_process_id() != args.pid:
                continue
        except Exception:
            continue
        apps += 1
        for w in range(app.childCount):
            window = app.getChildAtIndex(w)
            if window is None:
                continue
            title = window.name or ''
            if args.window and args.window not in title:
                continue
            walk(window, [], title, found, args.all)
    if apps == 0:
        print(json.dumps({'error': f'no application with process id {args.pid} on the bus'}))
        return 2
    print(f'walked after {time.monotonic() - start:.2f} s', file=sys.stderr)
    for entry in found:
        print(json.dumps(entry, ensure_ascii=False))
    return 0


if __name__ == '__main__':
    sys.exit(main())
