#!/usr/bin/python3
"""A real paste of 10 MB from xclip into the shipped program, with the accessibility bridge on
and a client listening to text changes, as a screen reader does.

    xclip_paste.py PROGRAM [BYTES]

Runs under `tests/window/xvfb_run.py --a11y`. Starts a drill, has xclip serve the first cell's
answer after zeros (BYTES in all, 10 MB by default), resets the program's peak memory
(/proc/PID/clear_refs) once xclip owns the clipboard, presses Ctrl+V and waits for the whole
text in the entry box. Prints, as "name value" lines:

    xclip_text_kib          the text's size
    xclip_growth_kib        the growth of the program's peak memory (VmHWM) over the paste
    xclip_event_kib         what the text-inserted event that the listener heard carried
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "window"))
from drill_test import Heard, Numora, wait_for  # noqa: E402
from memory_test import MIB, serve  # noqa: E402


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"no {field} for {pid}")


def main():
    if len(sys.argv) not in (2, 3):
        print(f"usage: {sys.argv[0]} PROGRAM [BYTES]", file=sys.stderr)
        return 2
    size = int(sys.argv[2]) if len(sys.argv) == 3 else 10 * MIB
    numora = Numora(sys.argv[1])
    heard = Heard("object:text-changed:insert")
    clipboard = None
    try:
        numora.start_drill()
        answer = str(int(numora.cell(0, 1)) + int(numora.cell(1, 0)))
        clipboard = serve(b"0" * (size - len(answer)) + answer.encode())
        pid = numora.process.pid
        with open(f"/proc/{pid}/clear_refs", "w") as refs:
            refs.write("5")
        resident = status_kib(pid, "VmRSS")
        numora.key("ctrl+v")
        wait_for(lambda: numora.entry.queryText().characterCount == size, "the whole text in the entry box")
        heard.pump_until(lambda events: any(e.source.getRoleName() == "text" for e in events),
                         "the text-inserted event of the entry box")
        told = max(len(e.any_data.encode()) for e in heard.events if e.source.getRoleName() == "text")
        print(f"xclip_text_kib {size / 1024:.1f}")
        print(f"xclip_growth_kib {status_kib(pid, 'VmHWM') - resident}")
        print(f"xclip_event_kib {told / 1024:.1f}")
    finally:
        heard.close()
        numora.stop()
        if clipboard:
            clipboard.kill()
            clipboard.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
