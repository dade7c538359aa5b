#include "Libraries/StandardScripts/Values/ValueNode.h"

#include "Libraries/StandardScripts/Values/TwoSourceValueNode.h"

namespace Ostrevan
{
bool ValueNodeSupport::IsEnumerableClass(ScriptRuntime::Class* cls)
{
    return cls != nullptr && cls->IsSubclassOf(ScriptRuntime::ClassOf<System::Collections::IEnumerable>(), true);
}

bool ValueNodeSupport::HasValue(System::Object* source)
{
    if (source == nullptr)
        return false;
    Ref<IValueSource> valueSource = ScriptRuntime::As<IValueSource>(source);
    return valueSource.IsNull() || valueSource->get_HasValue();
}

bool ValueNodeSupport::ObjectsEqual(System::Object* a, System::Object* b)
{
    if (a == b)
        return true;
    return a != nullptr && b != nullptr && a->Equals(b);
}

void ValueNodeSupport::ThrowNotImplemented()
{
    ScriptRuntime::RaiseNew<System::NotImplementedException>("The method or operation is not implemented.");
}

// The instances the library itself offers: a truth value, a four-byte number and references, and the
// two-source node for a truth value and for a reference result.
template class ValueNode<bool>;
template class ValueNode<int32_t>;
template class ValueNode<System::Object>;
template class TwoSourceValueNode<bool, bool, bool>;
template class TwoSourceValueNode<System::Object, System::Object, System::Object>;
} // namespace Ostrevan
