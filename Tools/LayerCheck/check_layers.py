#!/usr/bin/env python3
"""Checks the layer order: library code never includes a file of a library above it.

The build writes the order (QuarnLayers.txt: one line per library, lowest first, with its rank and
every source and header it owns). Every include of a library file that names another library's file
must name one of the same or a lower rank. Library code never includes code that belongs to no
library (tests, tools, benchmarks). Graphics-API headers (OpenGL ES, EGL, desktop GL, Khronos,
Metal and its layer, in angle brackets, and the Metal stand-in's own headers) are included only by the
API devices' folders (Runtime/GfxDevice/opengles, Runtime/GfxDevice/metal) and the stand-ins
(StandIns/): everything else reaches the graphics API through the device interface. With --readme,
the README's layer table must list the libraries in the same order.

Usage: check_layers.py --layers BUILD/QuarnLayers.txt [--root REPO] [--readme REPO/README.md]
Exit status 0 when the order holds, 1 with one line per fault otherwise.
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ANGLE_INCLUDE = re.compile(r'^\s*#\s*include\s*<([^>]+)>')
# Folders of system headers that belong to a graphics API, and the Metal stand-in's folder.
GRAPHICS_API_HEADERS = ("GLES/", "GLES2/", "GLES3/", "EGL/", "GL/", "KHR/", "Metal/", "MetalKit/", "QuartzCore/")
GRAPHICS_API_STAND_IN = "StandIns/Metal/"
GRAPHICS_API_FOLDERS = ("Runtime/GfxDevice/opengles/", "Runtime/GfxDevice/metal/", "StandIns/")
README_ROW = re.compile(r'^\|\s*(\d+)\s*\|\s*`(\w+)`')


def read_layers(path):
    """Returns (ordered library names, {library: rank}, {file: library})."""
    order, ranks, owners = [], {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split()
            rank, library, files = int(fields[0]), fields[1], fields[2:]
            order.append(library)
            ranks[library] = rank
            for name in files:
                owners[name] = library
    return order, ranks, owners


def includes_of(path, pattern=INCLUDE):
    """Yields (line number, included path) of every include the pattern matches (quoted by default)."""
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = pattern.match(line)
            if match:
                yield number, match.group(1)


def check_graphics_api_includes(root, owners):
    """Library files outside the API devices' folders and the stand-ins include no graphics-API header."""
    faults = []
    for name, library in sorted(owners.items()):
        if name.startswith(GRAPHICS_API_FOLDERS):
            continue
        path = os.path.join(root, name)
        if not os.path.exists(path):
            continue
        found = [(number, included) for number, included in includes_of(path, ANGLE_INCLUDE)
                 if included.startswith(GRAPHICS_API_HEADERS)]
        found += [(number, included) for number, included in includes_of(path)
                  if included.startswith(GRAPHICS_API_STAND_IN)]
        for number, included in found:
            faults.append(f"{name}:{number}: {library} includes the graphics-API header {included}; only the API "
                          "devices (Runtime/GfxDevice/opengles, Runtime/GfxDevice/metal) and StandIns/ may: call "
                          "the device through GfxDevice")
    return faults


def check_includes(root, ranks, owners):
    faults = []
    for name, library in sorted(owners.items()):
        path = os.path.join(root, name)
        if not os.path.exists(path):
            continue
        for number, included in includes_of(path):
            target = owners.get(included)
            if target is None:
                if os.path.exists(os.path.join(root, included)):
                    faults.append(f"{name}:{number}: {library} includes {included}, which belongs to no library "
                                  "(test, tool or benchmark code)")
                continue
            if ranks[target] > ranks[library]:
                faults.append(f"{name}:{number}: {library} (layer {ranks[library]}) includes {included} of {target} "
                              f"(layer {ranks[target]}), which is above it; move the code down or call up "
                              "through a registered hook")
    return faults


def check_readme(readme, order):
    listed = []
    with open(readme, encoding="utf-8") as f:
        for line in f:
            match = README_ROW.match(line)
            if match:
                listed.append(match.group(2))
    libraries = [name for name in order if name.startswith("Quarn")]
    if listed != libraries:
        return [f"{readme}: the layer table lists {' '.join(listed) or 'nothing'}; the build's order is "
                f"{' '.join(libraries)}"]
    return []


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--layers", required=True)
    parser.add_argument("--root", default=".")
    parser.add_argument("--readme")
    args = parser.parse_args(argv)
    order, ranks, owners = read_layers(args.layers)
    faults = check_includes(args.root, ranks, owners)
    faults += check_graphics_api_includes(args.root, owners)
    if args.readme:
        faults += check_readme(args.readme, order)
    for fault in faults:
        print(fault)
    if faults:
        print(f"layer check: {len(faults)} fault(s)")
        return 1
    print(f"layer check: {len(owners)} files of {len(order)} libraries follow the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
