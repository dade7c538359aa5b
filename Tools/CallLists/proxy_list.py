"""The type proxies of the script modules (Tables/<Unit>.txt, one table per generated unit below).

Writes, below Runtime/Scripting/Generated/ (the scripting layer's), for each unit:
  <Unit>.h    Register<Unit>, the records' accessors, the fields of the proxies that have some
  <Unit>.cpp  the unit's records in table order in one static array, and the registration function
              that links their init/clean-up nodes
and once, for all units:
  ScriptingProxyNodes.h/.cpp  the init/clean-up nodes of every proxy in one static array, in the
              units' order below and each unit's table order: the registry orders equal-order nodes by
              address, so the proxies register in that order whichever unit links its nodes first
"""
import re
import textwrap

import call_lists

FOLDER = "Runtime/Scripting/Generated"
NODES = "ScriptingProxyNodes"


class UnitSpec:
    """One generated unit: its name (the table's file name and the C++ names) and the modules whose
    proxies it prepares, for its comments."""

    def __init__(self, name, modules):
        self.name = name
        self.modules = modules

    @property
    def table(self):
        return f"Tools/CallLists/Tables/{self.name}.txt"


# In registration order: the four batches of feature modules first, ahead of the core unit.
UNITS = [
    UnitSpec("FeatureScriptingProxies1", "the terrain and UI elements modules"),
    UnitSpec("FeatureScriptingProxies2",
             "the accessibility, audio, director, TextCore, tilemap, canvas and VR modules"),
    UnitSpec("FeatureScriptingProxies3", "the immediate-mode GUI, particle, 3D physics and text rendering modules"),
    UnitSpec("FeatureScriptingProxies4", "the Java bridge, grid, web request and visual effect modules"),
    UnitSpec("CoreScriptingProxies", "the core, game service and 2D physics modules"),
    UnitSpec("AIAssetBundleClothInputScriptingProxies",
             "the navigation, asset-bundle, cloth and input system modules"),
    UnitSpec("ARInputLegacyAnalyticsVideoScriptingProxies", "the AR, legacy input, analytics and video modules"),
    UnitSpec("AnimationXRScriptingProxies", "the animation and XR modules"),
]
# The core unit's table, which most checks use.
TABLE = UNITS[4].table

_TYPE = re.compile(r"^[A-Za-z_][\w.]*\.[A-Za-z_][\w`/]*$")
_FIELD = re.compile(r"^field:([A-Za-z_]\w*)=([A-Za-z_]\w*)$")


class Proxy:
    def __init__(self, assembly, row):
        self.assembly = assembly
        self.row = row
        head = row.key.split("/", 1)[0]
        cut = head.rfind(".")
        self.name_space = row.key[:cut]
        self.path = row.key[cut + 1:].split("/")
        self.element_size = int(row.target)
        self.fields = []  # [(name, script field)]
        self.read = False  # native code reads the record by name

    @property
    def named(self):
        return bool(self.fields) or self.read

    @property
    def nested(self):
        return len(self.path) > 1

    @property
    def registered_name(self):
        parts = self.name_space.split(".") + [name.replace("`", "_") for name in self.path]
        return "::Scripting::" + "::".join(parts) + "Proxy"

    @property
    def cpp_scope(self):
        return "::".join(["Scripting"] + self.name_space.split(".") + [p.replace("`", "_") for p in self.path[:-1]])

    @property
    def cpp_name(self):
        return self.path[-1].replace("`", "_") + "Proxy"


def read(root, unit, names):
    """The unit's proxies; names: registered name -> where, over every unit read so far."""
    table = call_lists.read_run_table(root, unit.table)
    proxies = []
    for run, row in table.rows():
        where = f"{unit.table}:{row.line}"
        if row.pending or not row.target.isdigit():
            raise call_lists.TableError(f"{where}: expected 'TYPE SIZE', got '{row.key} {row.target or 'pending'}'")
        if not _TYPE.match(row.key):
            raise call_lists.TableError(f"{where}: '{row.key}' is not NAMESPACE.CLASS")
        proxy = Proxy(run.name, row)
        for word in row.rest.split():
            if word == "read":
                proxy.read = True
                continue
            match = _FIELD.match(word)
            if not match:
                raise call_lists.TableError(f"{where}: '{word}' is not field:NAME=FIELD or read")
            proxy.fields.append(match.groups())
        if proxy.registered_name in names:
            raise call_lists.TableError(f"{where}: {proxy.registered_name} is also {names[proxy.registered_name]}")
        names[proxy.registered_name] = where
        proxies.append(proxy)
    return proxies


def header(unit, proxies):
    name = unit.name
    about = (f"The type proxies of {unit.modules}, {len(proxies)} of them: each looks its script class up at every "
             "load of the script assemblies and pins a zero-length array of it until the next unload (see "
             "ScriptingTypeProxy); a proxy whose assembly or class the script code lacks stays empty and silent. "
             f"Register{name} links one init/clean-up node per proxy (its run of ScriptingProxyNodes, in table "
             "order) whose init function adds the proxy to the managed proxy registry. Main thread.")
    text = call_lists.banner(unit.table) + "#pragma once\n"
    text += "".join(f"// {line}\n" for line in textwrap.wrap(about, 100))
    text += f"""#include "Runtime/Scripting/ScriptingTypeProxy.h"

#include <cstddef>

// Called from RegisterRuntimeStatics; a second call does nothing more. The nodes are unlinked at exit.
void Register{name}();

// The records in registration order, for checks.
ScriptingTypeProxy* Get{name}();
size_t Get{name}Count();
"""
    declarations = []
    for proxy in proxies:
        if proxy.named:
            members = ""
            if proxy.fields:
                # The record walks the fields as one array; each name refers to its element.
                members += f"    static ScriptingProxyField s_Fields[{len(proxy.fields)}];\n"
                members += "".join(f"    static ScriptingProxyField& {field};\n" for field, _ in proxy.fields)
            if proxy.read:
                members += "    static ScriptingTypeProxy& Record; // its class is null while unresolved\n"
            what = "fields and record" if proxy.fields and proxy.read else "record" if proxy.read else "fields"
            declarations.append((proxy.cpp_scope, f"// The {what} of {proxy.registered_name} that native code reads.\n"
                                 f"struct {proxy.cpp_name}\n{{\n{members}}};\n"))
    text += call_lists.in_namespaces(declarations)
    return text


def source(unit, proxies, first_node):
    name = unit.name
    text = call_lists.banner(unit.table) + f'#include "{FOLDER}/{name}.h"\n\n'
    text += f'#include "{FOLDER}/{NODES}.h"\n'
    text += '#include "Runtime/Scripting/ManagedProxyRegistry.h"\n'
    text += '#include "Runtime/Utilities/InitCleanupRegistry.h"\n\n#include <cstdlib>\n#include <utility>\n\n'
    for proxy in proxies:
        if not proxy.fields:
            continue
        scope = f"{proxy.cpp_scope}::{proxy.cpp_name}"
        initialisers = "".join(f'    {{-1, "{field}", nullptr, "{script_name}"}},\n' for field, script_name in proxy.fields)
        text += f"ScriptingProxyField {scope}::s_Fields[{len(proxy.fields)}] = {{\n{initialisers}}};\n"
        for index, (field, _) in enumerate(proxy.fields):
            text += f"ScriptingProxyField& {scope}::{field} = {scope}::s_Fields[{index}];\n"
    text += f"\nnamespace {name}Cpp\n{{\n"
    records = []
    for proxy in proxies:
        name_space = "" if proxy.nested else proxy.name_space
        if proxy.fields:
            fields = f"{proxy.cpp_scope}::{proxy.cpp_name}::s_Fields, {len(proxy.fields)}"
        else:
            fields = "nullptr, 0"
        records.append(f'    {{nullptr, {{}}, "{proxy.registered_name}", "{proxy.assembly}", "{name_space}", '
                       f'"{proxy.path[-1]}", {proxy.element_size}, {fields}}},\n')
    text += "ScriptingTypeProxy s_Proxies[] = {\n" + "".join(records) + "};\n"
    text += f"""constexpr size_t kProxyCount = sizeof(s_Proxies) / sizeof(s_Proxies[0]);
// This unit's run of the shared node array.
constexpr size_t kFirstNode = {first_node};
static_assert(kFirstNode + kProxyCount <= kScriptingProxyNodeCount);

InitCleanupNode& NodeOf(size_t index)
{{
    return GetScriptingProxyNodes()[kFirstNode + index];
}}
"""
    text += """
template <size_t I> void Resolve()
{
    ResolveScriptingTypeProxy(s_Proxies[I]);
}

template <size_t I> void Release()
{
    ReleaseScriptingTypeProxy(s_Proxies[I]);
}

// The node's init function: the registry is fetched now, after its own node (order -1) created it.
template <size_t I> void Register(void*)
{
    RegisterManagedProxy(GetManagedProxyRegistry(), s_Proxies[I].registeredName, &Resolve<I>, &Release<I>);
}

template <size_t... I> void LinkNodes(std::index_sequence<I...>)
{
    (InitCleanupRegistry::Add(NodeOf(I), &Register<I>, nullptr, InitCleanupRegistry::kDefaultOrder, nullptr), ...);
}

// Newest first, as exit-time destructors run; the proxies' classes and handles are left as they are.
void UnlinkNodes()
{
    for (size_t i = kProxyCount; i-- > 0;)
        InitCleanupRegistry::Remove(NodeOf(i));
}
"""
    text += f"}} // namespace {name}Cpp\n"
    for index, proxy in enumerate(proxies):
        if proxy.read:
            text += (f"\nScriptingTypeProxy& {proxy.cpp_scope}::{proxy.cpp_name}::Record = "
                     f"{name}Cpp::s_Proxies[{index}];\n")
    text += f"""
void Register{name}()
{{
    using namespace {name}Cpp;
    if (InitCleanupRegistry::GetGlobal().Contains(NodeOf(0)))
        return;
    LinkNodes(std::make_index_sequence<kProxyCount>());
    std::atexit(&UnlinkNodes);
}}

ScriptingTypeProxy* Get{name}()
{{
    return {name}Cpp::s_Proxies;
}}

size_t Get{name}Count()
{{
    return {name}Cpp::kProxyCount;
}}
"""
    return text


def nodes_header(count):
    return f"""// Generated by Tools/CallLists/generate.py from the type proxies' tables in Tools/CallLists/Tables; do not edit: change the tables and run the tool.
#pragma once
// The init/clean-up nodes of every generated type proxy, {count} of them, in one static array: the
// registry orders equal-order nodes by address, so the proxies register in the array's order (the
// units' registration order, each unit's run in its table order) whichever unit links its nodes first.
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <cstddef>

constexpr size_t kScriptingProxyNodeCount = {count};

InitCleanupNode* GetScriptingProxyNodes();
"""


def nodes_source(count):
    return nodes_header(count).split("\n", 1)[0] + f"""
#include "{FOLDER}/{NODES}.h"

namespace {NODES}Cpp
{{
InitCleanupNode s_Nodes[kScriptingProxyNodeCount];
}} // namespace {NODES}Cpp

InitCleanupNode* GetScriptingProxyNodes()
{{
    return {NODES}Cpp::s_Nodes;
}}
"""


def outputs(root):
    """{path from the repository root: text}"""
    files = {}
    names = {}
    first_node = 0
    for unit in UNITS:
        proxies = read(root, unit, names)
        if not proxies:
            raise call_lists.TableError(f"{unit.table}: no proxy")
        files[f"{FOLDER}/{unit.name}.h"] = header(unit, proxies)
        files[f"{FOLDER}/{unit.name}.cpp"] = source(unit, proxies, first_node)
        first_node += len(proxies)
    files[f"{FOLDER}/{NODES}.h"] = nodes_header(first_node)
    files[f"{FOLDER}/{NODES}.cpp"] = nodes_source(first_node)
    return files
