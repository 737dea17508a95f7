"""What the Python module's tests share: the modules registered in the test's
own registry, the application, and a host run in a process of its own."""

import contextlib
import os
import subprocess
import sys
import unittest

import halmoret


def register(*modules):
    """Registers the keyboard module and `modules` in HALMORET_REGISTRY."""
    for module in (os.environ["HALMORET_MODULE"],) + modules:
        done = subprocess.run([os.environ["HALMORET_REGISTER"], module], capture_output=True, text=True)
        if done.returncode != 0:
            raise RuntimeError(f"cannot register {module}: {done.stdout}{done.stderr}")


def run_host(source, env_extra=None):
    """Runs the Python code `source` in a process of its own, with this test's
    environment and `env_extra`."""
    env = dict(os.environ, **(env_extra or {}))
    return subprocess.run([sys.executable, "-c", source], capture_output=True, text=True, env=env, timeout=120)


@contextlib.contextmanager
def environment(**variables):
    """`variables` set in this process's environment for the block."""
    before = {name: os.environ.get(name) for name in variables}
    os.environ.update(variables)
    try:
        yield
    finally:
        for name, value in before.items():
            if value is None:
                os.environ.pop(name)
            else:
                os.environ[name] = value


class KeyboardTest(unittest.TestCase):
    """Keyboards under one application for the whole class, each with a host
    kit of its own, and the identity they use."""

    @classmethod
    def setUpClass(cls):
        register(os.environ["HALMORET_VALUES_MODULE"])
        cls.application = halmoret.Application()
        cls.addClassCleanup(cls.application.close)
        with halmoret.HostKit(), halmoret.create_object("Pindrel.clsClassID") as utility:
            cls.identity = utility.GetClassID("Halmoret.Publisher")

    def open_keyboard(self, **callbacks):
        """A keyboard whose host kit has `callbacks`, both ended after the test."""
        kit = halmoret.HostKit(**callbacks)
        self.addCleanup(kit.close)
        keyboard = halmoret.create_object("Halmoret.Scannable")
        self.addCleanup(keyboard.release)
        return keyboard
