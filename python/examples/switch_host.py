# A switch-access host in Python: the user's settings, their switch device
# (python3 switch_host.py /dev/input/by-id/usb-...; without one Space or
# Enter), a keyboard scanned by the kit's session, each sentence the user
# writes shown and spoken. The keyboard module must be registered first
# (halmoret-register .../libhalmoret.so).
import sys

import halmoret

settings = halmoret.Settings()  # the table's defaults, then the user's file
for problem in settings.load():
    print(problem, file=sys.stderr)
if len(sys.argv) > 1:
    settings["switch-device"] = sys.argv[1]
settings["speak"] = True  # through the desktop's speech service, else espeak-ng

with halmoret.Application(), halmoret.Session(
        settings,
        on_line=lambda kind, line: print(line, file=sys.stderr),
        on_sentence=lambda text: print("sentence:", text, flush=True)) as session:
    session.set_keyboard(halmoret.create_object("Halmoret.Scannable"))
    print("scanning: press your switch to select the highlighted key", flush=True)
    session.run()
