"""The markers of StandIns/ScriptRuntime/ScriptClassMacros.h as the parse sees them: clang annotations
whose text is "script.<marker>" or "script.<marker>:<the macro's argument as written>"."""

import re
from dataclasses import dataclass, field

from clang.cindex import CursorKind

CPP_KEYWORDS = frozenset("""
    alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t char32_t class
    compl concept const consteval constexpr constinit const_cast continue co_await co_return co_yield decltype
    default delete do double dynamic_cast else enum explicit export extern false float for friend goto if inline
    int long mutable namespace new noexcept not not_eq nullptr operator or or_eq private protected public register
    reinterpret_cast requires return short signed sizeof static static_assert static_cast struct switch template
    this thread_local throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t
    while xor xor_eq""".split())

_IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
_QUALIFIED = re.compile(r"(::)?[A-Za-z_]\w*(::[A-Za-z_]\w*)*")
_NUMBER = re.compile(r"-?(0[xX][0-9a-fA-F']+|(\d[\d']*\.?[\d']*|\.\d[\d']*)([eE][+-]?\d+)?)[fFuUlL]*")
_STRING = re.compile(r'"(?:[^"\\\n]|\\.)*"')


@dataclass
class AttributeArgument:
    kind: str  # "string", "number", "bool", "typeof"
    text: str  # the literal as written, or the type name of typeof(...)


@dataclass
class AttributeMarker:
    name: str  # as written: "Range", "FormerlySerializedAs", "Sample::Marker"
    arguments: list


@dataclass
class Markers:
    attributes: list = field(default_factory=list)
    hidden: bool = False
    name: str = None  # SCRIPT_NAME's string, unquoted
    namespace: str = None  # SCRIPT_NAMESPACE's string, unquoted
    event: bool = False  # an event accessor: made by SCRIPT_EVENT and its forms, or SCRIPT_EVENT_ACCESSOR


class MarkerError(Exception):
    pass


def read_markers(cursor, hand_registered=False, namespace_names=frozenset()):
    """The markers written on a declaration. Raises MarkerError for a marker it cannot read. A declaration
    of the runtime's core library (hand_registered) may name what C++ can spell: the core library registers
    by hand, and its SCRIPT_NAME tells the generator the name that registration gives, so that the
    overrides it writes for script classes register under the same name. A class may take the name of a
    C++ namespace beside it (namespace_names), which C++ cannot give a class there."""
    markers = Markers()
    for child in cursor.get_children():
        if child.kind != CursorKind.ANNOTATE_ATTR or not child.spelling.startswith("script."):
            continue
        kind, _, text = child.spelling.partition(":")
        if kind == "script.attr":
            markers.attributes.append(parse_attribute(text))
        elif kind == "script.hidden":
            markers.hidden = True
        elif kind == "script.name":
            markers.name = parse_name(text, hand_registered, namespace_names)
        elif kind == "script.namespace":
            markers.namespace = parse_namespace(text)
        elif kind == "script.event":
            markers.event = True
        else:
            raise MarkerError(f"unknown marker '{kind}'")
    return markers


def _unquote(literal):
    return bytes(literal[1:-1], "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")


def parse_name(text, hand_registered=False, namespace_names=frozenset()):
    text = text.strip()
    if not _STRING.fullmatch(text):
        raise MarkerError(f"SCRIPT_NAME takes a string literal, not '{text}'")
    name = _unquote(text)
    if not name:
        raise MarkerError("SCRIPT_NAME takes a non-empty name")
    if _IDENTIFIER.fullmatch(name) and name not in CPP_KEYWORDS and not hand_registered and \
            name not in namespace_names:
        raise MarkerError(f"SCRIPT_NAME(\"{name}\") names what C++ can spell: name the C++ member '{name}' "
                          "(the marker is for C++ keywords, compiler-made names and classes named as a "
                          "namespace beside them)")
    return name


def parse_namespace(text):
    text = text.strip()
    if text != '""':
        raise MarkerError(f"SCRIPT_NAMESPACE takes \"\" (no namespace), not '{text}': a class's script "
                          "namespace is its C++ namespaces")
    return ""


def _split_arguments(text):
    """Splits at top-level commas, keeping string literals and parentheses whole."""
    parts, depth, current, i = [], 0, "", 0
    while i < len(text):
        ch = text[i]
        if ch == '"':
            match = _STRING.match(text, i)
            if not match:
                raise MarkerError(f"unterminated string in '{text}'")
            current += match.group(0)
            i = match.end()
            continue
        if ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
            if depth < 0:
                raise MarkerError(f"unbalanced parentheses in '{text}'")
        if ch == "," and depth == 0:
            parts.append(current.strip())
            current = ""
        else:
            current += ch
        i += 1
    if depth != 0:
        raise MarkerError(f"unbalanced parentheses in '{text}'")
    if current.strip() or parts:
        parts.append(current.strip())
    return parts


def parse_argument(text):
    if _STRING.fullmatch(text):
        return AttributeArgument("string", text)
    if _NUMBER.fullmatch(text):
        return AttributeArgument("number", text)
    if text in ("true", "false"):
        return AttributeArgument("bool", text)
    match = re.fullmatch(r"typeof\s*\(\s*(.*?)\s*\)", text)
    if match and _QUALIFIED.fullmatch(match.group(1)):
        return AttributeArgument("typeof", match.group(1))
    raise MarkerError(f"attribute argument '{text}' is not a literal (string, number, true, false) "
                      "or typeof(Type)")


def parse_attribute(text):
    text = text.strip()
    match = _QUALIFIED.match(text)
    if not match:
        raise MarkerError(f"SCRIPT_ATTR({text}) does not start with an attribute name")
    name, rest = match.group(0), text[match.end():].strip()
    if not rest:
        return AttributeMarker(name, [])
    if not (rest.startswith("(") and rest.endswith(")")):
        raise MarkerError(f"SCRIPT_ATTR({text}): expected Name or Name(arguments)")
    arguments = [parse_argument(part) for part in _split_arguments(rest[1:-1])]
    if any(not argument.text for argument in arguments):
        raise MarkerError(f"SCRIPT_ATTR({text}) has an empty argument")
    return AttributeMarker(name, arguments)
