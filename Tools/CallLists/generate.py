#!/usr/bin/env python3
"""Writes the engine's generated call lists from their committed run tables.

Each list is a module beside this file with outputs(root) -> {path from the repository root: text}; the
run tables and the C++ helpers they share are in call_lists.py. Lists:
  binding_list        Tables/Bindings.txt -> the native bindings (RegisterAllBindings and their signatures)
  class_table_list    Tables/CoreScriptingClasses.txt, Tables/Physics2DScriptingClasses.txt,
                      Tables/AudioScriptingClasses.txt, Tables/TextRenderingScriptingClasses.txt,
                      Tables/PhysicsScriptingClasses.txt -> the core, 2D physics, audio, text rendering
                      and 3D physics modules' script class tables (with their invokers)
  proxy_list          Tables/CoreScriptingProxies.txt and the other proxy tables (proxy_list.UNITS) -> the
                      type proxies of each unit, their registration and their shared node array
A new list adds its module to LISTS.

Usage: generate.py [--root REPO] [--out FOLDER]   (out, which stands for the repository root, defaults to REPO)
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import binding_list  # noqa: E402
import call_lists  # noqa: E402
import class_table_list  # noqa: E402
import proxy_list  # noqa: E402

LISTS = [binding_list, class_table_list, proxy_list]


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    parser.add_argument("--out")
    args = parser.parse_args(argv)
    out = args.out or args.root
    files = {}
    try:
        for generated_list in LISTS:
            files.update(generated_list.outputs(args.root))
    except (call_lists.TableError, OSError) as error:
        print(f"generate.py: {error}", file=sys.stderr)
        return 1
    call_lists.write_files(out, files)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
