#!/usr/bin/python3
"""Writes each script module's registration (DefineClass chains, one function a class) from its class headers.

For every module of the committed list (ScriptModules.toml beside this file) it parses the module's
headers as one unit with libclang (C++20, the repository as include root, the build's defines and
QUARN_SCRIPT_REGISTRATION_PARSE, which turns the SCRIPT_ markers into annotations), reads the script
types declared there and writes the module's registration function to the module's output (and, for a
module of many classes, the parts it calls to files beside it). A parse error or a member the runtime
cannot register stops the module with a message naming file and line.

Usage: ScriptRegistrationGenerator.py [--out DIR] [--list FILE] [--module NAME ...]
  --out DIR    write the outputs below DIR instead of the repository (the freshness check uses this)
"""

import argparse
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
    index = Index.create()
    for module in module_list.modules:
        if options.module and module.name not in options.module:
            continue
        try:
            outputs = generate_module_outputs(index, REPOSITORY, module_list, module)
        except GeneratorError as error:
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
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
