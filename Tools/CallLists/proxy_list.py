"""The type proxies of the script modules (Tables/CoreScriptingProxies.txt).

Writes, below Runtime/Scripting/Generated/ (the scripting layer's):
  CoreScriptingProxies.h    RegisterCoreScriptingProxies, the records' accessors, the Object proxy's field
  CoreScriptingProxies.cpp  the records in table order in one static array, their init/clean-up nodes in
                            another, and the registration function that links the nodes
"""
import re

import call_lists

TABLE = "Tools/CallLists/Tables/CoreScriptingProxies.txt"
UNIT = "CoreScriptingProxies"
FOLDER = "Runtime/Scripting/Generated"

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


def read(root):
    table = call_lists.read_run_table(root, TABLE)
    proxies = []
    names = {}
    for run, row in table.rows():
        where = f"{TABLE}:{row.line}"
        if row.pending or not row.target.isdigit():
            raise call_lists.TableError(f"{where}: expected 'TYPE SIZE', got '{row.key} {row.target or 'pending'}'")
        if not _TYPE.match(row.key):
            raise call_lists.TableError(f"{where}: '{row.key}' is not NAMESPACE.CLASS")
        proxy = Proxy(run.name, row)
        for word in row.rest.split():
            match = _FIELD.match(word)
            if not match:
                raise call_lists.TableError(f"{where}: '{word}' is not field:NAME=FIELD")
            proxy.fields.append(match.groups())
        if proxy.registered_name in names:
            raise call_lists.TableError(f"{where}: {proxy.registered_name} is also line {names[proxy.registered_name]}")
        names[proxy.registered_name] = row.line
        proxies.append(proxy)
    return proxies


def header(proxies):
    text = call_lists.banner(TABLE) + f"""#pragma once
// The type proxies of the script modules, {len(proxies)} of them: each looks its script class up at
// every load of the script assemblies and pins a zero-length array of it until the next unload (see
// ScriptingTypeProxy). RegisterCoreScriptingProxies links one init/clean-up node per proxy whose
// init function adds the proxy to the managed proxy registry; the nodes sit in one static array in
// table order, so the registry lists the proxies in that order. Main thread.
#include "Runtime/Scripting/ScriptingTypeProxy.h"

#include <cstddef>

// Called from RegisterRuntimeStatics; a second call does nothing more. The nodes are unlinked at exit.
void Register{UNIT}();

// The records in registration order, for checks.
ScriptingTypeProxy* Get{UNIT}();
size_t Get{UNIT}Count();
"""
    declarations = []
    for proxy in proxies:
        if proxy.fields:
            # The record walks the fields as one array; each name refers to its element.
            members = f"    static ScriptingProxyField s_Fields[{len(proxy.fields)}];\n"
            members += "".join(f"    static ScriptingProxyField& {name};\n" for name, _ in proxy.fields)
            declarations.append((proxy.cpp_scope, f"// The fields of {proxy.registered_name} that native code reads.\n"
                                 f"struct {proxy.cpp_name}\n{{\n{members}}};\n"))
    text += call_lists.in_namespaces(declarations)
    return text


def source(proxies):
    text = call_lists.banner(TABLE) + f'#include "{FOLDER}/{UNIT}.h"\n\n'
    text += '#include "Runtime/Scripting/ManagedProxyRegistry.h"\n'
    text += '#include "Runtime/Utilities/InitCleanupRegistry.h"\n\n#include <cstdlib>\n#include <utility>\n\n'
    for proxy in proxies:
        if not proxy.fields:
            continue
        scope = f"{proxy.cpp_scope}::{proxy.cpp_name}"
        initialisers = "".join(f'    {{-1, "{name}", nullptr, "{script_name}"}},\n' for name, script_name in proxy.fields)
        text += f"ScriptingProxyField {scope}::s_Fields[{len(proxy.fields)}] = {{\n{initialisers}}};\n"
        for index, (name, _) in enumerate(proxy.fields):
            text += f"ScriptingProxyField& {scope}::{name} = {scope}::s_Fields[{index}];\n"
    text += f"\nnamespace {UNIT}Cpp\n{{\n"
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
    text += """constexpr size_t kProxyCount = sizeof(s_Proxies) / sizeof(s_Proxies[0]);
// One array: the init/clean-up registry orders equal-order nodes by address, so this keeps the table order.
InitCleanupNode s_Nodes[kProxyCount];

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
    (InitCleanupRegistry::Add(s_Nodes[I], &Register<I>, nullptr, InitCleanupRegistry::kDefaultOrder, nullptr), ...);
}

// Newest first, as exit-time destructors run; the proxies' classes and handles are left as they are.
void UnlinkNodes()
{
    for (size_t i = kProxyCount; i-- > 0;)
        InitCleanupRegistry::Remove(s_Nodes[i]);
}
"""
    text += f"}} // namespace {UNIT}Cpp\n"
    text += f"""
void Register{UNIT}()
{{
    using namespace {UNIT}Cpp;
    if (InitCleanupRegistry::GetGlobal().Contains(s_Nodes[0]))
        return;
    LinkNodes(std::make_index_sequence<kProxyCount>());
    std::atexit(&UnlinkNodes);
}}

ScriptingTypeProxy* Get{UNIT}()
{{
    return {UNIT}Cpp::s_Proxies;
}}

size_t Get{UNIT}Count()
{{
    return {UNIT}Cpp::kProxyCount;
}}
"""
    return text


def outputs(root):
    """{path from the repository root: text}"""
    proxies = read(root)
    return {f"{FOLDER}/{UNIT}.h": header(proxies), f"{FOLDER}/{UNIT}.cpp": source(proxies)}
