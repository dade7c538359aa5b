"""The native binding list (Tables/Bindings.txt): every script-callable engine method.

Writes (paths from the repository root):
  Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h
                                 each native's C++ function type (namespace ScriptBindingTypes, named
                                 after the binding) and the native's declaration made from it: in the
                                 scripting types' library, as natives and script-side callers include it
  Generated/ScriptBindingRegistration.h    RegisterAllBindings and the row table
  Generated/ScriptBindingRegistration.cpp  one registration function per row with a native, and
                                           RegisterAllBindings calling them in table order
  Generated/ScriptBindingTable.cpp         every row (pending ones too) with its native or null, for checks
  the source each 'inert RUN SOURCE' line names
                                           a body for every native of the run that does nothing and
                                           returns its result type's zero (a string result: a new
                                           empty string), for a platform interface this build lacks
"""
import re

import call_lists

TABLE = "Tools/CallLists/Tables/Bindings.txt"
SIGNATURES = "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
REGISTRATION = "Generated/ScriptBindingRegistration"
_FUNCTION_TYPE = re.compile(r"^[^()]+\(.*\)$")


def read(root):
    table = call_lists.read_run_table(root, TABLE, directives=("include", "declare", "inert"))
    natives = {}
    for run, row in table.rows():
        if row.pending:
            continue
        call_lists.check_qualified_name(table, row)
        if not _FUNCTION_TYPE.match(row.rest):
            raise call_lists.TableError(f"{TABLE}:{row.line}: '{row.rest}' is not a C++ function type "
                                        "(RESULT(PARAMETERS))")
        if row.target in natives:
            # One native per name: a shared stub would hide which bindings really exist.
            raise call_lists.TableError(f"{TABLE}:{row.line}: native {row.target} already implements "
                                        f"{natives[row.target]}")
        natives[row.target] = f"{run.name}::{row.key}"
    return table


def inert_runs(table):
    """{run name: source path} of the 'inert' lines; each names a run of the table once."""
    runs = {run.name: run for run in table.runs}
    result = {}
    for line, value in table.directives.get("inert", []):
        fields = value.split()
        if len(fields) != 2:
            raise call_lists.TableError(f"{TABLE}:{line}: 'inert' takes a run and a source path, got: {value}")
        name, source = fields
        if name not in runs or name in result:
            raise call_lists.TableError(f"{TABLE}:{line}: 'inert' names no run, or one named before: {name}")
        if any(row.pending for row in runs[name].rows):
            raise call_lists.TableError(f"{TABLE}:{line}: an inert run has no pending rows: {name}")
        result[name] = source
    return result


_PARAMETER = re.compile(r"^(.*?[\w*&>])\s*\b[A-Za-z_]\w*$")


def unnamed_parameters(parameters, table, row):
    """'void* obj, int32_t index' -> 'void*, int32_t': an inert body reads none of them."""
    if not parameters.strip():
        return ""
    types = []
    for parameter in parameters.split(","):
        match = _PARAMETER.match(parameter.strip())
        if not match:
            raise call_lists.TableError(f"{TABLE}:{row.line}: parameter '{parameter.strip()}' has no name")
        types.append(match.group(1).strip())
    return ", ".join(types)


def inert_source(table, run_name):
    text = call_lists.banner(TABLE) + f"""// The natives of {run_name}: the platform interface behind them is absent from this build, so
// each has no effect and returns its result type's zero; a string result is a new empty string.
#include "{SIGNATURES}"

#include "Runtime/Scripting/Backend/ScriptingString.h"
"""
    bodies = []
    for run, row in table.rows():
        if run.name != run_name:
            continue
        result, _, parameters = row.rest.partition("(")
        result = result.strip()
        parameters = unnamed_parameters(parameters.rsplit(")", 1)[0], table, row)
        scope, name = call_lists.split_qualified(row.target)
        if result == "void":
            body = "{\n}\n"
        elif result == "ScriptingStringPtr":
            body = "{\n    return ScriptingStringNew(\"\");\n}\n"
        else:
            body = "{\n    return {};\n}\n"
        bodies.append((scope, f"{result} {name}({parameters})\n{body}"))
    separated = []
    for index, (scope, text_of) in enumerate(bodies):
        if index > 0 and bodies[index - 1][0] == scope:
            text_of = "\n" + text_of
        separated.append((scope, text_of))
    return text + call_lists.in_namespaces(separated)


def binding_name(run, row):
    return f"{run.name}::{row.key}"


def signatures_header(table, type_names):
    text = call_lists.banner(TABLE) + """#pragma once
// Each native binding's C++ type, and the native's declaration made from it. The native's source and
// the script-side code that calls it through the script runtime both include this header, so a
// native whose parameters drift from its type no longer builds. Script objects pass as the runtime's
// handles; value types pass by pointer to their data (only declared here), but for the few included
// here that pass by value, in registers.
"""
    includes = [value for _, value in table.directives.get("include", [])]
    text += "".join(f'#include "{header}"\n' for header in includes)
    declarations = [value for _, value in table.directives.get("declare", [])]
    if declarations:
        text += "\n" + "".join(f"{declaration}\n" for declaration in declarations)
    types = []
    natives = []
    for (run, row), type_name in zip(table.rows(), type_names):
        if row.pending:
            continue
        types.append(f"// {binding_name(run, row)}\nusing {type_name} = {row.rest};\n")
        scope, name = call_lists.split_qualified(row.target)
        natives.append((scope, f"ScriptBindingTypes::{type_name} {name};\n"))
    text += "\nnamespace ScriptBindingTypes\n{\n" + "".join(types) + "} // namespace ScriptBindingTypes\n"
    text += call_lists.in_namespaces(natives)
    return text


def registration_header():
    return call_lists.banner(TABLE) + """#pragma once
// The binding list: tells the scripting layer which native implements each script-callable engine
// method. RegisterAllBindings registers every binding that has a native, in table order; bindings
// still pending are left out (a script call to one raises System.MissingMethodException). It runs
// once, at the script runtime's start-up, before any script code. Main thread.
#include <cstddef>

void RegisterAllBindings();

// One row of the table: the binding's name and its native, null while the binding is pending.
struct ScriptBindingRow
{
    const char* name;
    const void* native;
};
// Every row of the table in order, pending ones included.
const ScriptBindingRow* GetScriptBindingRows();
size_t GetScriptBindingRowCount();
"""


def native_address(row):
    return f"reinterpret_cast<const void*>(&{row.target})"


def registration_source(table, type_names):
    text = call_lists.banner(TABLE)
    text += f'#include "{REGISTRATION}.h"\n\n'
    text += f'#include "{SIGNATURES}"\n'
    text += '#include "Runtime/Scripting/Backend/ScriptingBindingObservers.h"\n'
    functions = []
    calls = []
    for (run, row), type_name in zip(table.rows(), type_names):
        if row.pending:
            continue
        function = f"Register_{type_name}"
        functions.append(f"void {function}()\n{{\n    ScriptingRegisterBinding(\"{binding_name(run, row)}\", "
                         f"{native_address(row)});\n}}\n")
        calls.append(f"    {function}();\n")
    text += "\nnamespace ScriptBindingRegistrationCpp\n{\n" + "\n".join(functions)
    text += "} // namespace ScriptBindingRegistrationCpp\n"
    text += "\nvoid RegisterAllBindings()\n{\n    using namespace ScriptBindingRegistrationCpp;\n"
    text += "".join(calls) + "}\n"
    return text


def table_source(table):
    text = call_lists.banner(TABLE)
    text += f'#include "{REGISTRATION}.h"\n\n'
    text += f'#include "{SIGNATURES}"\n'
    rows = []
    for run, row in table.rows():
        native = "nullptr" if row.pending else native_address(row)
        rows.append(f'    {{"{binding_name(run, row)}", {native}}},\n')
    text += "\nnamespace ScriptBindingTableCpp\n{\nconst ScriptBindingRow kRows[] = {\n" + "".join(rows)
    text += "};\n} // namespace ScriptBindingTableCpp\n"
    text += """
const ScriptBindingRow* GetScriptBindingRows()
{
    return ScriptBindingTableCpp::kRows;
}

size_t GetScriptBindingRowCount()
{
    return sizeof(ScriptBindingTableCpp::kRows) / sizeof(ScriptBindingTableCpp::kRows[0]);
}
"""
    return text


def outputs(root):
    """{path from the repository root: text}"""
    table = read(root)
    type_names = call_lists.unique_identifiers(table, [(row, binding_name(run, row)) for run, row in table.rows()])
    files = {
        SIGNATURES: signatures_header(table, type_names),
        f"{REGISTRATION}.h": registration_header(),
        f"{REGISTRATION}.cpp": registration_source(table, type_names),
        "Generated/ScriptBindingTable.cpp": table_source(table),
    }
    for run_name, source in inert_runs(table).items():
        files[source] = inert_source(table, run_name)
    return files
