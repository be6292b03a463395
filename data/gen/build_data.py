#!/usr/bin/env python3
"""Builds the game's data files: pictures, fonts, sounds, music and
controls.ini.

    build_data.py --out DIR [--only pictures,fonts,...]

The output is deterministic: every random choice uses a fixed seed.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import formats  # noqa: E402

PARTS = ['pictures', 'fonts', 'sounds', 'music', 'ini']


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('--out', required=True, help='output folder')
    ap.add_argument('--only', default=','.join(PARTS),
                    help='comma separated parts to build (%s)' % ','.join(PARTS))
    ap.add_argument('--stamp', help='file to touch when everything was written')
    args = ap.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    files = []
    for part in args.only.split(','):
        if part not in PARTS:
            ap.error('unknown part: %s' % part)
        mod = __import__(part if part != 'ini' else 'controls')
        made = mod.build(args.out, formats.write)
        print('%-9s %d files' % (part, len(made)))
        files += made
    if args.stamp:
        with open(args.stamp, 'w') as f:
            f.write('\n'.join(sorted(files)) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
