#!/usr/bin/env python3
"""Peak resident memory of one command, and how much of it is the GL driver's shared code.

    scripts/peak-memory.py OUT.json -- COMMAND [ARGS...]

Runs COMMAND, reads /proc/PID/smaps every PERIOD seconds (default 0.2) until it exits, and writes
OUT.json with the highest sample of the whole process (totalMb), of the driver's library mappings
(driverCodeMb) and of the rest (withoutDriverCodeMb, taken per sample, so it is a true peak of its
own and not the difference of two peaks). Exits with COMMAND's status.

The driver's libraries are Mesa's and LLVM's: clean pages of files mapped from disk, which the
kernel may drop and read again, and which a phone's GL driver (loaded once by the system and shared
by every app) does not charge to the game. What the driver copies out of the game's buffers and
textures sits in anonymous memory and stays counted.
"""
import json
import os
import re
import subprocess
import sys
import time

DRIVER = re.compile(r"/(libLLVM[^/]*|[^/]*_dri\.so[^/]*|libgallium[^/]*|libglapi[^/]*|libEGL_mesa[^/]*|"
                    r"libGLX_mesa[^/]*|libdrm[^/]*|libxshmfence[^/]*|libvulkan[^/]*)$")


def sample(pid):
    """(total kB, driver code kB) of one reading, or None once the process has gone."""
    total = driver = 0
    in_driver = False
    try:
        with open(f"/proc/{pid}/smaps") as f:
            for line in f:
                first = line.split(None, 1)[0]
                if first.endswith(":"):
                    if first == "Rss:":
                        kb = int(line.split()[1])
                        total += kb
                        if in_driver:
                            driver += kb
                    continue
                # A mapping's header: address range, permissions, offset, device, inode, path.
                parts = line.split(None, 5)
                in_driver = len(parts) == 6 and bool(DRIVER.search(parts[5].strip()))
    except (FileNotFoundError, ProcessLookupError, PermissionError):
        return None
    return total, driver


def main():
    if len(sys.argv) < 4 or sys.argv[2] != "--":
        sys.exit("usage: peak-memory.py OUT.json -- COMMAND [ARGS...]")
    out, command = sys.argv[1], sys.argv[3:]
    period = float(os.environ.get("PERIOD", "0.2"))
    child = subprocess.Popen(command)
    peak_total = peak_driver = peak_rest = 0
    samples = 0
    while child.poll() is None:
        got = sample(child.pid)
        if got:
            total, driver = got
            samples += 1
            peak_total = max(peak_total, total)
            peak_driver = max(peak_driver, driver)
            peak_rest = max(peak_rest, total - driver)
        time.sleep(period)
    with open(out, "w") as f:
        json.dump({"samples": samples, "totalMb": round(peak_total / 1024, 1),
                   "driverCodeMb": round(peak_driver / 1024, 1),
                   "withoutDriverCodeMb": round(peak_rest / 1024, 1)}, f)
        f.write("\n")
    sys.exit(child.returncode if child.returncode >= 0 else 128 - child.returncode)


if __name__ == "__main__":
    main()
