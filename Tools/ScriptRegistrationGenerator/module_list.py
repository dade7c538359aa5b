"""Reads the committed list of script modules: per module its image, its headers and its output."""

import re
import tomllib
from dataclasses import dataclass, field
from pathlib import Path

from problems import GeneratorError, Problem

_QUALIFIED_NAME = re.compile(r"^[A-Za-z_]\w*(::[A-Za-z_]\w*)*$")
_MODULE_NAME = re.compile(r"^[A-Za-z_]\w*$")


@dataclass
class ScriptModule:
    name: str  # names the output's tag type, so an identifier
    image: str  # the module's file name as the runtime registers it ("Game.dll")
    inputs: list  # folders (every .h below, outside Tests/ and Generated/ folders) or headers, from the root
    output: str  # the generated .cpp, relative to the root
    function: str  # the registration function the output defines (qualified; declared in an input)
    index: int  # position in the list, which is the registration order
    exclude: list = field(default_factory=list)  # folders below the inputs that another module takes


@dataclass
class ModuleList:
    path: str
    defines: list  # the build's compile definitions, passed to every parse
    modules: list


def load_module_list(path, root):
    display = Path(path).as_posix()
    try:
        with open(Path(root) / path, "rb") as file:
            data = tomllib.load(file)
    except FileNotFoundError:
        raise GeneratorError([Problem(display, 1, "the module list does not exist")])
    except tomllib.TOMLDecodeError as error:
        line = getattr(error, "lineno", 1) or 1
        raise GeneratorError([Problem(display, line, f"the module list is not valid TOML: {error}")])

    problems = []
    defines = data.get("defines", [])
    if not isinstance(defines, list) or not all(isinstance(d, str) for d in defines):
        problems.append(Problem(display, 1, "'defines' must be a list of strings"))
        defines = []
    modules = []
    seen_names, seen_outputs = set(), set()
    for index, entry in enumerate(data.get("module", [])):
        where = f"module {index + 1}"
        missing = [key for key in ("name", "image", "inputs", "output", "function") if key not in entry]
        if missing:
            problems.append(Problem(display, 1, f"{where} lacks {', '.join(missing)}"))
            continue
        module = ScriptModule(entry["name"], entry["image"], entry["inputs"], entry["output"], entry["function"], index,
                              entry.get("exclude", []))
        if not _MODULE_NAME.match(module.name):
            problems.append(Problem(display, 1, f"{where}: name '{module.name}' is not an identifier"))
        if module.name in seen_names:
            problems.append(Problem(display, 1, f"{where}: module '{module.name}' is listed twice"))
        if module.output in seen_outputs:
            problems.append(Problem(display, 1, f"{where}: output '{module.output}' is written by two modules"))
        if not _QUALIFIED_NAME.match(module.function):
            problems.append(Problem(display, 1, f"{where}: function '{module.function}' is not a C++ name"))
        if not module.image.endswith(".dll"):
            problems.append(Problem(display, 1, f"{where}: image '{module.image}' is not a file name ending in .dll"))
        if not isinstance(module.inputs, list) or not module.inputs:
            problems.append(Problem(display, 1, f"{where}: inputs must be a non-empty list"))
        else:
            for item in module.inputs:
                if not (Path(root) / item).exists():
                    problems.append(Problem(display, 1, f"{where}: input '{item}' does not exist"))
        if not isinstance(module.exclude, list) or not all(isinstance(item, str) for item in module.exclude):
            problems.append(Problem(display, 1, f"{where}: exclude must be a list of folders"))
        else:
            for item in module.exclude:
                if not (Path(root) / item).is_dir():
                    problems.append(Problem(display, 1, f"{where}: excluded folder '{item}' does not exist"))
        seen_names.add(module.name)
        seen_outputs.add(module.output)
        modules.append(module)
    if problems:
        raise GeneratorError(problems)
    return ModuleList(display, defines, modules)


def module_headers(module, root):
    """The module's headers in a stable order: each input folder's .h files below it (sorted, outside
    its Tests/ folders, its Generated/ folders, which hold this generator's own outputs, and the module's
    excluded folders), and headers named directly."""
    excluded = [Path(item) for item in module.exclude]
    headers = []
    for item in module.inputs:
        path = Path(root) / item
        if path.is_file():
            headers.append(Path(item).as_posix())
            continue
        for header in sorted(path.rglob("*.h")):
            relative = header.relative_to(path)
            if "Tests" in relative.parts[:-1] or "Generated" in relative.parts[:-1]:
                continue
            if any(header.relative_to(root).is_relative_to(folder) for folder in excluded):
                continue
            headers.append(header.relative_to(root).as_posix())
    return headers
