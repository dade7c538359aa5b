#!/usr/bin/python3
"""Writes each script module's registration (DefineClass chains, one function a class) from its class headers.

For every module of the committed list (ScriptModules.toml beside this file) it parses the module's
headers as one unit with libclang (C++20, the repository as include root, the build's defines and
QUARN_SCRIPT_REGISTRATION_PARSE, which turns the SCRIPT_ markers into annotations), reads the script
types declared there and writes the module's registration function to the module's output (and, for a
module of many classes, the parts it calls to files beside it). A parse error or a member the runtime
cannot register stops the module with a message naming file and line.

Usage: ScriptRegistrationGenerator.py [--out DIR] [--list FILE] [--module NAME ...] [--jobs N]
  --out DIR    write the outputs below DIR instead of the repository (the freshness check uses this)
  --jobs N     modules parsed at once, each in a process of its own (default: the processors it may use)
"""

import argparse
import multiprocessing
import os
import re
import sys
from pathlib import Path

from clang.cindex import Diagnostic, Index, TranslationUnit

sys.dont_write_bytecode = True  # no __pycache__ in the repository
sys.path.insert(0, str(Path(__file__).resolve().parent))

from chain_writer import PART_WEIGHT, template_description_output, write_registration, write_templates  # noqa: E402
from module_list import load_module_list, module_headers  # noqa: E402
from module_model import ModuleModelBuilder  # noqa: E402
from problems import GeneratorError, Problem, display_path  # noqa: E402
from script_catalogue import ScriptCatalogue  # noqa: E402

REPOSITORY = Path(__file__).resolve().parents[2]
DEFAULT_LIST = "Tools/ScriptRegistrationGenerator/ScriptModules.toml"


def parse_headers(index, root, headers, defines, include_dirs, name, description_headers):
    """One parse of the module: an umbrella file including each header. The generated headers describing its
    class templates, which the templates' headers include, read as empty: they may be stale or missing."""
    umbrella = str(Path(root) / f"{name}.ScriptRegistrationUmbrella.cpp")
    content = "".join(f'#include "{header}"\n' for header in headers)
    arguments = ["-x", "c++", "-std=c++20", "-DQUARN_SCRIPT_REGISTRATION_PARSE=1"]
    arguments += [f"-I{directory}" for directory in include_dirs]
    arguments += [f"-D{define}" for define in defines]
    blanks = [(str(Path(root) / description), "") for description in description_headers]
    unit = index.parse(umbrella, arguments, unsaved_files=[(umbrella, content)] + blanks,
                       options=TranslationUnit.PARSE_SKIP_FUNCTION_BODIES)
    problems = []
    for diagnostic in unit.diagnostics:
        if diagnostic.severity < Diagnostic.Error:
            continue
        location = diagnostic.location
        file = display_path(location.file.name, root) if location.file else umbrella
        problems.append(Problem(file, location.line, f"parse error: {diagnostic.spelling}"))
    if problems:
        raise GeneratorError(problems)
    return unit


def generate_module(index, root, module_list, module, include_dirs=None):
    """The registration source of one module; raises GeneratorError with every problem found."""
    return generate_module_outputs(index, root, module_list, module, include_dirs)[module.output]


def generate_module_outputs(index, root, module_list, module, include_dirs=None, part_weight=PART_WEIGHT):
    """{output path: text} of one module: its registration source (and its parts, when its classes weigh more
    than part_weight) and, for each header declaring class templates, the header describing them; raises
    GeneratorError with every problem found."""
    root = Path(root).resolve()
    include_dirs = include_dirs or [root]
    headers = module_headers(module, root)
    owners = {}
    for other in module_list.modules:
        for header in module_headers(other, root):
            owners.setdefault(header, other.index)
    descriptions = [template_description_output(module, header) for header in headers]
    unit = parse_headers(index, root, headers, module_list.defines, include_dirs, module.name, descriptions)
    builder = ModuleModelBuilder(ScriptCatalogue(unit), module, headers, owners, root, module_list.path)
    models = builder.build()
    if builder.problems:
        raise GeneratorError(builder.problems)
    outputs = write_registration(module, headers, module_list.path, models, builder.function_header, part_weight)
    outputs.update(write_templates(module, headers, module_list.path, models, root))
    return outputs


def remove_stale_parts(out_root, module, outputs):
    """Removes the parts of a module's registration that an earlier run wrote and this one did not (the module
    now weighs fewer parts)."""
    output = out_root / module.output
    part = re.compile(rf"{re.escape(output.stem)}Unit[0-9]+{re.escape(output.suffix)}")
    written = {(out_root / path).name for path in outputs}
    for stale in output.parent.glob(f"{output.stem}Unit*{output.suffix}"):
        if part.fullmatch(stale.name) and stale.name not in written:
            stale.unlink()


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=None)
    parser.add_argument("--list", default=DEFAULT_LIST)
    parser.add_argument("--module", action="append", default=[])
    parser.add_argument("--jobs", type=int, default=0, help="modules parsed at once (default: the processors this may use)")
    options = parser.parse_args(argv)
    out_root = Path(options.out).resolve() if options.out else REPOSITORY
    failed = False
    try:
        module_list = load_module_list(options.list, REPOSITORY)
    except GeneratorError as error:
        print(error, file=sys.stderr)
        return 1
    unknown = set(options.module) - {m.name for m in module_list.modules}
    if unknown:
        print(f"{module_list.path}:1: error: no module named {', '.join(sorted(unknown))}", file=sys.stderr)
        return 1
    modules = [m for m in module_list.modules if not options.module or m.name in options.module]
    # Each module is a parse of its own: several at once, each in a process of its own (libclang's
    # parses are not shared between threads here), their outputs written in the list's order.
    jobs = max(1, min(options.jobs or len(os.sched_getaffinity(0)), len(modules)))
    if jobs == 1:
        results = map(_generate_one, ((module_list, module) for module in modules))
    else:
        pool = multiprocessing.get_context("fork").Pool(jobs)
        results = pool.imap(_generate_one, ((module_list, module) for module in modules))
    for module, (outputs, error) in zip(modules, results):
        if error is not None:
            print(error, file=sys.stderr)
            print(f"{module_list.path}:1: error: module {module.name} not generated", file=sys.stderr)
            failed = True
            continue
        for output, text in outputs.items():
            target = out_root / output
            target.parent.mkdir(parents=True, exist_ok=True)
            if not target.exists() or target.read_text() != text:  # an unchanged output keeps its time stamp
                target.write_text(text)
        remove_stale_parts(out_root, module, outputs)
    if jobs > 1:
        pool.close()
        pool.join()
    return 1 if failed else 0


_index = None


def _generate_one(job):
    """(outputs, None) of one module, or ({}, the error's text)."""
    global _index
    module_list, module = job
    if _index is None:
        _index = Index.create()
    try:
        return generate_module_outputs(_index, REPOSITORY, module_list, module), None
    except GeneratorError as error:
        return {}, str(error)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
