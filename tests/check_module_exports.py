#!/usr/bin/env python3
"""Fails unless the extension module's dynamic symbol table defines nothing
but its init function: in particular its replacement operator new and delete
must stay local, so that they never replace those of the whole process.
Usage: check_module_exports.py MODULE"""

import subprocess
import sys

EXPECTED = {"PyInit__native"}


def exported(path):
    output = subprocess.run(["nm", "-D", "--defined-only", path],
                            check=True, capture_output=True, text=True).stdout
    return {line.split()[-1] for line in output.splitlines() if line.strip()}


def main(arguments):
    if len(arguments) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    unexpected = sorted(exported(arguments[0]) - EXPECTED)
    for name in unexpected:
        print("%s: exports %s" % (arguments[0], name), file=sys.stderr)
    return 1 if unexpected else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
