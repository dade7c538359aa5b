"""The script modules' class tables (Tables/<Module>ScriptingClasses.txt), one per module below.

Writes (paths from the repository root), for each module, in the folder of the library that reads the
table (the core one's is the scripting layer's, Runtime/Scripting/Generated; the 2D physics one's the
2D physics module's, Modules/Physics2D/Generated; the audio one's the audio module's, Modules/Audio/Generated; the text
rendering one's the text rendering module's, Modules/TextRendering/Generated; the 3D physics one's the 3D
physics module's, Modules/Physics/Generated; the canvas one's the canvas module's, Modules/UI/Generated; the
immediate-mode GUI one's the GUI module's, Modules/IMGUI/Generated; the legacy input one's the input
layer's, Runtime/Input/Generated, as the legacy input module has no library of its own; the director one's the
director module's, Modules/Director/Generated; the analytics one's the analytics module's,
Modules/QuarnAnalytics/Generated; the asset-bundle one's the asset-bundle module's, Modules/AssetBundle/Generated;
the Java bridge one's the Java bridge module's, Modules/AndroidJNI/Generated;
the game service one's the game service module's, Modules/GameCenter/Generated; the animation one's the
animation module's, Modules/Animation/Generated; the XR one's the XR module's, Modules/XR/Generated):
  <folder>/<Module>ScriptingClasses.h    the table record (one slot per row, in table order), its accessor,
                              set-up and clean-up, and the invokers as static members of their types' proxies
  <folder>/<Module>ScriptingClasses.cpp  the set-up: one lookup per row in slot order (a plain call
                              sequence), the accessor, the clean-up and the invokers
  Generated/<Module>ScriptingClassRows.h  every row with its slot's offset, for the table's checks (tests
                              include it)
"""
import re
import textwrap

import call_lists


class TableSpec:
    """One module's table: its file, the name its generated types and functions take, how the comments
    name the module, and the folder of the table's sources (the rows for checks sit with the generated
    lists)."""

    def __init__(self, path, module, title, folder):
        self.path = path
        self.module = module
        self.title = title
        self.folder = folder


CORE = TableSpec("Tools/CallLists/Tables/CoreScriptingClasses.txt", "Core", "core module", "Runtime/Scripting/Generated")
PHYSICS2D = TableSpec("Tools/CallLists/Tables/Physics2DScriptingClasses.txt", "Physics2D", "2D physics module",
                      "Modules/Physics2D/Generated")
WEBREQUEST = TableSpec("Tools/CallLists/Tables/QuarnWebRequestScriptingClasses.txt", "QuarnWebRequest",
                       "web request module", "Modules/QuarnWebRequest/Generated")
AUDIO = TableSpec("Tools/CallLists/Tables/AudioScriptingClasses.txt", "Audio", "audio module", "Modules/Audio/Generated")
TEXTRENDERING = TableSpec("Tools/CallLists/Tables/TextRenderingScriptingClasses.txt", "TextRendering",
                          "text rendering module", "Modules/TextRendering/Generated")
PHYSICS = TableSpec("Tools/CallLists/Tables/PhysicsScriptingClasses.txt", "Physics", "3D physics module",
                    "Modules/Physics/Generated")
UI = TableSpec("Tools/CallLists/Tables/UIScriptingClasses.txt", "UI", "canvas module", "Modules/UI/Generated")
IMGUI = TableSpec("Tools/CallLists/Tables/IMGUIScriptingClasses.txt", "IMGUI", "immediate-mode GUI module",
                  "Modules/IMGUI/Generated")
INPUTLEGACY = TableSpec("Tools/CallLists/Tables/InputLegacyScriptingClasses.txt", "InputLegacy", "legacy input module",
                        "Runtime/Input/Generated")
DIRECTOR = TableSpec("Tools/CallLists/Tables/DirectorScriptingClasses.txt", "Director", "director module",
                     "Modules/Director/Generated")
ANALYTICS = TableSpec("Tools/CallLists/Tables/QuarnAnalyticsScriptingClasses.txt", "QuarnAnalytics", "analytics module",
                      "Modules/QuarnAnalytics/Generated")
ASSETBUNDLE = TableSpec("Tools/CallLists/Tables/AssetBundleScriptingClasses.txt", "AssetBundle", "asset-bundle module",
                        "Modules/AssetBundle/Generated")
ANDROIDJNI = TableSpec("Tools/CallLists/Tables/AndroidJNIScriptingClasses.txt", "AndroidJNI", "Java bridge module",
                       "Modules/AndroidJNI/Generated")
GAMECENTER = TableSpec("Tools/CallLists/Tables/GameCenterScriptingClasses.txt", "GameCenter", "game service module",
                       "Modules/GameCenter/Generated")
ANIMATION = TableSpec("Tools/CallLists/Tables/AnimationScriptingClasses.txt", "Animation", "animation module",
                      "Modules/Animation/Generated")
XR = TableSpec("Tools/CallLists/Tables/XRScriptingClasses.txt", "XR", "XR module", "Modules/XR/Generated")
TABLES = [CORE, PHYSICS2D, WEBREQUEST, AUDIO, TEXTRENDERING, PHYSICS, UI, IMGUI, INPUTLEGACY, DIRECTOR, ANALYTICS,
          ASSETBUNDLE, ANDROIDJNI, GAMECENTER, ANIMATION, XR]
# The core table, which most checks use.
TABLE = CORE.path

_IDENTIFIER = re.compile(r"^[A-Za-z_]\w*$")
_TYPE = re.compile(r"^[A-Za-z_][\w.]*\.[A-Za-z_][\w`/]*$")
_RESULTS = ("void", "bool", "int", "object")
# form -> (C++ parameter type, push statement with {name})
_FORMS = {
    "bool": ("bool", "invocation.AddBoolean({name});"),
    "int": ("int32_t", "invocation.AddInt({name});"),
    "long": ("int64_t", "invocation.AddInt64({name});"),
    "float": ("float", "invocation.AddFloat({name});"),
    "enum": ("int32_t", "invocation.AddEnum({name});"),
    "pointer": ("void*", "invocation.AddIntPtr(reinterpret_cast<intptr_t>({name}));"),
    "string": ("const char*", "invocation.AddString({name});"),
    "object": ("ScriptingObjectPtr", "invocation.AddObject({name});"),
    "array": ("ScriptingArrayPtr", "invocation.AddArray({name});"),
    "struct": ("void*", "invocation.AddStruct({name});"),
    "refbool": ("bool&", "invocation.AddBoolean({name});"),
}


class Slot:
    def __init__(self, run, row, name_space, class_path, method, optional, pending):
        self.run = run
        self.row = row
        self.name = row.target
        self.name_space = name_space
        self.class_path = class_path
        self.method = method  # None for a class row
        self.optional = optional
        self.pending = pending

    @property
    def is_method(self):
        return self.method is not None


class Invoker:
    def __init__(self, line, result, slot, parameters, instance, exception_slot, checked):
        self.line = line
        self.checked = checked  # a null slot goes to the invocation's check, which logs it
        self.result = result
        self.slot = slot
        self.parameters = parameters  # [(form, name)]
        self.instance = instance
        self.exception_slot = exception_slot


def split_type(table, run):
    """'QuarnEngine.Experimental.PlayerLoop.EarlyUpdate/XRUpdate' -> ('QuarnEngine.Experimental.PlayerLoop',
    'EarlyUpdate/XRUpdate'): the namespace ends at the last '.' before the class path."""
    if not _TYPE.match(run.name):
        raise call_lists.TableError(f"{table.path}:{run.line}: '{run.name}' is not NAMESPACE.CLASS")
    head = run.name.split("/", 1)[0]
    cut = head.rfind(".")
    return run.name[:cut], run.name[cut + 1:]


def sort_key(type_name):
    return type_name.lower()


def read(root, spec=CORE):
    path = spec.path
    table = call_lists.read_run_table(root, path, directives=("assembly", "invoker"))
    assemblies = table.directives.get("assembly", [])
    if len(assemblies) != 1:
        raise call_lists.TableError(f"{path}: needs exactly one 'assembly' line")
    slots = []
    names = {}
    previous = None
    for run in table.runs:
        if previous is not None and sort_key(run.name) <= sort_key(previous.name):
            raise call_lists.TableError(f"{path}:{run.line}: run '{run.name}' is out of slot order (full type "
                                        f"names ignoring case): it belongs before '{previous.name}'")
        previous = run
        name_space, class_path = split_type(table, run)
        for index, row in enumerate(run.rows):
            if row.pending:
                raise call_lists.TableError(f"{path}:{row.line}: a row names its slot before 'pending'")
            words = row.rest.split()
            if not words or words[0] not in ("required", "optional") or words[1:] not in ([], ["pending"]):
                raise call_lists.TableError(f"{path}:{row.line}: expected 'required' or 'optional', then "
                                            f"optionally 'pending', got '{row.rest}'")
            if row.key == "class" and index != 0:
                raise call_lists.TableError(f"{path}:{row.line}: the class row comes before the method rows")
            if not _IDENTIFIER.match(row.key) or not _IDENTIFIER.match(row.target):
                raise call_lists.TableError(f"{path}:{row.line}: '{row.key} {row.target}' is not METHOD SLOT")
            if row.target in names:
                raise call_lists.TableError(f"{path}:{row.line}: slot {row.target} is also row {names[row.target]}")
            names[row.target] = row.line
            method = None if row.key == "class" else row.key
            slots.append(Slot(run, row, name_space, class_path, method, words[0] == "optional", len(words) == 2))
    invokers = [read_invoker(table, line, text, slots) for line, text in table.directives.get("invoker", [])]
    return assemblies[0][1], slots, invokers


def read_invoker(table, line, text, slots):
    where = f"{table.path}:{line}"
    words = text.split()
    if len(words) < 3 or words[0] not in _RESULTS:
        raise call_lists.TableError(f"{where}: expected 'invoker RESULT TYPE METHOD PARAMETER...', got '{text}'")
    result, type_name, method = words[0], words[1], words[2]
    matches = [s for s in slots if s.run.name == type_name and s.method == method]
    if not matches:
        raise call_lists.TableError(f"{where}: no method row {method} in run {type_name}")
    rest = words[3:]
    instance = bool(rest) and rest[0] == "this"
    if instance:
        rest = rest[1:]
    checked = bool(rest) and rest[-1] == "checked"
    if checked:
        rest = rest[:-1]
    exception_slot = not (rest and rest[-1] == "noslot")
    if not exception_slot:
        rest = rest[:-1]
    parameters = []
    for word in rest:
        form, _, name = word.partition(":")
        if form not in _FORMS or not _IDENTIFIER.match(name):
            raise call_lists.TableError(f"{where}: '{word}' is not FORM:NAME (forms: {', '.join(_FORMS)})")
        parameters.append((form, name))
    if sum(1 for form, _ in parameters if form == "refbool") > 1:
        raise call_lists.TableError(f"{where}: at most one refbool parameter")
    if checked and (result != "void" or any(form == "refbool" for form, _ in parameters)):
        raise call_lists.TableError(f"{where}: a checked invoker returns void and takes no refbool parameter")
    return Invoker(line, result, matches[0], parameters, instance, exception_slot, checked)


def proxy_scope(slot):
    """The C++ namespace and name of a type's proxy: Scripting::QuarnEngine::Rendering and
    BatchRendererGroupProxy."""
    outer = slot.class_path.replace("`", "_").split("/")
    scope = "::".join(["Scripting"] + slot.name_space.split(".") + outer[:-1])
    return scope, outer[-1] + "Proxy"


def cpp_result(result):
    return {"void": "void", "bool": "bool", "int": "int32_t", "object": "ScriptingObjectPtr"}[result]


def invoker_parameters(invoker, with_default):
    parameters = ["ScriptingObjectPtr target"] if invoker.instance else []
    parameters += [f"{_FORMS[form][0]} {name}" for form, name in invoker.parameters]
    if invoker.exception_slot:
        parameters.append("ScriptingExceptionPtr* exception" + (" = nullptr" if with_default else ""))
    return ", ".join(parameters)


def comment(paragraph):
    """The paragraph as // lines of at most 100 columns."""
    return "".join(f"// {line}\n" for line in textwrap.wrap(paragraph, 97))


def header(spec, assembly, slots, invokers):
    MODULE = spec.module
    text = call_lists.banner(spec.path) + "#pragma once\n"
    text += comment(f"The {spec.title}'s script class table: the handles of the script classes and methods of "
                    f"\"{assembly}\" that the engine's native code uses, each looked up by name once per load of the "
                    f"script assemblies. Get{MODULE}ScriptingClasses builds it on first use and registers its set-up "
                    "and clean-up with the script class callbacks, so every later set-up rebuilds it with fresh "
                    "lookups and every tear-down frees it. A slot is null when its lookup found nothing: readers "
                    "accept null.")
    if invokers:
        text += "//\n" + comment("The invokers call one method slot each through a script invocation. Given an "
                                 "exception slot they leave the exception there without logging it; without one the "
                                 "invocation logs it. When the exception is thrown or the slot is null they give "
                                 "false, 0 or null (a null slot calls nothing).")
        if any(invoker.checked for invoker in invokers):
            text += comment("The checked invokers hand a null slot to the invocation instead, whose check logs the "
                            "missing method (\"Failed to call function because it was null\") and calls nothing.")
    text += "//\n" + comment("Main thread (the table is also read from threads attached to the script runtime once "
                             "built).")
    text += f"""#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

struct {MODULE}ScriptingClasses
{{
"""
    namespace = None
    for slot in slots:
        if slot.name_space != namespace:
            if namespace is not None:
                text += "\n"
            text += f"    // {slot.name_space}\n"
            namespace = slot.name_space
        kind = "ScriptingMethodPtr" if slot.is_method else "ScriptingClassPtr"
        text += f"    {kind} {slot.name};\n"
    text += f"""}};

{MODULE}ScriptingClasses* Get{MODULE}ScriptingClasses();
// Allocates and publishes a new table (freeing one left from an earlier set-up), then looks every row up.
void Init{MODULE}ScriptingClasses();
void Cleanup{MODULE}ScriptingClasses();
"""
    declarations = []
    by_proxy = {}
    for invoker in invokers:
        by_proxy.setdefault(proxy_scope(invoker.slot), []).append(invoker)
    for (scope, name), members in sorted(by_proxy.items(), key=lambda item: item[0][0]):
        body = f"struct {name}\n{{\n"
        for invoker in members:
            body += (f"    static {cpp_result(invoker.result)} {invoker.slot.method}("
                     f"{invoker_parameters(invoker, True)});\n")
        body += "};\n"
        declarations.append((scope, body))
    text += call_lists.in_namespaces(declarations)
    return text


def lookup_call(slot):
    required = not slot.optional and not slot.pending
    flavour = "Required" if required else "Optional"
    args = f'kAssembly, "{slot.name_space}", "{slot.class_path}"'
    if slot.is_method:
        call = f'Get{flavour}ScriptingMethod({args}, "{slot.method}")'
    else:
        call = f"Get{flavour}ScriptingClass({args})"
    comment = ""
    if slot.pending:
        comment = " // pending" + ("" if slot.optional else ": required once it exists")
    return f"    table->{slot.name} = {call};{comment}\n"


def invoker_source(spec, invoker):
    MODULE = spec.module
    scope, proxy = proxy_scope(invoker.slot)
    result = invoker.result
    refbool = next((i for i, (form, _) in enumerate(invoker.parameters) if form == "refbool"), None)
    neutral = {"void": "return;", "bool": "return false;", "int": "return 0;", "object": "return nullptr;"}[result]
    text = (f"{cpp_result(result)} {scope}::{proxy}::{invoker.slot.method}({invoker_parameters(invoker, False)})\n"
            "{\n"
            f"    ScriptingMethodPtr method = Get{MODULE}ScriptingClasses()->{invoker.slot.name};\n")
    if invoker.checked:
        return text + checked_invocation(invoker) + "}\n"
    text += "    if (method == nullptr)\n    {\n"
    if invoker.exception_slot:
        text += "        if (exception != nullptr)\n            *exception = nullptr;\n"
    text += f"        {neutral}\n    }}\n"
    if invoker.instance:
        text += "    ScriptingInvocation invocation(target, method);\n"
    else:
        text += "    ScriptingInvocation invocation(method);\n"
    for form, name in invoker.parameters:
        text += "    " + _FORMS[form][1].format(name=name) + "\n"
    if invoker.exception_slot:
        text += ("    ScriptingExceptionPtr local = nullptr;\n"
                 "    ScriptingExceptionPtr* slot = ScriptingInvocationExceptionSlot(invocation, exception, &local);\n")
    else:
        text += "    ScriptingExceptionPtr local = nullptr;\n    ScriptingExceptionPtr* slot = &local;\n"
    if refbool is not None:
        text += "    invocation.InvokeObject(slot);\n"
        name = invoker.parameters[refbool][1]
        text += (f"    // Read back whether or not the method threw: it may have set the flag first.\n"
                 f"    {name} = invocation.GetBooleanValue({refbool});\n")
        text += f"    return {name};\n" if result == "bool" else ""
    elif result == "void":
        text += "    invocation.InvokeObject(slot);\n"
    elif result == "bool":
        text += "    return invocation.InvokeBoolean(slot);\n"
    elif result == "int":
        text += "    return invocation.InvokeInt(slot);\n"
    else:
        text += "    return invocation.InvokeObject(slot);\n"
    return text + "}\n"


def checked_invocation(invoker):
    """The body of a checked invoker: the slot goes to the invocation unchecked, and the invocation's
    check logs a null method and calls nothing."""
    text = ("    ScriptingInvocation invocation(target, method);\n" if invoker.instance
            else "    ScriptingInvocation invocation(method);\n")
    for form, name in invoker.parameters:
        text += "    " + _FORMS[form][1].format(name=name) + "\n"
    text += "    ScriptingExceptionPtr local = nullptr;\n"
    if invoker.exception_slot:
        text += ("    if (exception != nullptr)\n        *exception = nullptr;\n"
                 "    invocation.InvokeIfValid(ScriptingInvocationExceptionSlot(invocation, exception, &local));\n")
    else:
        text += "    invocation.InvokeIfValid(&local);\n"
    return text


def source(spec, assembly, slots, invokers):
    MODULE = spec.module
    text = call_lists.banner(spec.path) + f'#include "{spec.folder}/{MODULE}ScriptingClasses.h"\n\n'
    text += '#include "Runtime/Allocator/AllocationFunctions.h"\n'
    text += '#include "Runtime/Scripting/CommonScriptingClasses.h"\n'
    text += '#include "Runtime/Scripting/ScriptingInvocation.h"\n\n#include <cstring>\n'
    text += f"""
namespace {MODULE}ScriptingClassesCpp
{{
{MODULE}ScriptingClasses* s_Table = nullptr;
constexpr const char* kAssembly = "{assembly}";
}} // namespace {MODULE}ScriptingClassesCpp

{MODULE}ScriptingClasses* Get{MODULE}ScriptingClasses()
{{
    using namespace {MODULE}ScriptingClassesCpp;
    if (s_Table != nullptr)
        return s_Table;
    Init{MODULE}ScriptingClasses();
    RegisterScriptingClassesCallbacks(&Init{MODULE}ScriptingClasses, &Cleanup{MODULE}ScriptingClasses);
    return s_Table;
}}

void Init{MODULE}ScriptingClasses()
{{
    using namespace {MODULE}ScriptingClassesCpp;
    Cleanup{MODULE}ScriptingClasses(); // a set-up without a tear-down before it must not leak the old table
    {MODULE}ScriptingClasses* table = static_cast<{MODULE}ScriptingClasses*>(
        AllocateWithLabel(sizeof({MODULE}ScriptingClasses), kMemScriptManager, 8, __FILE__, __LINE__));
    std::memset(static_cast<void*>(table), 0, sizeof({MODULE}ScriptingClasses));
    // Published before the lookups, so a lookup that logs (and so asks for a stack trace) finds a table.
    s_Table = table;
"""
    text += "".join(lookup_call(slot) for slot in slots)
    text += f"""}}

void Cleanup{MODULE}ScriptingClasses()
{{
    FreeWithLabel({MODULE}ScriptingClassesCpp::s_Table, kMemScriptManager);
    {MODULE}ScriptingClassesCpp::s_Table = nullptr;
}}
"""
    text += "".join("\n" + invoker_source(spec, invoker) for invoker in invokers)
    return text


def rows_header(spec, assembly, slots):
    MODULE = spec.module
    text = call_lists.banner(spec.path) + f"""#pragma once
// Every row of the {spec.title}'s script class table with its slot, for the table's checks: which
// rows miss with the script modules a build links, which log. Tests include it; the engine reads
// only the table.
#include "{spec.folder}/{MODULE}ScriptingClasses.h"

#include <cstddef>

struct {MODULE}ScriptingClassRow
{{
    size_t offset; // of the slot in {MODULE}ScriptingClasses
    const char* slotName;
    const char* nameSpace;
    const char* classPath; // nested classes as Outer/Inner
    const char* methodName; // null for a class row
    bool optional;
    bool pending;
}};

inline constexpr const char* k{MODULE}ScriptingClassesAssembly = "{assembly}";

inline constexpr {MODULE}ScriptingClassRow k{MODULE}ScriptingClassRows[] = {{
"""
    for slot in slots:
        method = f'"{slot.method}"' if slot.is_method else "nullptr"
        text += (f'    {{offsetof({MODULE}ScriptingClasses, {slot.name}), "{slot.name}", "{slot.name_space}", '
                 f'"{slot.class_path}", {method}, {str(slot.optional).lower()}, {str(slot.pending).lower()}}},\n')
    return text + "};\n"


def outputs(root):
    """{path from the repository root: text}"""
    files = {}
    for spec in TABLES:
        assembly, slots, invokers = read(root, spec)
        files[f"{spec.folder}/{spec.module}ScriptingClasses.h"] = header(spec, assembly, slots, invokers)
        files[f"{spec.folder}/{spec.module}ScriptingClasses.cpp"] = source(spec, assembly, slots, invokers)
        files[f"Generated/{spec.module}ScriptingClassRows.h"] = rows_header(spec, assembly, slots)
    return files
