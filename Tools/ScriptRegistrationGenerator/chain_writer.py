"""Writes a module's registration as the runtime's DefineClass chains (StandIns/ScriptRuntime/ClassBuilder.h), one
function a class, in parts of their own for a module of many classes, and the descriptions of its class templates,
whose instances register on first use."""

import re
from pathlib import PurePosixPath

from clang.cindex import CursorKind

from module_model import cpp
from problems import display_path

TOOL = "Tools/ScriptRegistrationGenerator/ScriptRegistrationGenerator.py"


def _flags(flags, default):
    return "" if flags == [default] else ", " + " | ".join(flags)


def _string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def _attribute_calls(attributes, call):
    return [f".{call}<{cpp(a.cpp)}>({', '.join(a.arguments)})" for a in attributes]


def template_description_output(module, header):
    """The generated header describing the class templates one header declares: in the folder of the module's
    registration, at the header's place below the module input holding it (Game/Events/GameEventOf.h ->
    Game/Generated/Events/GameEventOf.h), so that it names no header but its own."""
    path = PurePosixPath(header)
    relative = PurePosixPath(path.name)
    for item in module.inputs:
        folder = PurePosixPath(item)
        if path != folder and path.is_relative_to(folder):
            relative = path.relative_to(folder)
            break
    return str(PurePosixPath(module.output).parent / relative)


def _chain(model, image="image"):
    script_type = model.script_type
    define = "DefineClassInstance" if model.parameters else "DefineClass"
    lines = [f"{define}<{model.owner}>({image}, {_string(model.namespace)}, {_string(model.name)})"]
    lines += [f".GenericArgument<{parameter}>()" for parameter in model.parameters]
    if model.nested_in:
        lines.append(f".NestedIn(ClassOf<{cpp(model.nested_in)}>())")
    lines += _attribute_calls(model.attributes, "Attribute")
    lines += [f".Interface<{cpp(interface)}>()" for interface in model.interfaces]
    for name, value in model.enum_values:
        lines.append(f".EnumValue({_string(name)}, {value})")
    for field in model.fields:
        call = "StaticField" if field.static else "Field"
        lines.append(f".{call}({_string(field.name)}, {field.member}{_flags(field.flags, 'kFieldPublic')})")
        lines += _attribute_calls(field.attributes, "WithAttribute")
    for constructor in model.constructors:
        flags = "" if constructor.flags == ["kMethodPublic"] else " | ".join(constructor.flags)
        target = f"<{constructor.pointer}>" if constructor.pointer else ""
        lines.append(f".Constructor{target}({flags})")
    for method in model.methods:
        lines.append(f".Method<{method.pointer}>({_string(method.name)}{_flags(method.flags, 'kMethodPublic')})")
        lines += _attribute_calls(method.attributes, "WithAttribute")
    if model.parameters:  # a dependent chain names its member templates as such
        lines = [re.sub(r"^\.(\w+)<", r".template \1<", line) for line in lines]
    return "        " + "\n            ".join(lines) + ";\n" + _parameter_descriptions(model)


def _parameter_descriptions(model):
    """The names and attributes of described parameters, kept beside the method records (ParameterInfo.h).
    A class template's description returns its chain, so its methods describe none."""
    if model.parameters:
        return ""
    out = []
    for method in model.methods:
        if not method.parameters:
            continue
        record = f"::ScriptRuntime::FindMethodOfFunction(::ScriptRuntime::Detail::FunctionKey<{method.pointer}>())"
        out.append(f"        {{\n            const ::ScriptRuntime::Method* method = {record};\n")
        for position, parameter in enumerate(method.parameters):
            out.append(f"            ::ScriptRuntime::DescribeParameter(method, {position}, {_string(parameter.name)});\n")
            for a in parameter.attributes:
                arguments = "".join(f", {argument}" for argument in a.arguments)
                out.append(f"            ::ScriptRuntime::DescribeParameterAttribute<{cpp(a.cpp)}>(method, {position}{arguments});\n")
        out.append("        }\n")
    return "".join(out)


def describes_parameters(models):
    """Whether a unit's classes describe parameters, so that it includes ParameterInfo.h."""
    return any(method.parameters for model in models if not model.parameters for method in model.methods)


def _declarable(script_type):
    """Whether a forward declaration can name the type: one declared directly in a namespace."""
    return script_type.cursor.semantic_parent.kind == CursorKind.NAMESPACE


def _declarations(script_types):
    """Forward declarations of the types, by namespace: a template's header may include another template's
    header (and so this one) before it declares its own template."""
    out, namespace = [], None
    for script_type in sorted(script_types, key=lambda t: t.cpp):
        parts = script_type.cpp.split("::")
        if namespace != parts[:-1]:
            if namespace:
                out.append(f"}} // namespace {'::'.join(namespace)}\n")
            namespace = parts[:-1]
            out.append(f"namespace {'::'.join(namespace)}\n{{\n")
        head = f"template <{', '.join(f'class {p}' for p in script_type.parameters)}> " if script_type.parameters else ""
        out.append(f"{head}{script_type.keyword} {parts[-1]};\n")
    if namespace:
        out.append(f"}} // namespace {'::'.join(namespace)}\n")
    return out


def write_templates(module, headers, list_path, models, root):
    """{output: text}: for each header declaring class templates, the header describing them (none for a module
    without templates). Each template's header includes its description at its end, so every use of an instance
    sees it; the description includes only that header, so no header reaches another through it."""
    templates = [model for model in models if model.parameters]
    by_header = {}
    for model in templates:
        location = model.script_type.cursor.location.file
        header = next((h for h in headers if location and location.name.endswith(h)), None)
        by_header.setdefault(header, []).append(model)
    outputs = {}
    for header, described in sorted(by_header.items()):
        out = [f"// Generated by {TOOL} from {list_path} (module {module.name}) and {header}. Do not edit.\n",
               f"// Describes the class templates of {header} in the script module \"{module.image}\": each instance "
               "registers on its first use.\n",
               "#pragma once\n",
               f'#include "{header}"\n']
        # The templates and the types their descriptions name are declared here; only a type nested in a
        # class, which cannot be declared, is reached through its own header.
        named = {}
        for script_type in [m.script_type for m in described] + [t for m in described for t in m.named]:
            named.setdefault(script_type.usr, script_type)
        included = sorted({display_path(t.cursor.location.file.name, root) for t in named.values()
                           if not _declarable(t)} - {header})
        out += [f'#include "{path}"\n' for path in included]
        out.append('\n#include "StandIns/ScriptRuntime/ClassBuilder.h"\n#include "StandIns/ScriptRuntime/Image.h"\n\n')
        out += _declarations([t for t in named.values() if _declarable(t)])
        for model in described:
            parameters = ", ".join(f"class {p}" for p in model.parameters)
            body = _chain(model, f"FindImage({_string(module.image)})").strip()
            out.append(f"\ntemplate <{parameters}> struct ScriptRuntime::ClassTemplateDescription<{model.owner}>\n{{\n"
                       f"    static Class* Describe()\n    {{\n        return {body}\n"
                       "    }\n};\n")
        outputs[template_description_output(module, header)] = "".join(out)
    return outputs


# How much registration one translation unit holds, in the weights of _weight: g++ -O2 -g spends about 20 ms a
# member and 80 ms a class (its constructor, factory and the inline functions its vtable names), so a part takes
# some 20 s besides its headers and a module of many classes compiles in parallel, in units well under a minute.
PART_WEIGHT = 1000


def _weight(model):
    members = len(model.fields) + len(model.constructors) + len(model.methods) + len(model.enum_values)
    return 4 + members + len(model.attributes) + len(model.interfaces)


def split_parts(models, part_weight=PART_WEIGHT):
    """The classes in registration order, cut into runs of at most part_weight each (a heavier class alone)."""
    parts, current, weight = [], [], 0
    for model in models:
        if current and weight + _weight(model) > part_weight:
            parts.append(current)
            current, weight = [], 0
        current.append(model)
        weight += _weight(model)
    if current:
        parts.append(current)
    return parts


def part_output(module, number):
    """The file of one part of a module's registration, beside its output: BrenvikGame.cpp -> BrenvikGameUnit2.cpp."""
    path = PurePosixPath(module.output)
    return str(path.with_name(f"{path.stem}Unit{number}{path.suffix}"))


def _function_names(models):
    """One identifier a class for the function defining it: Define + its C++ name (Define_Brenvik_Mover)."""
    names, used = [], set()
    for model in models:
        base = "Define_" + re.sub(r"\W+", "_", model.script_type.cpp.strip(":"))
        name, suffix = base, 2
        while name in used:
            name, suffix = f"{base}_{suffix}", suffix + 1
        used.add(name)
        names.append(name)
    return names


def _registration_struct(tag, models):
    """The ScriptRegistration specialisation (which script types befriend) defining the classes: one function a
    class, kept out of line so that no function grows with the module, and Register(image) calling them in order."""
    names = _function_names(models)
    out = [f"template <> struct ScriptRuntime::ScriptRegistration<{tag}>\n{{\n"]
    for name, model in zip(names, models):
        out.append(f"    [[gnu::noinline]] static void {name}(Image* image)\n    {{\n{_chain(model)}    }}\n")
    out.append("    static void Register(Image* image)\n    {\n")
    out += [f"        {name}(image);\n" for name in names]
    out.append("    }\n};\n")
    return out


def _registration_unit(first_lines, headers, declarations, tag, models, function, body):
    """A translation unit including the module's headers and defining the classes in the ScriptRegistration
    specialisation of its tag, then the function that calls it."""
    names = tag.split("::")[0]
    out = list(first_lines)
    out += [f'#include "{header}"\n' for header in headers]
    out.append('\n#include "StandIns/ScriptRuntime/ScriptRuntime.h"\n')
    if describes_parameters(models):
        out.append('#include "StandIns/ScriptRuntime/ParameterInfo.h"\n')
    out.append("\n")
    out.append(f"namespace {names}\n{{\n" + "".join(f"{line}\n" for line in declarations) + f"}} // namespace {names}\n\n")
    if models:
        out += _registration_struct(tag, models)
        out.append("\n")
    out.append(f"void {function}\n{{\n    {body}\n}}\n")
    return "".join(out)


def write_registration(module, headers, list_path, models, function_header, part_weight=PART_WEIGHT):
    """{output: text}: the module's registration function in its output, with its classes, or, when they weigh more
    than one part, calling the parts in order, each a file of its own beside the output (part_output)."""
    models = [model for model in models if not model.parameters]
    parts = split_parts(models, part_weight)
    names = f"{module.name}Registration"
    source = f"{TOOL} from {list_path} (module {module.name}"
    first_line = f"// Generated by {source}) and {', '.join(headers)}. Do not edit.\n"
    purpose = f"// Registers the script module \"{module.image}\": its classes, bases first, as their headers declare them"
    image = f"ScriptRuntime::RegisterImage({_string(module.image)})"
    if len(parts) <= 1:
        tag = f"{names}::Module"
        body = f"ScriptRuntime::ScriptRegistration<{tag}>::Register({image});" if models else f"{image};"
        return {module.output: _registration_unit([first_line, purpose + ".\n"], headers, ["struct Module;"], tag,
                                                  models, f"{module.function}()", body)}

    count = len(parts)
    output_name = PurePosixPath(module.output).name
    files = [PurePosixPath(part_output(module, n)).name for n in range(1, count + 1)]
    out = [first_line,
           f"{purpose}, in {count} parts ({files[0]} to {files[-1]} beside this file), each a translation unit "
           "of its own.\n",
           f'#include "{function_header}"\n\n#include "StandIns/ScriptRuntime/Image.h"\n\n',
           f"namespace {names}\n{{\n"]
    out += [f"void RegisterUnit{n}(ScriptRuntime::Image* image);\n" for n in range(1, count + 1)]
    out.append(f"}} // namespace {names}\n\n")
    out.append(f"void {module.function}()\n{{\n    ScriptRuntime::Image* image = {image};\n")
    out += [f"    {names}::RegisterUnit{n}(image);\n" for n in range(1, count + 1)]
    out.append("}\n")
    outputs = {module.output: "".join(out)}
    for number, part in enumerate(parts, 1):
        tag = f"{names}::Unit{number}"
        first_lines = [f"// Generated by {source}, part {number} of {count}) and the headers {output_name} names. "
                       "Do not edit.\n",
                       f"// Registers part {number} of the script module \"{module.image}\" ({output_name} calls the "
                       f"parts in order): {part[0].script_type.cpp} to {part[-1].script_type.cpp}.\n"]
        declarations = [f"struct Unit{number};", f"void RegisterUnit{number}(ScriptRuntime::Image* image);"]
        outputs[part_output(module, number)] = _registration_unit(
            first_lines, headers, declarations, tag, part, f"{names}::RegisterUnit{number}(ScriptRuntime::Image* image)",
            f"ScriptRuntime::ScriptRegistration<{tag}>::Register(image);")
    return outputs
