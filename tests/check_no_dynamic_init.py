#!/usr/bin/env python3
"""Fails when an object file would run code at load time: a dynamic
initialiser (_GLOBAL__sub_I_* function) or an .init_array/.ctors section.
Usage: check_no_dynamic_init.py OBJECT... (an argument may also hold a
";"-separated list, as CMake passes a target's objects)."""

import re
import subprocess
import sys

LOAD_TIME_CODE = re.compile(r"\s(\.init_array|\.ctors)\s|\s(_GLOBAL__sub_I_\S*)")


def load_time_code(path):
    output = subprocess.run(["readelf", "-W", "--sections", "--symbols", path],
                            check=True, capture_output=True, text=True).stdout
    return sorted({m.group(1) or m.group(2) for m in LOAD_TIME_CODE.finditer(output)})


def main(arguments):
    paths = [path for argument in arguments for path in argument.split(";") if path]
    if not paths:
        print("no object files given", file=sys.stderr)
        return 2
    offenders = [(path, item) for path in paths for item in load_time_code(path)]
    for path, item in offenders:
        print("%s: runs code at load time (%s)" % (path, item), file=sys.stderr)
    return 1 if offenders else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
