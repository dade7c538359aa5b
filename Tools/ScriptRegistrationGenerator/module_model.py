"""What one script module registers, read from its parsed headers: classes (bases first), their fields,
constructors, methods with the flags C++ implies, interfaces, enums with their values, and the attributes
and names the markers add. Problems are collected, each with its file and line."""

import re
from dataclasses import dataclass, field
from pathlib import Path

from clang.cindex import AccessSpecifier, CursorKind, ExceptionSpecificationKind, conf

from markers import MarkerError, Markers, read_markers
from problems import Problem, cursor_problem, display_path
from script_catalogue import ROOT_CLASS, qualified_name
from type_mapping import type_problem

# What the SCRIPT_ macros inject into every script type: never registered.
_INJECTED = frozenset(["s_ScriptClass", "kScriptInterface", "kScriptValueType", "kScriptFacade", "StaticClass"])
# The runtime's own classes (the core library) register by hand when it starts, before every module.
_RUNTIME_FOLDER = Path(__file__).resolve().parents[2] / "StandIns" / "ScriptRuntime"
_ATTRIBUTE_BASE = "System::Attribute"
_FIELD_ACCESS = {AccessSpecifier.PUBLIC: "kFieldPublic", AccessSpecifier.PROTECTED: "kFieldFamily",
                 AccessSpecifier.PRIVATE: "kFieldPrivate"}
_METHOD_ACCESS = {AccessSpecifier.PUBLIC: "kMethodPublic", AccessSpecifier.PROTECTED: "kMethodFamily",
                  AccessSpecifier.PRIVATE: "kMethodPrivate"}


def cpp(name):
    """A C++ name or type spelling with every qualified name made global ("::Sample::Mover"), so the
    generated code means the same wherever it stands."""
    out, i = [], 0
    while i < len(name):
        ch = name[i]
        if ch.isalpha() or ch == "_":
            j = i
            while j < len(name) and (name[j].isalnum() or name[j] == "_"):
                j += 1
            word = name[i:j]
            preceded = i >= 2 and name[i - 2:i] == "::"
            if name.startswith("::", j) and not preceded:
                out.append("::")
            out.append(word)
            i = j
        else:
            out.append(ch)
            i += 1
    return "".join(out)


@dataclass
class AttributeUse:
    cpp: str  # the attribute class
    arguments: list  # C++ argument expressions
    named: list = field(default_factory=list)  # the script types the use names: its class, typeof arguments


@dataclass
class FieldModel:
    name: str
    member: str  # "&::Sample::Mover::m_Speed"
    static: bool
    flags: list
    attributes: list


@dataclass
class ParameterModel:
    name: str
    attributes: list


@dataclass
class MethodModel:
    name: str
    pointer: str  # "&::Sample::Mover::Update", or a static_cast picking one overload
    flags: list
    attributes: list
    # Described for methods that carry attributes or whose parameters do (what reflection over marked members
    # reads); empty for the rest, whose parameters are known by type alone.
    parameters: list = field(default_factory=list)


@dataclass
class ConstructorModel:
    pointer: str  # None for the parameterless script constructor (declared or inherited)
    flags: list


@dataclass
class ClassModel:
    script_type: object
    namespace: str
    name: str
    nested_in: str = None  # the declaring class's C++ name
    attributes: list = field(default_factory=list)
    interfaces: list = field(default_factory=list)
    fields: list = field(default_factory=list)
    constructors: list = field(default_factory=list)
    methods: list = field(default_factory=list)
    enum_values: list = field(default_factory=list)  # (name, C++ enumerator)
    named: list = field(default_factory=list)  # script types the chain names besides the class's own parameters

    @property
    def parameters(self):
        """A class template's parameter names (its instances register on first use); empty otherwise."""
        return self.script_type.parameters

    @property
    def owner(self):
        """The C++ type whose members register: "::Cases::Node<T>" for a class template."""
        return owner_spelling(self.script_type)


def owner_spelling(script_type):
    name = cpp(script_type.cpp)
    return f"{name}<{', '.join(script_type.parameters)}>" if script_type.parameters else name


def _dependent(clang_type, parameters):
    """Whether a member type of a class template names its parameters: checked when an instance compiles."""
    if not parameters:
        return False
    if "type-parameter-" in clang_type.get_canonical().spelling:
        return True
    return any(re.search(rf"\b{re.escape(p)}\b", clang_type.spelling) for p in parameters)


def _signature(method):
    return (method.spelling, tuple(a.type.get_canonical().spelling for a in method.get_arguments()),
            method.is_const_method())


def _methods(record):
    return [c for c in record.get_children() if c.kind == CursorKind.CXX_METHOD and c.spelling not in _INJECTED]


def _overrides_dependent_base(cursor):
    """In a class template, an override of a method of a base that names the template's parameters: the
    parse cannot see that base's virtual methods, but the override marker says it is one."""
    return _has_child(cursor, CursorKind.CXX_OVERRIDE_ATTR) or _has_child(cursor, CursorKind.CXX_FINAL_ATTR)


def _tokens_before_name(cursor):
    names = []
    for token in cursor.get_tokens():
        if token.spelling == cursor.spelling:
            break
        names.append(token.spelling)
    return names


def _has_child(cursor, kind):
    return any(child.kind == kind for child in cursor.get_children())


def _is_virtual(cursor):
    """Virtual as declared: an override of a dependent base's method (a class template implementing
    IEnumerable<T>) is one, though the parse cannot see the base's declaration."""
    return cursor.is_virtual_method() or _has_child(cursor, CursorKind.CXX_OVERRIDE_ATTR)


def _is_operator(name):
    return name.startswith("operator") and (len(name) == 8 or not (name[8].isalnum() or name[8] == "_"))


class ModuleModelBuilder:
    def __init__(self, catalogue, module, headers, header_owners, root, list_path):
        self.catalogue = catalogue
        self.module = module
        self.list_path = list_path
        self.headers = set(headers)
        self.header_owners = header_owners  # header -> index of the module listing it
        self.root = root
        self.problems = []
        self.function_header = None  # the header declaring the module's registration function
        self._namespace_children = {}  # namespace -> the names of the namespaces declared in it

    # Helpers ----------------------------------------------------------------------------------------
    def _problem(self, cursor, message):
        self.problems.append(cursor_problem(cursor, self.root, message))

    def _file_of(self, cursor):
        return display_path(cursor.location.file.name, self.root) if cursor.location.file else ""

    def _markers(self, cursor):
        try:
            return read_markers(cursor, self._in_runtime(cursor), self._sibling_namespaces(cursor))
        except MarkerError as error:
            self._problem(cursor, f"bad marker argument: {error}")
            return Markers()

    def _sibling_namespaces(self, cursor):
        """The names of the C++ namespaces declared in the namespace that declares a class: a script class
        of such a name needs SCRIPT_NAME, as C++ cannot declare both."""
        if cursor.kind not in (CursorKind.CLASS_DECL, CursorKind.STRUCT_DECL) or \
                cursor.semantic_parent.kind not in (CursorKind.NAMESPACE, CursorKind.TRANSLATION_UNIT):
            return frozenset()
        outer = qualified_name(cursor.semantic_parent) if cursor.semantic_parent.kind == CursorKind.NAMESPACE else ""
        if outer not in self._namespace_children:
            self._namespace_children[outer] = frozenset(self._namespaces_in(outer))
        return self._namespace_children[outer]

    def _namespaces_in(self, outer):
        parts = [part for part in outer.split("::") if part]
        level = [self.catalogue.translation_unit.cursor]
        for part in parts:
            level = [c for parent in level for c in parent.get_children()
                     if c.kind == CursorKind.NAMESPACE and c.spelling == part]
        return {c.spelling for parent in level for c in parent.get_children() if c.kind == CursorKind.NAMESPACE}

    @staticmethod
    def _in_runtime(cursor):
        return cursor.location.file is not None and \
            _RUNTIME_FOLDER in Path(cursor.location.file.name).resolve().parents

    def _record_base_chain(self, record):
        """The C++ records of a script class's base chain, nearest first, System::Object included."""
        script_type = self.catalogue.find(record)
        return self._script_base_chain(script_type) if script_type is not None else []

    def _script_base_chain(self, script_type):
        """The C++ records of the class's base chain, nearest first, System::Object included."""
        chain, current = [], script_type.cursor
        while current is not None:
            bases = [c for c in current.get_children() if c.kind == CursorKind.CXX_BASE_SPECIFIER]
            if not bases:
                break
            current = bases[0].type.get_canonical().get_declaration()
            template = self.catalogue.find(current)
            if template is not None and template.parameters:
                current = template.cursor  # an instance of a script class template: read the template
            chain.append(current)
            if qualified_name(current) == ROOT_CLASS or self.catalogue.find(current) is None:
                break
        return chain

    def _interfaces_with_bases(self, interface_cursors):
        """The interfaces given and those they extend, each once."""
        result, pending = [], list(interface_cursors)
        while pending:
            cursor = pending.pop(0)
            if any(c.get_usr() == cursor.get_usr() for c in result):
                continue
            result.append(cursor)
            for base in cursor.get_children():
                if base.kind == CursorKind.CXX_BASE_SPECIFIER:
                    pending.append(base.type.get_canonical().get_declaration())
        return result

    def _direct_interfaces(self, record):
        bases = [c for c in record.get_children() if c.kind == CursorKind.CXX_BASE_SPECIFIER]
        found = []
        for base in bases:
            script_type = self.catalogue.of_type(base.type)
            if script_type is not None and script_type.kind == "interface":
                found.append(script_type.cursor)
            elif script_type is None and self._generic_interface_template(base) is not None:
                found.append(self._generic_interface_template(base))
        return found

    def _generic_interface_template(self, base_cursor):
        """The template of a base that instantiates one of the runtime's generic interfaces, else None."""
        templates = [c for c in base_cursor.get_children() if c.kind == CursorKind.TEMPLATE_REF]
        if not templates or qualified_name(templates[0].referenced) not in self.catalogue.interface_templates:
            return None
        return templates[0].referenced

    # Classes ----------------------------------------------------------------------------------------
    def build(self):
        module_types = [t for t in self.catalogue.order if self._file_of(t.cursor) in self.headers]
        models = {}
        for script_type in module_types:
            model = self._build_type(script_type)
            if model is not None:
                models[script_type.usr] = model
        self._check_function()
        return self._ordered(module_types, models)

    def _ordered(self, module_types, models):
        """Bases (with a generic base's type arguments), interfaces and declaring classes before the classes
        that need them."""
        ordered, done = [], set()

        def visit(script_type):
            if script_type.usr in done or script_type.usr not in models:
                return
            done.add(script_type.usr)
            model = models[script_type.usr]
            dependencies = [self.catalogue.find(script_type.cursor.semantic_parent)]
            for base_type, _ in self.catalogue.bases(script_type):
                dependencies.append(self.catalogue.of_type(base_type))
                # A generic base's instance names its type arguments' classes when it is defined.
                canonical = base_type.get_canonical()
                for index in range(max(canonical.get_num_template_arguments(), 0)):
                    dependencies.append(self.catalogue.of_type(canonical.get_template_argument_type(index)))
            for dependency in dependencies:
                if dependency is not None:
                    visit(dependency)
            ordered.append(model)

        for script_type in module_types:
            visit(script_type)
        return ordered

    def _check_function(self):
        wanted = self.module.function.lstrip(":")
        found = []

        def walk(parent):
            for cursor in parent.get_children():
                if cursor.kind == CursorKind.NAMESPACE:
                    walk(cursor)
                elif cursor.kind == CursorKind.FUNCTION_DECL and qualified_name(cursor) == wanted:
                    found.append(cursor)

        walk(self.catalogue.translation_unit.cursor)
        if not found:
            self.problems.append(Problem(self.list_path, 1, f"module {self.module.name}: the registration "
                                         f"function {wanted}() is not declared in the module's headers"))
        elif found[0].type.get_result().kind.name != "VOID" or list(found[0].get_arguments()):
            self._problem(found[0], f"the registration function {wanted} must be void() ")
        else:
            self.function_header = self._file_of(found[0])

    def _build_type(self, script_type):
        cursor = script_type.cursor
        markers = self._markers(cursor)
        if markers.hidden:
            return None
        outer = cursor.semantic_parent
        nested_in = None
        if outer.kind in (CursorKind.CLASS_DECL, CursorKind.STRUCT_DECL):
            outer_type = self.catalogue.find(outer)
            if outer_type is None:
                self._problem(cursor, f"{script_type.cpp} is nested in {qualified_name(outer)}, "
                                      "which is not a script type")
                return None
            nested_in = outer_type.cpp
        if nested_in is not None:
            namespace = ""
        elif markers.namespace is not None:
            namespace = markers.namespace
        else:
            namespace = ".".join(qualified_name(outer).split("::")) if outer.kind == CursorKind.NAMESPACE else ""
        name = markers.name or cursor.spelling
        if script_type.value_parameters:
            self._problem(cursor, f"class template {script_type.cpp} has non-type parameters "
                                  f"({', '.join(script_type.value_parameters)}); script class templates take types only")
            return None
        if script_type.parameters:
            name = f"{name}`{len(script_type.parameters)}"  # as the runtime names generic instances
        model = ClassModel(script_type, namespace, name, nested_in)
        model.attributes = self._attributes(cursor, markers, script_type)
        if script_type.kind == "enum":
            for constant in cursor.get_children():
                if constant.kind == CursorKind.ENUM_CONSTANT_DECL:
                    constant_markers = self._markers(constant)
                    if not constant_markers.hidden:
                        model.enum_values.append((constant_markers.name or constant.spelling,
                                                  f"{cpp(script_type.cpp)}::{constant.spelling}"))
            return model
        self._check_bases(script_type, model)
        self._members(script_type, model)
        uses = model.attributes + [a for f in model.fields for a in f.attributes] + \
            [a for m in model.methods for a in m.attributes]
        model.named += [t for use in uses for t in use.named]
        return model

    def _check_order(self, script_type, base_type):
        base_file = self._file_of(base_type.cursor)
        if base_file in self.headers or _RUNTIME_FOLDER in Path(base_type.cursor.location.file.name).resolve().parents:
            return
        owner = self.header_owners.get(base_file)
        if owner is None:
            self._problem(script_type.cursor, f"{script_type.cpp} derives from {base_type.cpp}, which no script "
                                              f"module lists ({base_file}); list it in a module registered first")
        elif owner >= self.module.index:
            self._problem(script_type.cursor, f"{script_type.cpp} derives from {base_type.cpp}, whose module is "
                                              f"registered after {self.module.name}; list that module first")

    def _check_bases(self, script_type, model):
        bases = self.catalogue.bases(script_type)
        where = script_type.cursor
        if script_type.kind == "struct":
            if bases:
                self._problem(where, f"script struct {script_type.cpp} has a base; script structs derive from nothing")
            return
        rest = bases
        if script_type.kind == "class":
            if not bases:
                self._problem(where, f"{script_type.cpp} has no base: script classes derive from System::Object "
                                     "or another script class first")
                return
            first_type, first_cursor = bases[0]
            first = self.catalogue.of_type(first_type)
            if not self.catalogue.is_root(first_type) and (first is None or first.kind != "class"):
                self._problem(first_cursor, f"{script_type.cpp} derives first from {first_type.spelling}, which is "
                                            "not a script class (non-script base): script classes derive from "
                                            "System::Object or another script class first, then interfaces")
                return
            if first is not None:
                self._check_order(script_type, first)
            alias = [c for c in script_type.cursor.get_children()
                     if c.kind == CursorKind.TYPE_ALIAS_DECL and c.spelling == "ScriptBase"]
            if alias and alias[0].underlying_typedef_type.get_canonical().spelling != \
                    first_type.get_canonical().spelling:
                self._problem(where, f"SCRIPT_CLASS({script_type.cursor.spelling}, "
                                     f"{alias[0].underlying_typedef_type.spelling}) names another base than the "
                                     f"first C++ base, {first_type.spelling}")
            rest = bases[1:]
        for base_type, base_cursor in rest:
            interface = self.catalogue.of_type(base_type)
            if interface is None and self.catalogue.is_interface_instance(base_type):
                model.interfaces.append(self._instance_spelling(base_type))  # a runtime generic interface
                continue
            generic = self._generic_interface(base_cursor, script_type)
            if interface is None and generic is not None:  # a dependent instance, in a class template
                model.interfaces.append(generic)
                continue
            if interface is None or interface.kind != "interface":
                self._problem(base_cursor, f"{script_type.cpp} derives from {base_type.spelling}, which is not a "
                                           "script interface (non-script base): after its script base a class "
                                           "lists script interfaces only")
                continue
            self._check_order(script_type, interface)
            if interface.parameters:
                model.interfaces.append(self._instance_spelling(base_type))
            else:
                model.interfaces.append(interface.cpp)
                model.named.append(interface)

    def _instance_spelling(self, clang_type):
        """An instance of a template as the generated code names it: its template's qualified name and its
        arguments, which in a class template's description may name the template's parameters."""
        declaration = clang_type.get_declaration()
        template = conf.lib.clang_getSpecializedCursorTemplate(declaration)
        name = qualified_name(template if template is not None and not template.kind.is_invalid() else declaration)
        count = clang_type.get_num_template_arguments()
        arguments = [clang_type.get_template_argument_type(i).spelling for i in range(max(count, 0))]
        return f"{name}<{', '.join(arguments)}>"

    # Members ----------------------------------------------------------------------------------------
    def _members(self, script_type, model):
        cursor = script_type.cursor
        children = list(cursor.get_children())
        overloads = {}
        for child in children:
            # A using-declaration brings a base's overloads into the class: its own method then needs its
            # signature to be named.
            if child.kind in (CursorKind.CXX_METHOD, CursorKind.FUNCTION_TEMPLATE, CursorKind.USING_DECLARATION):
                overloads[child.spelling] = overloads.get(child.spelling, 0) + 1
        interfaces = self._all_interfaces(script_type, model)
        for child in children:
            if child.spelling in _INJECTED:
                continue
            if child.kind == CursorKind.FIELD_DECL and child.spelling:
                self._field(script_type, model, child, static=False)
            elif child.kind == CursorKind.UNION_DECL and child.is_anonymous():
                # An anonymous union's members are the struct's own, all at the union's offset (a
                # value type whose members overlap).
                for member in child.get_children():
                    if member.kind == CursorKind.FIELD_DECL:
                        self._field(script_type, model, member, static=False)
            elif child.kind == CursorKind.VAR_DECL:
                self._field(script_type, model, child, static=True)
            elif child.kind == CursorKind.CXX_METHOD and not _is_operator(child.spelling):
                self._method(script_type, model, child, overloads[child.spelling] > 1, interfaces)
        if script_type.kind == "class" and not model.constructors and not cursor.is_abstract_record():
            if self._inherits_parameterless_constructor(script_type):
                model.constructors.append(ConstructorModel(None, ["kMethodPublic"]))

    def _generic_interface(self, base_cursor, script_type):
        """The C++ spelling of a base that is an instance of one of the runtime's generic interfaces
        (IEnumerable<T>, IEqualityComparer<T>, ...), in a class template's own parameter names; None for any
        other base."""
        if self._generic_interface_template(base_cursor) is None:
            return None
        spelling = base_cursor.type.get_canonical().spelling
        # A dependent instance spells its template unqualified: name it as its declaration does.
        spelling = qualified_name(self._generic_interface_template(base_cursor)) + spelling[spelling.index("<"):]
        for index, parameter in enumerate(script_type.parameters):
            spelling = re.sub(rf"\btype-parameter-0-{index}\b", parameter, spelling)
        return spelling

    def _all_interfaces(self, script_type, model):
        """Every interface the class implements: its own, its bases', and those it re-implements (an
        interface a base implements and this class overrides a method of: C++ cannot list it again)."""
        own = self._interfaces_with_bases(self._direct_interfaces(script_type.cursor))
        if script_type.kind != "class":
            return own
        inherited = []
        for ancestor in self._script_base_chain(script_type):
            inherited.extend(self._interfaces_with_bases(self._direct_interfaces(ancestor)))
        own_usrs = {c.get_usr() for c in own}
        declared = {_signature(m) for m in _methods(script_type.cursor)}
        for interface in self._interfaces_with_bases(inherited):
            if interface.get_usr() in own_usrs:
                continue
            if any(_signature(m) in declared for m in _methods(interface)):
                model.interfaces.append(qualified_name(interface))
                own.append(interface)
                own_usrs.add(interface.get_usr())
        return self._interfaces_with_bases(own + inherited)

    def _inherits_parameterless_constructor(self, script_type):
        for ancestor in self._script_base_chain(script_type):
            constructors = [m for m in _methods(ancestor) if m.spelling == "Ctor"]
            if constructors:
                return any(not list(m.get_arguments()) for m in constructors)
        return True  # System::Object::Ctor()

    def _field(self, script_type, model, cursor, static):
        markers = self._markers(cursor)
        if markers.hidden:
            return
        owner = script_type.cpp
        if script_type.kind == "interface":
            self._problem(cursor, f"interface {owner} declares data member {cursor.spelling}; interfaces hold methods "
                                  "only")
            return
        if not static and cursor.is_bitfield():
            self._problem(cursor, f"field {owner}::{cursor.spelling} is a bit-field, which the runtime cannot "
                                  "register; hide it with SCRIPT_HIDDEN or make it a whole field")
            return
        problem = None if _dependent(cursor.type, script_type.parameters) else \
            type_problem(self.catalogue, cursor.type, "static" if static else "field")
        if problem:
            self._problem(cursor, f"field {owner}::{cursor.spelling} has type '{cursor.type.spelling}', which the "
                                  f"runtime cannot register (unmappable type: {problem}); hide it with SCRIPT_HIDDEN "
                                  "or change its type")
            return
        flags = [_FIELD_ACCESS.get(cursor.access_specifier, "kFieldPublic")]
        if static:
            words = _tokens_before_name(cursor)
            if "constexpr" in words:
                flags.append("kFieldLiteral")
            elif "inline" not in words:
                self._problem(cursor, f"static field {owner}::{cursor.spelling} is not inline: declare it "
                                      "'static inline' so its header defines it")
                return
        model.fields.append(FieldModel(markers.name or cursor.spelling, f"&{model.owner}::{cursor.spelling}", static,
                                       flags, self._attributes(cursor, markers, script_type)))

    def _pointer(self, owner, cursor, overloaded):
        plain = f"&{owner}::{cursor.spelling}"
        if not overloaded:
            return plain
        parameters = ", ".join(cpp(a.type.get_canonical().spelling) for a in cursor.get_arguments())
        result = cpp(cursor.result_type.get_canonical().spelling)
        qualifiers = " const" if cursor.is_const_method() else ""
        if cursor.exception_specification_kind in (ExceptionSpecificationKind.BASIC_NOEXCEPT,
                                                   ExceptionSpecificationKind.COMPUTED_NOEXCEPT):
            qualifiers += " noexcept"
        if cursor.is_static_method():
            return f"static_cast<{result} (*)({parameters}){qualifiers}>({plain})"
        return f"static_cast<{result} ({owner}::*)({parameters}){qualifiers}>({plain})"

    def _method(self, script_type, model, cursor, overloaded, interfaces):
        markers = self._markers(cursor)
        if markers.hidden:
            return
        owner = script_type.cpp
        name = f"{owner}::{cursor.spelling}"
        if cursor.spelling.startswith(("add_", "remove_")) and not markers.event:
            event = cursor.spelling.partition("_")[2]
            self._problem(cursor, f"event accessor {name} is written by hand; declare the event in one line, "
                                  f"SCRIPT_EVENT({event}, DelegateType) or SCRIPT_EVENT_ON({event}, field, "
                                  "DelegateType), or mark accessors that do more than subscribe "
                                  "SCRIPT_EVENT_ACCESSOR")
            return
        failed = False
        parameters = script_type.parameters
        if overloaded and parameters:
            self._problem(cursor, f"method {name} is overloaded in a class template, whose overloads cannot be "
                                  "told apart in its description; hide all but one with SCRIPT_HIDDEN or rename them")
            return
        problem = None if _dependent(cursor.result_type, parameters) else \
            type_problem(self.catalogue, cursor.result_type, "return")
        if problem:
            self._problem(cursor, f"method {name} returns '{cursor.result_type.spelling}', which the runtime cannot "
                                  f"register (unmappable type: {problem}); hide it with SCRIPT_HIDDEN or change it")
            failed = True
        for argument in cursor.get_arguments():
            problem = None if _dependent(argument.type, parameters) else \
                type_problem(self.catalogue, argument.type, "param")
            if problem:
                self._problem(argument, f"parameter '{argument.spelling}' of {name} has type "
                                        f"'{argument.type.spelling}', which the runtime cannot register (unmappable "
                                        f"type: {problem}); hide the method with SCRIPT_HIDDEN or change it")
                failed = True
        if failed:
            return
        access = _METHOD_ACCESS.get(cursor.access_specifier, "kMethodPublic")
        pointer = self._pointer(model.owner, cursor, overloaded)
        if cursor.spelling == "Ctor" and not cursor.is_static_method():
            simple = not overloaded and not list(cursor.get_arguments()) and script_type.kind == "class"
            model.constructors.append(ConstructorModel(None if simple else pointer, [access]))
            return
        flags = [access]
        if _is_virtual(cursor) or (parameters and _overrides_dependent_base(cursor)):
            flags.append("kMethodVirtual")
            if cursor.is_pure_virtual_method():
                flags.append("kMethodAbstract")
            if _has_child(cursor, CursorKind.CXX_FINAL_ATTR) or self._seals_interface_method(script_type, cursor,
                                                                                              interfaces):
                flags.append("kMethodFinal")
        attributes = self._attributes(cursor, markers, script_type)
        arguments = list(cursor.get_arguments())
        parameter_attributes = [self._attributes(a, self._markers(a), script_type) for a in arguments]
        described = []
        if attributes or any(parameter_attributes):
            described = [ParameterModel(a.spelling, uses) for a, uses in zip(arguments, parameter_attributes)]
        model.methods.append(MethodModel(self._method_name(script_type, cursor, markers), pointer, flags, attributes,
                                         described))

    # Override names ---------------------------------------------------------------------------------
    def _method_name(self, script_type, cursor, markers):
        """An override registers under the name of the method it overrides, so the engine's lookups by name
        (an interface method's name, a base's virtual) reach it: IEnumerator's GetCurrent is registered by
        the runtime as get_Current, and so is every script class's override of it."""
        overridden = self._overridden(script_type.cursor, cursor) if _is_virtual(cursor) else None
        if overridden is None:
            return markers.name or cursor.spelling
        inherited = self._registered_name(*overridden)
        if markers.name is not None and markers.name != inherited:
            owner, method = overridden
            self._problem(cursor, f"bad marker argument: {script_type.cpp}::{cursor.spelling} overrides "
                                  f"{qualified_name(owner)}::{method.spelling}, registered as '{inherited}'; an "
                                  f"override registers under that name, not SCRIPT_NAME(\"{markers.name}\")")
        return inherited

    def _registered_name(self, record, method):
        """The name a method registers under: its SCRIPT_NAME, else that of the method it overrides, else its
        C++ name."""
        try:
            markers = read_markers(method, self._in_runtime(method))
        except MarkerError:
            markers = Markers()  # reported where the method's own class is registered
        if markers.name is not None:
            return markers.name
        overridden = self._overridden(record, method) if _is_virtual(method) else None
        return self._registered_name(*overridden) if overridden is not None else method.spelling

    def _overridden(self, record, method):
        """(record, method) of the method that `method` of `record` overrides: the nearest base class's virtual
        method of the same C++ signature, else an interface method of it; None when it overrides nothing."""
        signature = _signature(method)
        chain = self._record_base_chain(record)
        for ancestor in chain:
            for candidate in _methods(ancestor):
                if _signature(candidate) == signature and candidate.is_virtual_method():
                    return ancestor, candidate
        interfaces = []
        for owner in [record] + chain:
            interfaces.extend(self._direct_interfaces(owner))
        for interface in self._interfaces_with_bases(interfaces):
            for candidate in _methods(interface):
                if _signature(candidate) == signature:
                    return interface, candidate
        return None

    def _seals_interface_method(self, script_type, cursor, interfaces):
        """An interface method implemented without 'virtual' and overriding no base class method is final,
        as a script method implementing an interface without being virtual is."""
        if script_type.kind != "class" or "virtual" in _tokens_before_name(cursor):
            return False
        signature = _signature(cursor)
        for ancestor in self._script_base_chain(script_type):
            if any(_signature(m) == signature and m.is_virtual_method() for m in _methods(ancestor)):
                return False
        return any(_signature(m) == signature for interface in interfaces for m in _methods(interface))

    # Attributes -------------------------------------------------------------------------------------
    def _attributes(self, cursor, markers, script_type):
        uses = []
        for marker in markers.attributes:
            attribute = self._resolve_attribute(cursor, marker.name, script_type)
            if attribute is None:
                continue
            arguments, named = [], [attribute]
            for argument in marker.arguments:
                if argument.kind == "string":
                    arguments.append(f"::System::String::FromUtf8({argument.text})")
                elif argument.kind == "typeof":
                    target = self._resolve_type(cursor, argument.text)
                    if target is None:
                        break
                    named.append(target)
                    arguments.append(f"::ScriptRuntime::TypeOfArgument<{cpp(target.cpp)}>()")
                else:
                    arguments.append(argument.text)
            else:
                uses.append(AttributeUse(attribute.cpp, arguments, named))
        return uses

    def _resolve_type(self, cursor, name):
        name = name.lstrip(":")
        found = [t for t in self.catalogue.order if t.cpp == name or t.cpp.endswith("::" + name)]
        if len(found) != 1:
            what = "no script type" if not found else "several script types (" + ", ".join(t.cpp for t in found) + ")"
            self._problem(cursor, f"bad marker argument: typeof({name}) names {what}")
            return None
        return found[0]

    def _resolve_attribute(self, cursor, name, script_type):
        name = name.lstrip(":")
        wanted = {name, name + "Attribute"}
        found = []
        for candidate in self.catalogue.order:
            if candidate.kind != "class" or not self.catalogue.derives_from(candidate, _ATTRIBUTE_BASE):
                continue
            if "::" in name:
                if any(candidate.cpp == w or candidate.cpp.endswith("::" + w) for w in wanted):
                    found.append(candidate)
            elif candidate.cursor.spelling in wanted:
                found.append(candidate)
        if len(found) > 1:
            namespace = script_type.cpp.rsplit("::", 1)[0] if "::" in script_type.cpp else ""
            near = [t for t in found if t.cpp.rsplit("::", 1)[0] == namespace]
            if len(near) == 1:
                found = near
        if len(found) == 1:
            return found[0]
        if not found:
            self._problem(cursor, f"bad marker argument: unknown attribute '{name}': no script class {name} or "
                                  f"{name}Attribute derives from System::Attribute")
        else:
            self._problem(cursor, f"bad marker argument: attribute '{name}' is ambiguous: "
                                  + ", ".join(t.cpp for t in found))
        return None
