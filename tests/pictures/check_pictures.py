#!/usr/bin/env python3
"""The program draws its pictures through the plugin, in every format.

Runs the built program with --plot to PNG, SVG and PDF, for a posterior map
and for a temperature scan, and checks that each file is what its extension
says and, for PNG, 900 x 900 pixels with more than a few colours (not blank).

Usage: check_pictures.py VELLICOR FASTA SCRATCH_DIR
"""
import os
import struct
import subprocess
import sys
import zlib


def png_size_and_colours(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    width, height = struct.unpack(">II", data[16:24])
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT":
            idat += data[at + 8:at + 8 + length]
        at += 12 + length
    pixels = zlib.decompress(idat)
    return width, height, len(set(pixels[i:i + 4] for i in range(1, min(len(pixels), 400000), 4)))


def main():
    binary, fasta, scratch = sys.argv[1:4]
    os.makedirs(scratch, exist_ok=True)
    failures = 0
    for temperatures in ["1", "0.5,1,2,5"]:
        for extension, magic in [("png", b"\x89PNG"), ("svg", b"<?xml"), ("pdf", b"%PDF")]:
            path = os.path.join(scratch, f"picture_{len(temperatures)}.{extension}")
            if os.path.exists(path):
                os.remove(path)
            done = subprocess.run([binary, "-t", temperatures, "--plot", path, fasta], capture_output=True)
            if done.returncode != 0 or not os.path.exists(path):
                print(f"-t {temperatures} --plot {path}: status {done.returncode} {done.stderr.decode()}")
                failures += 1
                continue
            if not open(path, "rb").read(8).startswith(magic):
                print(f"{path}: not a {extension} file")
                failures += 1
            if extension == "png":
                width, height, colours = png_size_and_colours(path)
                if (width, height) != (900, 900) or colours < 5:
                    print(f"{path}: {width} x {height}, {colours} colours")
                    failures += 1
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
