"""The peers of the benchmarks' goals, read from bench/ (used by check_benchmarks.py): a peer is what a
goal compares its subject with, so its timed code must do the same work without the engine. A peer whose
timed code reaches the engine (a name declared in a header of the engine's folders: a class, a namespace,
a function, a macro, or a variable of bench/ whose type is one) measures the engine against itself, and is
refused unless the list of peers on the engine's path names it with its reason.

Where a goal's peer is:
- a goal on two registered benchmarks (`{"BM_Subject/1", "BM_Peer/1", 1.5}`): the peer benchmark's timed
  loop (`for (auto _ : state)`, less its paused spans), or its whole body when its loop is in a helper;
- a RatioGoal or PairGoal (`{name, bound, subject, peer, ...}`, in a Meets...Goals call, a vector of them
  or one built by name): the fourth field, every function of bench/ it names followed to its body, a
  lambda held by a local name too.
The raw libraries (Box2D, Bullet, GLES, LZ4, mimalloc, oneTBB), the platform stand-ins (StandIns/, and the
namespaces they declare where an engine header adds to them) and the standard library are no engine; nor
are the value types both sides hold their data in (the vectors, matrices, quaternions and colours of
Runtime/Math/ and of the script API's core, and the engine's dynamic_array), which a plain loop over the
same data shares. Work a peer hands to threads of its own is not followed.
"""
import os
import re

ENGINE_FOLDERS = ("Runtime", "Game", "ScriptAPI", "Modules", "Startup", "Libraries", "Packages",
                  "PlatformDependent", "Classes", "Generated", "Tools", "SampleGame")
# The headers of the value types and the array the data is held in: the data's vocabulary, not the
# engine's work.
VOCABULARY_FOLDERS = ("Runtime/Math/",)
VOCABULARY_HEADERS = {f"ScriptAPI/Core/{name}.h" for name in ("Vector2", "Vector3", "Vector3Int", "Vector4", "Quaternion",
                                                               "Color", "Mathf", "MathfInternal", "Rect", "Bounds",
                                                               "Matrix4x4")} | {"Runtime/Utilities/dynamic_array.h"}
STAND_INS = "StandIns"
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
# A class, union, enumeration or namespace defined (a declaration ahead, `struct b2Body;`, names another's).
TYPE_DECLARATION = re.compile(r"\b(?:class|struct|union|enum(?:\s+class|\s+struct)?|namespace)\s+"
                              r"(?:\[\[[^\]]*\]\]\s*)?(?:\w+\s+)?(\w+)\s*(?:final\s*)?(?::(?!:)|\{)")
# The language's own words and the standard library's namespace, which an engine header may also spell.
NOT_ENGINE = {"std", "const", "constexpr", "volatile", "static", "inline", "float", "double", "int", "char", "bool",
              "void", "long", "short", "unsigned", "signed", "auto", "size_t", "string", "nullptr", "true", "false",
              "this", "explicit", "virtual", "override", "final", "noexcept", "template", "typename", "operator"}
ALIAS = re.compile(r"\busing\s+(\w+)\s*=|\btypedef\b[^;{}]*?\b(\w+)\s*(?:\[[^\]]*\])?\s*;")
# What a timed loop holding script objects calls whichever side it is: the script runtime's safe point for
# its collector; and the platform's clock.
HARNESS = {"ScriptingReachSafePoint", "GetPlatformTicks"}
# What an alias (`using Name = ...`) stands for: its first scope or name.
ALIAS_TARGET = re.compile(r"\s*(?:typename\s+)?(?:::\s*)?(\w+)")
MACRO = re.compile(r"^[ \t]*#[ \t]*define[ \t]+(\w+)", re.M)
# A function's declaration: a return type's last token, then the name and its parameters.
FUNCTION_DECLARATION = re.compile(r"(?:[\w>]\s+[*&]*|[*&]\s*)(~?[A-Za-z_]\w*)\s*\(")
NOT_DECLARED_NAMES = {"return", "else", "case", "new", "delete", "throw", "co_return", "co_yield", "sizeof",
                      "decltype", "alignof", "if", "for", "while", "switch", "operator", "static_assert"}
GOAL_TYPES = r"(?:RatioGoal|PairGoal)"
GOAL_CALL = re.compile(r"\bMeets(?:Ratio|Pair)Goals\s*\(\s*\{")
GOAL_BUILT = re.compile(r"\b" + GOAL_TYPES + r"\s*(?:\w+\s*)?=?\s*\{")
GOAL_VECTOR = re.compile(r"std::vector\s*<\s*" + GOAL_TYPES + r"\s*>\s*(\w+)\s*(=\s*)?(\{)?")
BENCHMARK_PAIR = re.compile(r'\{\s*"([^"]+)"\s*,\s*"([^"]*)"')
LAMBDA = re.compile(r"\b(?:const\s+)?auto\s+(\w+)\s*=\s*\[[^\]]*\]\s*(?:\([^()]*(?:\([^()]*\)[^()]*)*\))?\s*"
                    r"(?:mutable\s*)?(?:->\s*[\w:<>]+\s*)?\{")
PAUSED = re.compile(r"\bstate\s*\.\s*PauseTiming\s*\(\s*\)\s*;.*?\bstate\s*\.\s*ResumeTiming\s*\(\s*\)", re.S)
# A name, the member access before it (`->`, `.`), the scopes that qualify it (`Outer::Inner::`) and, when
# it is called, its parenthesis.
IDENTIFIER = re.compile(r"(->|\.)?\s*((?:::\s*)?(?:\b[A-Za-z_]\w*\s*(?:<[^;{}()<>]*>\s*)?::\s*)*)"
                        r"\b([A-Za-z_]\w*)\b(\s*(?:<[^;{}()<>]*>\s*)?\()?")
# A class or struct with its body (not an enumeration's).
CLASS_BODY = re.compile(r"(?<!enum )(?<!enum  )\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?(?::(?!:)[^;{}()]*)?\{")
# What a member call is made on: `object.` or `object->` just before the member.
OBJECT = re.compile(r"(\w+)\s*(?:\[[^\]]*\]\s*)?(?:\.|->)\s*$")
NAMESPACE = re.compile(r"\bnamespace\s+(\w+)\s*\{")
# A variable of bench/ and its type: `Type name;`, `Type name = ...;`, `Type name{...};`, `Type name(...)`
# (members, globals, locals).
# Parameters and a range-for's variable too (`float grow)`, `for (const Item& item : items)`).
VARIABLE = re.compile(r"(?:^|[;{}(,])\s*(?:static\s+|inline\s+|const\s+|constexpr\s+|thread_local\s+)*"
                      r"((?:\w+::)*\w+(?:\s*<[^;{}()]*>)?(?:\s*[*&]+\s*|\s+))(\w+)\s*"
                      r"(?==[^=]|\{|;|\[|,|\)|\(|:(?!:))")


def stand_in_namespaces(root, cache):
    """The namespaces the platform stand-ins declare (StandIns/), read once: an engine header adding to one
    (`namespace ScriptRuntime { ... }`) makes it no engine's."""
    if STAND_INS not in cache:
        found = set()
        for folder, _, names in os.walk(os.path.join(root, STAND_INS)):
            for name in names:
                if name.endswith(".h"):
                    with open(os.path.join(folder, name), errors="replace") as f:
                        found |= set(NAMESPACE.findall(f.read()))
        cache[STAND_INS] = found
    return cache[STAND_INS]


def vocabulary(path):
    """Whether an engine header declares value types only (vectors, matrices, colours)."""
    return path.startswith(VOCABULARY_FOLDERS) or path in VOCABULARY_HEADERS


def header_names(root, path, cache):
    """((the types, the functions, the namespaces) the header declares, the headers of the engine's folders
    it includes), read once; a header of value types declares none."""
    if path not in cache:
        cache[path] = ((set(), set(), set()), [])
        if vocabulary(path):
            return cache[path]
        try:
            with open(os.path.join(root, path), errors="replace") as f:
                raw = f.read()
        except OSError:
            return cache[path]
        from check_benchmarks import definitions, strip
        text = strip(raw)
        outside_names = stand_in_namespaces(root, cache) | {"std"}
        namespaces = set(NAMESPACE.findall(text)) - outside_names
        types = set(TYPE_DECLARATION.findall(text)) - set(NAMESPACE.findall(text))
        # An alias of a stand-in's or the standard library's type (`using Ref = ScriptRuntime::Ref<T>;`) names
        # no engine type.
        for match in ALIAS.finditer(text):
            target = ALIAS_TARGET.match(text, match.end()) if match.group(1) else None
            if target is None or target.group(1) not in outside_names:
                types.add(match.group(1) or match.group(2))
        # The functions are read with the inline bodies blanked: a local variable made by a constructor call
        # (`std::vector<int> data(n)`) declares no function.
        outside = list(text)
        for _, _, start, end in definitions(text, spans=True):
            outside[start + 1:end - 1] = " " * max(0, end - start - 2)
        functions = {m for m in FUNCTION_DECLARATION.findall("".join(outside)) if m not in NOT_DECLARED_NAMES}
        functions |= set(MACRO.findall(raw))
        includes = [p for p in INCLUDE.findall(raw) if p.split("/")[0] in ENGINE_FOLDERS]
        cache[path] = ((types - NOT_ENGINE, functions - NOT_ENGINE, namespaces - NOT_ENGINE), includes)
    return cache[path]


def engine_names(root, raw, cache):
    """(types, functions, scopes): the names declared by the engine's headers a source includes, directly or
    through each other; types holds the classes, enumerations and aliases, functions the functions and
    macros, scopes the namespaces and types whose members a qualified name reaches."""
    types = set()
    functions = set()
    namespaces = set()
    seen = set()
    pending = [p for p in INCLUDE.findall(raw) if p.split("/")[0] in ENGINE_FOLDERS]
    while pending:
        path = pending.pop()
        if path in seen:
            continue
        seen.add(path)
        (declared_types, declared_functions, declared_namespaces), includes = header_names(root, path, cache)
        types |= declared_types
        functions |= declared_functions
        namespaces |= declared_namespaces
        pending += includes
    return types, functions, namespaces | types


def top_level_items(text, start):
    """The top-level comma-separated items of the brace group opening at `start`, as (offset, text)."""
    from check_benchmarks import matching_brace
    end = matching_brace(text, start) - 1
    items = []
    depth = 0
    begin = start + 1
    for index in range(start + 1, end):
        char = text[index]
        if char in "({[":
            depth += 1
        elif char in ")}]":
            depth -= 1
        elif char == "<" and depth == 0 and re.match(r"\w", text[index - 1:index] or " "):
            pass
        elif char == "," and depth == 0:
            items.append((begin, text[begin:index]))
            begin = index + 1
    if text[begin:end].strip():
        items.append((begin, text[begin:end]))
    return items


def goal_groups(text):
    """The offsets of the brace groups that are RatioGoals or PairGoals in `text` (comments and literals
    blanked)."""
    groups = []
    for match in GOAL_CALL.finditer(text):
        groups += [offset for offset, item in top_level_items(text, match.end() - 1)
                   if item.strip().startswith("{")]
    for match in GOAL_BUILT.finditer(text):
        if not text[:match.start()].rstrip().endswith("<"):
            groups.append(match.end() - 1)
    for match in GOAL_VECTOR.finditer(text):
        if match.group(3):
            groups += [offset for offset, item in top_level_items(text, match.end() - 1)
                       if item.strip().startswith("{")]
        name = re.escape(match.group(1))
        for pushed in re.finditer(r"\b" + name + r"\s*\.\s*(?:push_back|emplace_back)\s*\(\s*\{", text):
            groups.append(pushed.end() - 1)
    starts = []
    for offset in groups:
        offset += len(text[offset:]) - len(text[offset:].lstrip())
        if text[offset:offset + 1] == "{":
            starts.append(offset)
    return sorted(set(starts))


def peers(text, with_strings, registered):
    """[(line, what, timed code)] of the goals' peers in one program's source: `registered` is the names
    its BENCHMARK lines register, `with_strings` the source with only comments blanked."""
    found = []
    for match in BENCHMARK_PAIR.finditer(with_strings):
        subject, peer = (name.split("/")[0].split("::")[-1] for name in match.groups())
        if subject in registered and peer in registered:
            found.append((text.count("\n", 0, match.start()) + 1, peer, ("benchmark", peer)))
    for start in goal_groups(text):
        items = top_level_items(text, start)
        if len(items) >= 4:
            offset, expression = items[3]
            found.append((text.count("\n", 0, offset) + 1, " ".join(expression.split()), ("code", expression)))
    return found


def timed_part(body):
    """What of a function's body runs timed: its timed loops (less their paused spans) when it has any,
    else all of it."""
    from check_benchmarks import TIMED_LOOP, matching_brace
    loops = []
    for match in TIMED_LOOP.finditer(body):
        end = match.end()
        rest = body[end:]
        brace = len(rest) - len(rest.lstrip())
        if rest[brace:brace + 1] == "{":
            loops.append(body[end:matching_brace(body, end + brace)])
        else:
            semicolon = body.find(";", end)
            loops.append(body[end:len(body) if semicolon < 0 else semicolon + 1])
    part = " ".join(loops) if loops else body
    return PAUSED.sub(" ", part)


def callables(text):
    """[(name, parameters, body, owner)] of the functions defined in `text` and the lambdas held by a name
    (`auto time = [&](...) { ... };`); owner is the class or struct whose body holds it, or None."""
    from check_benchmarks import DEFINITION, NOT_FUNCTIONS, matching_brace
    classes = [(m.end() - 1, matching_brace(text, m.end() - 1), m.group(1)) for m in CLASS_BODY.finditer(text)]

    def owner(offset):
        holders = [(start, name) for start, end, name in classes if start < offset < end]
        return max(holders)[1] if holders else None

    # A constructor's last member initializer (`: size(size) {`) looks like a definition: it follows a
    # colon or a comma.
    found = [(m.group(1), m.group(2), text[m.end() - 1:matching_brace(text, m.end() - 1)], owner(m.start()))
             for m in DEFINITION.finditer(text) if m.group(1) not in NOT_FUNCTIONS
             and not re.search(r"(?<!:)[:,]\s*$", text[max(0, m.start() - 200):m.start()])]
    for m in LAMBDA.finditer(text):
        head = re.search(r"\]\s*\((.*)\)", text[m.start():m.end()], re.S)
        found.append((m.group(1), head.group(1) if head else "", text[m.end() - 1:matching_brace(text, m.end() - 1)],
                      owner(m.start())))
    return found


def variables(text):
    """{name: [type]} of the variables declared in `text`."""
    found = {}
    for match in VARIABLE.finditer(text):
        if match.group(1).strip() not in NOT_DECLARED_NAMES:
            found.setdefault(match.group(2), []).append(match.group(1))
    return found


def bench_includes(folder, raw, texts):
    """The bench/ headers a source includes, directly or through each other (`texts`: {file: raw text})."""
    found = set()
    pending = [p.split("/", 1)[1] for p in INCLUDE.findall(raw) if p.startswith("bench/")]
    while pending:
        name = pending.pop()
        if name in found or name not in texts:
            continue
        found.add(name)
        pending += [p.split("/", 1)[1] for p in INCLUDE.findall(texts[name]) if p.startswith("bench/")]
    return found


def engine_reached(start_code, visible, bench_names, engine, typed):
    """The engine's names the code reaches, following the functions of bench/ it names (`visible`:
    {name: [(parameters, body)]}) to their timed parts; `typed`: {variable: [type]} of bench/'s variables (one counts
    when every declaration of its name has an engine type: a name declared with a raw type too is read as
    that one). A qualified name (`Engine::Name`) counts when its first scope is the engine's."""
    types, functions, scopes = engine
    reached = set()
    variables_reached = set()
    seen = set()
    pending = [start_code]
    local = set()
    while pending:
        code = pending.pop()
        local |= set(variables(code))
        for match in IDENTIFIER.finditer(code):
            access, qualifiers, name, call = match.groups()
            if name in HARNESS or (access and not call):
                continue
            if name in visible:
                # A member called on an object of a class of bench/ is that class's own.
                definitions = visible[name]
                target = OBJECT.search(code[max(0, match.start(2) - 120):match.start(2)]) if access else None
                if target and target.group(1) in typed:
                    classes = {word for kind in typed[target.group(1)] for word in type_names(kind)}
                    own = [item for item in definitions if item[2] in classes]
                    definitions = own or definitions
                for parameters, body, owner in definitions:
                    if (name, owner) not in seen:
                        seen.add((name, owner))
                        local |= set(variables("(" + parameters + ")"))
                        pending.append(timed_part(body))
                continue
            if access or name in bench_names:
                continue
            scope = re.match(r"[:\s]*(\w+)", qualifiers)
            if scope and (scope.group(1) not in scopes or scope.group(1) in bench_names):
                continue
            if name in types or (call and name in functions):
                reached.add(name)
            elif call is None and name in typed and all(type_names(kind) & types for kind in typed[name]):
                variables_reached.add(name)
    return reached | (variables_reached - local)


def type_names(kind):
    """The names of a type's text that name a type or namespace of their own (not a member of another)."""
    return set(re.findall(r"(?<!::)(?<!\w)\w+", kind))


def load_allowed(path):
    """{(program, peer): reason} of the list of peers on the engine's path, and the problems of its lines."""
    allowed = {}
    problems = []
    if not os.path.exists(path):
        return allowed, problems
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            match = re.fullmatch(r"(\w+)\s+(\S(?:.*?\S)?)\s+--\s+(\S.*)", line)
            if match is None:
                problems.append(f"{os.path.basename(path)}:{number}: not 'Program peer -- reason'")
                continue
            allowed[(match.group(1), match.group(2))] = match.group(3)
    return allowed, problems
