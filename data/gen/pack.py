#!/usr/bin/env python3
"""Packs the generated data into the game's archive with the build's packer.

    pack.py PACKER ARCHIVE DATADIR STAMP

STAMP is the list of files build_data.py wrote (one name a line); they are
handed to the packer as `PACKER ARCHIVE FILE...`."""

import os
import subprocess
import sys


def main(argv):
    if len(argv) != 5:
        print(__doc__)
        return 2
    packer, archive, folder, stamp = argv[1:]
    with open(stamp, encoding='ascii') as f:
        names = [line.strip() for line in f if line.strip()]
    if not names:
        print('pack.py: no files listed in ' + stamp, file=sys.stderr)
        return 1
    files = [os.path.join(folder, n) for n in names]
    missing = [p for p in files if not os.path.isfile(p)]
    if missing:
        print('pack.py: missing ' + ', '.join(missing), file=sys.stderr)
        return 1
    os.makedirs(os.path.dirname(os.path.abspath(archive)), exist_ok=True)
    return subprocess.call([packer, archive] + files)


if __name__ == '__main__':
    sys.exit(main(sys.argv))
