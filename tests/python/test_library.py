"""Loading the C libraries: the version check at import, and where the
libraries are looked for."""

import os
import shutil
import tempfile
import unittest

import halmoret
import support
from halmoret import _library


class VersionTest(unittest.TestCase):
    def test_the_c_library_must_be_of_the_modules_major_version_from_its_minor_on(self):
        rows = [("1.2", "1.2", True), ("1.2", "1.3", True), ("1.2", "1.10", True),
                ("1.3", "1.2", False), ("2.0", "1.9", False), ("1.2", "2.2", False)]
        for module, library, accepted in rows:
            with self.subTest(module=module, library=library):
                check = lambda: _library.check_version(module, library, "libhalmoret_automation.so")
                if accepted:
                    check()
                else:
                    with self.assertRaisesRegex(ImportError, f"version {module} .* is version {library}$"):
                        check()

    def test_the_version_is_the_loaded_library_s_own(self):
        path = _library.loaded_path(_library.automation.halmoret_release)
        self.assertEqual(os.path.basename(path), f"libhalmoret_automation.so.{halmoret.__version__}")
        self.assertEqual(_library.c_library_version(), halmoret.__version__)

    def test_a_module_newer_than_the_library_is_not_imported(self):
        with tempfile.TemporaryDirectory() as folder:
            package = os.path.join(folder, "halmoret")
            shutil.copytree(os.path.dirname(halmoret.__file__), package)
            with open(os.path.join(package, "_config.py"), "a") as config:
                config.write('VERSION = "1.99"\n')
            done = support.run_host("import halmoret", env_extra={"PYTHONPATH": folder})
        self.assertNotEqual(done.returncode, 0)
        self.assertIn(f"ImportError: halmoret: this module is version 1.99 and needs the C library 1.x from 1.99 on, "
                      f"but {_library.loaded_path(_library.automation.halmoret_release)} is version {halmoret.__version__}", done.stderr)


class SearchTest(unittest.TestCase):
    def test_the_override_folders_come_first_and_must_be_absolute(self):
        rows = [("/a:/b", ["/a", "/b"]), ("/a::/b:", ["/a", "/b"]), ("", [])]
        for value, expected in rows:
            with self.subTest(value=value):
                with support.environment(HALMORET_LIBDIR=value):
                    self.assertEqual(_library.search_folders()[:-1], expected)
        with support.environment(HALMORET_LIBDIR="/a:lib"), self.assertRaisesRegex(ImportError, "relative folder, 'lib'"):
            _library.search_folders()

    def test_the_last_folder_is_the_installed_libdir_beside_the_package(self):
        with support.environment(HALMORET_LIBDIR=""):
            folder = _library.search_folders()[-1]
        package = os.path.dirname(os.path.abspath(halmoret.__file__))
        self.assertEqual(folder, os.path.normpath(os.path.join(package, halmoret._config.LIBDIR_FROM_PACKAGE)))

    def test_missing_libraries_say_where_they_were_looked_for(self):
        with tempfile.TemporaryDirectory() as empty:
            done = support.run_host("import halmoret", env_extra={"HALMORET_LIBDIR": empty, "LD_LIBRARY_PATH": empty})
        if done.returncode == 0:
            self.skipTest("the libraries are installed on the loader's path")
        self.assertIn(f"libhalmoret_automation.so.2 is in none of {empty}, ", done.stderr)


if __name__ == "__main__":
    unittest.main()
