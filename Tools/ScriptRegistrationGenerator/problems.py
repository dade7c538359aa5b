"""Errors the generator reports: each names a file and a line, as compilers do, so editors jump to them."""

from dataclasses import dataclass
from pathlib import Path


@dataclass(frozen=True)
class Problem:
    file: str
    line: int
    message: str

    def __str__(self):
        return f"{self.file}:{self.line}: error: {self.message}"


class GeneratorError(Exception):
    """One or more problems that stop a module from being generated; nothing is written."""

    def __init__(self, problems):
        self.problems = list(problems)
        super().__init__("\n".join(str(p) for p in self.problems))


def display_path(path, root):
    """A path relative to the repository root when it lies below it, else as given."""
    path = Path(path)
    try:
        return path.resolve().relative_to(Path(root).resolve()).as_posix()
    except ValueError:
        return path.as_posix()


def cursor_problem(cursor, root, message):
    location = cursor.location
    file = display_path(location.file.name, root) if location.file else "<unknown>"
    return Problem(file, location.line, message)
