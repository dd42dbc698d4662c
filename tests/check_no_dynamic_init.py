#!/usr/bin/env python3
"""Fails when an object file would make work at load time: a dynamic
initialiser (_GLOBAL__sub_I_* function) or an .init_array/.ctors section in
any object, or any relocation in a generated table (an object built from a
*_data.cpp file), which would make the loader write into pages that every
process could otherwise share.
Usage: check_no_dynamic_init.py OBJECT... (an argument may also hold a
";"-separated list, as CMake passes a target's objects)."""

import os
import re
import subprocess
import sys

LOAD_TIME_CODE = re.compile(r"\s(\.init_array|\.ctors)\s|\s(_GLOBAL__sub_I_\S*)")
RELOCATION_SECTION = re.compile(r"^Relocation section '(\S+)'", re.MULTILINE)


def readelf(path, *options):
    return subprocess.run(["readelf", "-W", *options, path],
                          check=True, capture_output=True, text=True).stdout


def load_time_code(path):
    output = readelf(path, "--sections", "--symbols")
    found = {m.group(1) or m.group(2) for m in LOAD_TIME_CODE.finditer(output)}
    if "_data.cpp" in os.path.basename(path):
        found.update("relocations in %s" % section
                     for section in RELOCATION_SECTION.findall(readelf(path, "--relocs")))
    return sorted(found)


def main(arguments):
    paths = [path for argument in arguments for path in argument.split(";") if path]
    if not paths:
        print("no object files given", file=sys.stderr)
        return 2
    offenders = [(path, item) for path in paths for item in load_time_code(path)]
    for path, item in offenders:
        print("%s: makes work at load time (%s)" % (path, item), file=sys.stderr)
    return 1 if offenders else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
