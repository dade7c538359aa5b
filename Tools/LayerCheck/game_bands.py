"""Bands of areas, for check_layers.py: a library's areas grouped by the nouns they serve, lowest first.

A library's area order may name bands: in its `quarn_area(... AREAS ...)` line a word ending in ":"
starts a band of the areas after it (the build writes them as a "bands" line). An area of a banded
library includes files of its own band and of lower bands only; inside a band its areas include each
other freely (the folder cycle check still refuses a circle), and the files at the library's top sit
above every band. A class or struct is defined under one name once in a banded library, whatever its
namespace: a reader who finds a name finds one thing.

UPWARD lists the includes from a lower band into a higher one that stay for now, each with its
reason; an entry that no longer matches an include fails, so the list only shrinks.

A header of a banded library declares one public class (`class` at namespace scope), with the value
types (structs), enums and helpers only it uses. SHARED_HEADERS lists the headers that hold more, each
with the number of classes it holds and the reason: a listed header that holds more classes than its
entry fails, and so does one that holds fewer (lower its number) or one at most (remove its entry), so
the list only shrinks.
"""
import os
import re

# {(file, included file): reason} of the includes into a higher band that stay.
UPWARD = {}

# {header: (classes it declares, reason)} of the game's headers that declare more than one public class.
# A bag names separate concepts kept in one file: each class goes to a header named for it (a folder that
# would pass the file limit gives a group of them a sub-folder by noun).
BAG = "a bag of separate concepts: each class goes to a header named for it"
# A family its Part defines together, as one unit, shares a header.
JOINT_KINDS = "the joint kinds of the game's physics layer, defined together as one family over one joint base"
SHARED_HEADERS = {
    "Game/PhysicsComponents/FarseerJointKinds.h": (6, JOINT_KINDS),
}

# A class at namespace scope, after the attribute markers it may carry (`class SCRIPT_ATTR(Serializable) Name`).
PUBLIC_CLASS = re.compile(r'^class\s+(?:[A-Z_]+\((?:[^()]|\([^()]*\))*\)\s+)*(\w+)(?:\s+final)?\s*(?::(?!:)|\{|$)')
CLASS_DEFINITION = re.compile(r'^(?:class|struct)\s+(\w+)(?:\s+final)?\s*(?::(?!:)|\{|$)')


def parse_bands(words):
    """[(band, [areas])] of a "bands" line's words: a word ending in ":" starts a band."""
    bands = []
    for word in words:
        if word.endswith(":"):
            bands.append((word[:-1], []))
        elif bands:
            bands[-1][1].append(word)
    return bands


def band_of(bands):
    """{area: (index, band name)}"""
    return {area: (index, name) for index, (name, members) in enumerate(bands) for area in members}


def upward_fault(name, number, included, area, target, placed, upward, used):
    """The fault of an include of area `target` from `area` (placed: band_of), or None where it is
    allowed."""
    top = (len(placed) and max(index for index, _ in placed.values()) + 1, "top")
    source, destination = placed.get(area, top), placed.get(target, top)
    if destination[0] <= source[0]:
        return None
    if (name, included) in upward:
        used.add((name, included))
        return None
    return (f"{name}:{number}: area {area} (band {source[1]}) includes {included} of area {target}, in the "
            f"higher band {destination[1]}; a lower band that must reach up declares an interface or an "
            "event that the higher band implements")


def stale_upward(upward, used, prefix):
    return [f"Tools/LayerCheck/game_bands.py: the upward include {name} -> {included} is listed but not "
            "made: remove its entry" for name, included in sorted(upward) if name.startswith(prefix)
            and (name, included) not in used]


def duplicate_class_faults(names, root, generated):
    """Faults for a class or struct name defined in two headers of the library."""
    defined = {}
    for name in sorted(names):
        if not name.endswith(".h") or "/Tests/" in name or generated(name):
            continue
        path = os.path.join(root, name)
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = CLASS_DEFINITION.match(line)
                if match:
                    defined.setdefault(match.group(1), []).append(f"{name}:{number}")
    return [f"class {cls} is defined twice or more ({', '.join(places)}): one class, one name; rename or merge "
            "them" for cls, places in sorted(defined.items()) if len(places) > 1]


def headers_of(names, root, generated):
    """(name, lines) of the library's own headers, tests and generated files aside."""
    for name in sorted(names):
        if not name.endswith(".h") or "/Tests/" in name or generated(name):
            continue
        path = os.path.join(root, name)
        if os.path.exists(path):
            with open(path, encoding="utf-8", errors="replace") as f:
                yield name, f.read().split("\n")


def shared_header_faults(names, root, generated, shared=None):
    """Faults for a header that declares more than one public class and is not listed as such, and for a
    listed one that holds more or fewer classes than its entry."""
    shared = SHARED_HEADERS if shared is None else shared
    faults, seen = [], set()
    for name, lines in headers_of(names, root, generated):
        classes = [match.group(1) for match in map(PUBLIC_CLASS.match, lines) if match]
        listed = shared.get(name)
        seen.add(name)
        if listed is None:
            if len(classes) > 1:
                faults.append(f"{name} declares {len(classes)} public classes ({', '.join(classes)}): a header "
                              "declares one public class; give each its own header named for it")
        elif len(classes) > listed[0]:
            faults.append(f"{name} declares {len(classes)} public classes, more than the {listed[0]} its entry in "
                          "Tools/LayerCheck/game_bands.py allows: give the new class a header of its own")
        elif len(classes) <= 1:
            faults.append(f"Tools/LayerCheck/game_bands.py: {name} declares one public class at most: remove its "
                          "entry from SHARED_HEADERS")
        elif len(classes) < listed[0]:
            faults.append(f"Tools/LayerCheck/game_bands.py: {name} declares {len(classes)} public classes: lower "
                          f"its entry in SHARED_HEADERS from {listed[0]}")
    prefixes = {name.split("/", 1)[0] + "/" for name in names}
    faults += [f"Tools/LayerCheck/game_bands.py: {name} is listed in SHARED_HEADERS but is no header of the "
               "library: remove its entry" for name in sorted(shared) if name not in seen
               and any(name.startswith(prefix) for prefix in prefixes)]
    return faults
