#!/usr/bin/env python3
"""Writes N distinct documents made from one stamped CFDI: each with its own stamp UUID,
folio and total, so that each has its own QR symbol and nothing keyed by content repeats.

usage: distinct.py FIXTURE.xml OUTDIR N
"""
import pathlib
import re
import sys


def main() -> int:
    fixture, outdir, count = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), int(sys.argv[3])
    text = fixture.read_text(encoding="utf-8")
    stamp = text.index("TimbreFiscalDigital ")
    outdir.mkdir(parents=True, exist_ok=True)
    for i in range(count):
        head = re.sub(r' Folio="[^"]*"', f' Folio="{1000 + i}"', text[:stamp], count=1)
        head = re.sub(r' Total="[^"]*"', f' Total="{100 + i}.00"', head, count=1)
        tail = re.sub(r' UUID="[^"]*"', f' UUID="6F1A2B3C-4D5E-4F60-8A1B-{i:012d}"', text[stamp:], count=1)
        (outdir / f"doc{i:05d}.xml").write_text(head + tail, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
