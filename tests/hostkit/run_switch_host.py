"""Runs a switch host example the way its user would: the keyboard module
registered, the user's settings file, their switch device given on the
command line (a pipe of input_event records here), a press of the switch while key One is
highlighted, and the sentence it writes read from the host's output and
heard spoken (no speech service: an espeak-ng of the test's that notes
what it is given).

    python3 run_switch_host.py REGISTER MODULE HOST...   (the device's path is added last)
"""

import json
import os
import select
import struct
import subprocess
import sys
import tempfile
import time

EV_SYN, EV_KEY, KEY_SPACE = 0, 1, 57
SENTENCE = "όλοι μόνος πάντα άγγελος"  # key One's


def fail(message, output=""):
    sys.exit(f"{message}\n--- the host's output\n{output}")


def record(type_, code, value):
    return struct.pack("llHHi", 0, 0, type_, code, value)  # struct input_event, no time of its own


def read_until(host, prefix, output, seconds):
    """The host's first whole line starting with `prefix`, within `seconds`."""
    deadline = time.monotonic() + seconds
    while True:
        for line in output.split("\n")[:-1]:
            if line.startswith(prefix):
                return line, output
        left = deadline - time.monotonic()
        if left <= 0 or host.poll() is not None:
            fail(f"no line starting {prefix!r} within {seconds} s (exit status {host.poll()})", output)
        if select.select([host.stdout], [], [], left)[0]:
            chunk = os.read(host.stdout.fileno(), 4096)
            output += chunk.decode("utf-8", "replace")


def spoken_text(path):
    try:
        with open(path, encoding="utf-8") as said:
            return said.read().split("\n")
    except FileNotFoundError:
        return []


def main(register, module, *host_command):
    registered = subprocess.run([register, module], capture_output=True, text=True)
    if registered.returncode != 0:
        fail(f"cannot register {module}: {registered.stderr}")
    with tempfile.TemporaryDirectory(prefix="halmoret-switch-host-") as folder:
        fifo = os.path.join(folder, "switch")
        os.mkfifo(fifo, 0o600)
        writer = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)  # never blocks, keeps the pipe open
        os.makedirs(os.path.join(folder, "halmoret"))
        with open(os.path.join(folder, "halmoret", "host.json"), "w") as settings:
            # Key One stays highlighted long enough for the press to land on it.
            json.dump({"interval": 5000}, settings)
        programs = os.path.join(folder, "bin")
        os.makedirs(programs)
        spoken = os.path.join(folder, "spoken")
        with open(os.path.join(programs, "espeak-ng"), "w") as espeak:
            espeak.write(f'#!/bin/sh\nfor a in "$@"; do printf "%s\\n" "$a"; done >>"{spoken}"\n')
        os.chmod(os.path.join(programs, "espeak-ng"), 0o700)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=folder, PATH=f"{programs}:/usr/bin:/bin",
                   SPEECHD_ADDRESS=f"unix_socket:{os.path.join(folder, 'no-service')}")
        host = subprocess.Popen([*host_command, fifo], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
        try:
            _, output = read_until(host, "scanning:", "", 30)
            time.sleep(0.8)  # past the guard against a press on an item just shown
            os.write(writer, record(EV_KEY, KEY_SPACE, 1) + record(EV_SYN, 0, 0) +
                     record(EV_KEY, KEY_SPACE, 0) + record(EV_SYN, 0, 0))
            line, output = read_until(host, "sentence:", output, 30)
            if line != f"sentence: {SENTENCE}":
                fail(f"the host wrote {line!r}, not key One's sentence", output)
            deadline = time.monotonic() + 30
            while SENTENCE not in spoken_text(spoken):
                if time.monotonic() > deadline:
                    fail(f"key One's sentence was not spoken within 30 s; espeak-ng got {spoken_text(spoken)}",
                         output)
                time.sleep(0.05)
        finally:
            host.kill()
            host.wait(timeout=30)
            os.close(writer)


if __name__ == "__main__":
    main(*sys.argv[1:])
