"""Configuring without a prerequisite stops with a message that names it and
the Debian package that provides it.

Usage: test_configure_messages.py CMAKE CXX_COMPILER"""

import pathlib
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
CMAKE, CXX = sys.argv[1:3]


class ConfigureMessagesTest(unittest.TestCase):
    def configure(self, *args):
        build = self.enterContext(tempfile.TemporaryDirectory())
        result = subprocess.run(
            [CMAKE, "-S", str(ROOT), "-B", build, f"-DCMAKE_CXX_COMPILER={CXX}",
             f"-DPython3_EXECUTABLE={sys.executable}", "-DNATIVE_BUILD_TESTS=OFF", *args],
            capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0, result.stdout)
        # CMake wraps its messages; the words matter, not the line breaks.
        return " ".join(result.stderr.split())

    def test_missing_icu_names_libicu_dev(self):
        # Every header, library and package search below an empty root: a
        # machine without ICU's development files.
        empty = self.enterContext(tempfile.TemporaryDirectory())
        message = self.configure(f"-DCMAKE_FIND_ROOT_PATH={empty}", "-DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY",
                                 "-DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY", "-DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY")
        self.assertIn("ICU's development files", message)
        self.assertIn("install libicu-dev", message)

    def test_missing_python_headers_name_python3_dev(self):
        empty = self.enterContext(tempfile.TemporaryDirectory())
        message = self.configure("-DNATIVE_BUILD_PYTHON=ON", f"-DPython3_INCLUDE_DIR={empty}")
        self.assertIn(f"Python's headers (Python.h) for {sys.executable}", message)
        self.assertIn("install python3-dev", message)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
