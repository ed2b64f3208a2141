"""What the window tests share of the accessible tree (pyatspi, on the test's private bus)."""

import pyatspi


def numora_frame(pid):
    """The frame "Numora" of the program with process id `pid`, or None while it has none."""
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            for j in range(app.childCount):
                frame = app.getChildAtIndex(j)
                if frame is not None and frame.getRoleName() == "frame" and frame.name == "Numora":
                    return frame
    return None
