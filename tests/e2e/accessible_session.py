#!/usr/bin/python3
"""What a screen reader's user does with the main window, over the
accessibility bus, and the window manager's close request.

  accessible_session.py use TITLE SECONDS
      Waits up to SECONDS for the frame named TITLE, reads its edit boxes,
      buttons, check box and slider, and types an over-long text into each
      edit box through the accessibility interface. Prints what it read, one
      "role<TAB>name<TAB>text" a line; fails when a box takes more than its
      limit or a control is missing.

  accessible_session.py listen
      Listens to every event the applications send on the bus, as a screen
      reader does, until it is ended.

  accessible_session.py close WINDOW
      Sends WM_DELETE_WINDOW to the X window WINDOW (a number), as the
      window manager does when its close button is clicked.
"""
import ctypes
import ctypes.util
import sys
import time

# The limits of the three boxes, by the labels that name them, in
# characters of a single-byte code page.
LIMITS = {"ID:": 8, "Title:": 64, "Company Name:": 32}


def find_frame(title, seconds):
    import pyatspi

    deadline = time.monotonic() + seconds
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None:
                continue
            for child in app:
                if child is not None and child.name == title:
                    return child
        if time.monotonic() > deadline:
            sys.exit(f"no frame named {title!r} on the accessibility bus")
        time.sleep(0.1)


def text_of(accessible):
    text = accessible.queryText()
    return text.getText(0, text.characterCount)


def use(title, seconds):
    import pyatspi

    frame = find_frame(title, seconds)
    controls = pyatspi.findAllDescendants(frame, lambda a: a is not None)
    roles = {}
    for control in controls:
        roles.setdefault(control.getRoleName(), []).append(control)
    for wanted in ("text", "push button", "check box", "slider"):
        if wanted not in roles:
            sys.exit(f"no {wanted} on the accessibility bus; seen: {sorted(roles)}")
    lines = []
    for control in roles["text"]:
        before = text_of(control)
        control.queryEditableText().setTextContents("W" * 200)
        after = text_of(control)
        # The box's limit holds whatever sets its text.
        limit = LIMITS.get(control.name)
        if limit is None:
            sys.exit(f"a box named {control.name!r}, not one of {sorted(LIMITS)}")
        if after != "W" * limit:
            sys.exit(f"box {control.name!r} holds {after!r}, not its first {limit} characters")
        lines.append(f"text\t{control.name}\t{before} -> {after}")
    for role in ("push button", "check box"):
        for control in roles[role]:
            lines.append(f"{role}\t{control.name}\t")
    for control in roles["slider"]:
        lines.append(f"slider\t{control.name}\t{control.queryValue().currentValue}")
    print("\n".join(lines))


def listen():
    import pyatspi

    def heard(event):
        pass

    for kind in ("window:", "object:", "focus:", "document:"):
        pyatspi.Registry.registerEventListener(heard, kind)
    pyatspi.Registry.start()


class ClientMessage(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class Event(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]


def close(window):
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the X display")
    event = Event()
    event.client.type = 33  # ClientMessage
    event.client.window = window
    event.client.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.client.data[1] = 0  # CurrentTime
    if not x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
        sys.exit("the close request could not be sent")
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "use":
        use(sys.argv[2], float(sys.argv[3]))
    elif len(sys.argv) == 2 and sys.argv[1] == "listen":
        listen()
    elif len(sys.argv) == 3 and sys.argv[1] == "close":
        close(int(sys.argv[2]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
