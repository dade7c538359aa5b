"""Which C++ types the runtime can register, by where they appear (instance or static field, parameter,
result). Mirrors the runtime's ClassTraits and MethodThunk.h: a type passing here compiles there."""

_PRIMITIVES = frozenset(["BOOL", "CHAR16", "SCHAR", "UCHAR", "SHORT", "USHORT", "INT", "UINT", "LONG", "ULONG",
                         "LONGLONG", "ULONGLONG", "FLOAT", "DOUBLE"])
_REF = "ScriptRuntime::Ref"
_OUT = "ScriptRuntime::Out"


def _value_problem(catalogue, clang_type):
    """None when a value of this type can sit in a field, a list slot or a by-value parameter."""
    canonical = clang_type.get_canonical()
    kind = canonical.kind.name
    if kind in _PRIMITIVES:
        return None
    if kind == "POINTER":
        pointee = canonical.get_pointee()
        if pointee.kind.name == "VOID" and not pointee.is_const_qualified():
            return None  # System.IntPtr
        if catalogue.is_managed(pointee):
            return "a raw pointer to a script object: hold it as Ref<T> (counted and traced)"
        return "a pointer that is not void* (System.IntPtr)"
    if kind == "ENUM":
        script_type = catalogue.of_type(canonical)
        return None if script_type is not None else "an enum without SCRIPT_ENUM"
    if kind == "RECORD":
        template = catalogue.template_name(canonical)
        if template == _REF:
            target = canonical.get_template_argument_type(0)
            if catalogue.is_managed(target):
                return _element_problem(catalogue, target)
            return f"Ref<{target.spelling}>: not a script class, interface, array, list or delegate"
        if template == _OUT:
            return "Out<T> outside a parameter list"
        script_type = catalogue.of_type(canonical)
        if script_type is not None and script_type.kind == "struct":
            return None
        if template in catalogue.value_templates:  # the runtime's generic structs: Nullable<T>, ...
            return None
        if catalogue.is_managed(canonical):
            return "a script object by value: hold it as Ref<T>"
        return "not a script type, primitive, enum, struct or Ref<T>"
    return "not a type the script runtime knows"


def _element_problem(catalogue, clang_type):
    """For arrays and lists, their element types must be registrable too."""
    template = catalogue.template_name(clang_type)
    if template in ("System::Array", "System::Collections::Generic::List"):
        element = clang_type.get_canonical().get_template_argument_type(0)
        if catalogue.is_managed(element):
            return _element_problem(catalogue, element)
        problem = _value_problem(catalogue, element)
        return f"elements of {template}: {problem}" if problem else None
    return None


def type_problem(catalogue, clang_type, role):
    """None when the type registers in that role ("field", "static", "param", "return"), else why not."""
    canonical = clang_type.get_canonical()
    kind = canonical.kind.name
    if kind == "VOID":
        return None if role == "return" else "void"
    if role == "param":
        if kind == "LVALUEREFERENCE":
            target = canonical.get_pointee()
            if target.is_const_qualified():
                return _param_value_problem(catalogue, target)  # const T&: by value
            if catalogue.is_managed(target):
                return "a reference to a script object: take Ref<T> (or Ref<T>& to replace the caller's)"
            return _value_problem(catalogue, target)  # T&: by reference (script ref)
        if kind == "RECORD" and catalogue.template_name(canonical) == _OUT:
            target = canonical.get_template_argument_type(0)
            problem = _value_problem(catalogue, target)
            return f"Out<{target.spelling}>: {problem}" if problem else None
        return _param_value_problem(catalogue, canonical)
    if kind in ("LVALUEREFERENCE", "RVALUEREFERENCE"):
        return "a reference outside a parameter list"
    if role == "return" and kind == "POINTER" and catalogue.is_managed(canonical.get_pointee()):
        return None  # returned objects are kept alive until the caller's safe point
    if role == "field" and canonical.is_const_qualified() and catalogue.template_name(canonical) == _REF:
        return "a const Ref<T> field (the collector clears traced fields of collected cycles)"
    return _value_problem(catalogue, canonical)


def _param_value_problem(catalogue, clang_type):
    canonical = clang_type.get_canonical()
    if canonical.kind.name == "POINTER" and catalogue.is_managed(canonical.get_pointee()):
        return None  # T*: the object, checked for its class on entry
    return _value_problem(catalogue, canonical)
