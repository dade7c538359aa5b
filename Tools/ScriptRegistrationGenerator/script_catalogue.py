"""Every script type the parse can see (the module's own and those its headers include), found by what the
SCRIPT_ macros inject: ScriptSelf and a kind marker in classes, interfaces and structs, a ClassTraits
specialisation for enums. Runtime templates (arrays, lists, delegates) are known by their template names;
class and interface templates carrying SCRIPT_CLASS or SCRIPT_INTERFACE are script types whose instances
register on first use."""

from dataclasses import dataclass

from clang.cindex import CursorKind, conf

# Namespaces that hold no script types; skipping them keeps the walk short.
_SKIPPED_NAMESPACES = frozenset(["std", "__gnu_cxx", "__cxxabiv1", "testing", "benchmark"])
_RECORD_KINDS = (CursorKind.CLASS_DECL, CursorKind.STRUCT_DECL)
# The root of every script class: the runtime's System::Object carries no SCRIPT_CLASS.
ROOT_CLASS = "System::Object"


@dataclass
class ScriptType:
    kind: str  # "class", "interface", "struct" or "enum"
    cursor: object  # the definition
    cpp: str  # the qualified C++ name, without a leading "::"
    parameters: tuple = ()  # a class template's parameter names; empty for every other type
    value_parameters: tuple = ()  # a class template's non-type parameter names (not registrable)

    @property
    def usr(self):
        return self.cursor.get_usr()

    @property
    def keyword(self):
        """"class" or "struct", as the template's definition says after its parameter list."""
        depth = 0
        for token in self.cursor.get_tokens():
            text = token.spelling
            if text == "<":
                depth += 1
            elif text == ">":
                depth -= 1
            elif text == ">>":
                depth -= 2
            elif depth == 0 and text in ("class", "struct"):
                return text
        return "class"


def qualified_name(cursor):
    parts = []
    while cursor is not None and cursor.kind != CursorKind.TRANSLATION_UNIT:
        parts.append(cursor.spelling)
        cursor = cursor.semantic_parent
    return "::".join(reversed(parts))


def _child_names(cursor):
    return {child.spelling for child in cursor.get_children()
            if child.kind in (CursorKind.TYPE_ALIAS_DECL, CursorKind.TYPEDEF_DECL, CursorKind.VAR_DECL)}


class ScriptCatalogue:
    def __init__(self, translation_unit):
        self.translation_unit = translation_unit
        self.types = {}  # USR -> ScriptType
        self.order = []  # ScriptTypes in the order the parse declares them
        self.managed_templates = set()  # qualified template names whose instances are script types
        self.value_templates = set()  # those of them whose instances are structs (Nullable, KeyValuePair)
        self.interface_templates = set()  # those of them whose instances are script interfaces
        self._enum_usrs = set()
        self._bases = {}  # id(ScriptType) -> (the type, its bases), see bases()
        self._sequence = []  # script records and every enum, in declaration order
        self._walk(translation_unit.cursor)
        for script_type in self._sequence:
            if script_type.kind == "enum" and script_type.usr not in self._enum_usrs:
                continue
            if script_type.usr not in self.types:
                self.types[script_type.usr] = script_type
                self.order.append(script_type)

    def _walk(self, parent):
        for cursor in parent.get_children():
            kind = cursor.kind
            if kind == CursorKind.NAMESPACE:
                if cursor.spelling not in _SKIPPED_NAMESPACES:
                    self._walk(cursor)
            elif kind == CursorKind.LINKAGE_SPEC:
                self._walk(cursor)
            elif kind in _RECORD_KINDS and cursor.is_definition():
                self._record(cursor)
            elif kind in (CursorKind.CLASS_TEMPLATE, CursorKind.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION):
                names = _child_names(cursor)
                if "kScriptValueType" in names and "ScriptSelf" in names:
                    self.value_templates.add(qualified_name(cursor))
                elif "ScriptSelf" in names or "kScriptFacade" in names:
                    self.managed_templates.add(qualified_name(cursor))
                    # A module's interface templates carry the interface marker; the runtime's generic
                    # interfaces carry no base alias (classes name theirs, ScriptBase).
                    if "kScriptInterface" in names or \
                            ("ScriptSelf" in names and not names & {"ScriptBase", "kScriptFacade", "s_ScriptClass"}):
                        self.interface_templates.add(qualified_name(cursor))
                if kind == CursorKind.CLASS_TEMPLATE and cursor.is_definition() and "s_ScriptClass" in names and \
                        not names & {"kScriptFacade", "kScriptValueType"}:
                    self._class_template(cursor, "interface" if "kScriptInterface" in names else "class")
            elif kind == CursorKind.ENUM_DECL and cursor.is_definition():
                self._sequence.append(ScriptType("enum", cursor, qualified_name(cursor)))

    def _class_template(self, cursor, kind):
        """A script class or interface template: its instances register on first use, described by the
        generator."""
        children = list(cursor.get_children())
        parameters = tuple(c.spelling for c in children if c.kind == CursorKind.TEMPLATE_TYPE_PARAMETER)
        values = tuple(c.spelling for c in children if c.kind in (CursorKind.TEMPLATE_NON_TYPE_PARAMETER,
                                                                   CursorKind.TEMPLATE_TEMPLATE_PARAMETER))
        self._sequence.append(ScriptType(kind, cursor, qualified_name(cursor), parameters, values))

    def _record(self, cursor):
        if cursor.spelling == "ClassTraits":  # SCRIPT_ENUM's specialisation marks its enum
            argument = cursor.type.get_template_argument_type(0).get_canonical()
            if argument.kind.name == "ENUM":
                self._enum_usrs.add(argument.get_declaration().get_usr())
            return
        names = _child_names(cursor)
        if "ScriptSelf" in names:
            if "kScriptInterface" in names:
                kind = "interface"
            elif "kScriptValueType" in names:
                kind = "struct"
            else:
                kind = "class"
            self._sequence.append(ScriptType(kind, cursor, qualified_name(cursor)))
        self._walk(cursor)  # nested types

    def find(self, cursor):
        """The script type of a declaration (any declaration of it), or None."""
        if cursor is None:
            return None
        found = self.types.get(cursor.get_usr())
        if found is None and cursor.kind in _RECORD_KINDS:
            template = conf.lib.clang_getSpecializedCursorTemplate(cursor)  # an instance: its template
            if template is not None and not template.kind.is_invalid():
                found = self.types.get(template.get_usr())
        return found

    def of_type(self, clang_type):
        return self.find(clang_type.get_canonical().get_declaration())

    def is_root(self, clang_type):
        canonical = clang_type.get_canonical()
        return canonical.kind.name == "RECORD" and qualified_name(canonical.get_declaration()) == ROOT_CLASS

    def is_interface_instance(self, clang_type):
        """Whether the type is an instance of an interface template: the runtime's own generic interfaces
        (IEqualityComparer<T>) or a module's interface template."""
        return self.template_name(clang_type) in self.interface_templates

    def template_name(self, clang_type):
        """"System::Collections::Generic::List" for an instance of that template, else None."""
        canonical = clang_type.get_canonical()
        if canonical.get_num_template_arguments() < 0:
            return None
        return qualified_name(canonical.get_declaration())

    def is_managed(self, clang_type):
        """Whether a Ref<T> may hold this T: a script class or interface, System::Object, or an
        instance of a runtime template (arrays, lists, delegates)."""
        canonical = clang_type.get_canonical()
        if canonical.kind.name != "RECORD":
            return False
        if self.is_root(canonical):
            return True
        script_type = self.of_type(canonical)
        if script_type is not None:
            return script_type.kind in ("class", "interface")
        return self.template_name(canonical) in self.managed_templates

    def bases(self, script_type):
        """(clang type, base specifier cursor) of each direct base, in declaration order. Kept for each
        type (by identity, the type held with it): the model asks for them hundreds of thousands of
        times, and each walk of a class's children costs a pass over all its members."""
        known = self._bases.get(id(script_type))
        if known is None or known[0] is not script_type:
            known = (script_type, [(child.type, child) for child in script_type.cursor.get_children()
                                   if child.kind == CursorKind.CXX_BASE_SPECIFIER])
            self._bases[id(script_type)] = known
        return list(known[1])

    def derives_from(self, script_type, ancestor_cpp):
        current = script_type
        while current is not None and current.kind == "class":
            if current.cpp == ancestor_cpp:
                return True
            bases = self.bases(current)
            if not bases:
                return False
            current = self.of_type(bases[0][0])
        return False
