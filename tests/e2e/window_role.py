#!/usr/bin/python3
"""Prints the accessibility role and name of each top-level object that the
applications on the accessibility bus expose, one "role<TAB>name" a line,
waiting up to the given number of seconds for one named NAME to appear.

  window_role.py NAME SECONDS
"""
import sys
import time

import pyatspi


def objects():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for child in app:
            if child is not None:
                yield child.getRoleName(), child.name


def main():
    name, seconds = sys.argv[1], float(sys.argv[2])
    deadline = time.monotonic() + seconds
    seen = []
    while True:
        seen = list(objects())
        if any(n == name for _, n in seen) or time.monotonic() > deadline:
            break
        time.sleep(0.2)
    for role, n in seen:
        print(f"{role}\t{n}")


if __name__ == "__main__":
    main()
