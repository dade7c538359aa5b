/*
 * Answers questions about behaviour classes by reading script attributes through the runtime's
 * class data. The queries other than the execution order walk from the given class through its
 * parents and stop before MonoBehaviour. Each level is examined for its own attributes, so
 * inheritance comes from the walk and each query decides which level wins. The public queries
 * first make sure that the shared one-element type arrays exist.
 */
#include "ScriptAPI/Core/AttributeHelperEngine.h"

#include "ScriptAPI/Core/Attributes.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <vector>

namespace QuarnEngine
{
namespace AttributeHelperEngineCpp
{
using ScriptRuntime::Class;
using ScriptRuntime::Ref;

Class* ClassOfType(const Ref<System::Type>& type)
{
    // A null type becomes a null class, which ends the walks below before their first step and
    // gives the "none" answer.
    return type.IsNull() ? nullptr : type->GetRuntimeClass();
}

// The class's own attributes of class A (inherited ones not counted), in declaration order.
template <class A> std::vector<Ref<A>> OwnAttributes(Class* klass)
{
    std::vector<Ref<A>> found;
    const int32_t info = klass->GetAttributeInfo();
    // A negative index means there is no attribute data. The containment test also avoids
    // constructing attribute objects when none of class A is present.
    if (info < 0 || !ScriptRuntime::AttributesContain(info, ScriptRuntime::ClassOf<A>()))
        return found;
    ScriptRuntime::ArrayObject* all = ScriptRuntime::ConstructAttributes(info);
    // Construction yields the class's attributes of other kinds too; the As cast gives null for
    // those and they are skipped.
    for (int64_t i = 0; i < all->GetLength(); ++i)
        if (Ref<A> attribute = ScriptRuntime::As<A>(all->GetObject(i)); !attribute.IsNull())
            found.push_back(attribute);
    return found;
}

// Answers from the attribute data alone, without constructing attribute objects, which is enough
// when only presence matters.
template <class A> bool CarriesOwn(Class* klass)
{
    const int32_t info = klass->GetAttributeInfo();
    return info >= 0 && ScriptRuntime::AttributesContain(info, ScriptRuntime::ClassOf<A>());
}

Ref<System::Array<System::Type>> OneTypeArray(Class* klass)
{
    Ref<System::Array<System::Type>> array = System::Array<System::Type>::New(1);
    (*array)[0] = Ref<System::Type>(klass->GetSystemType());
    return array;
}
} // namespace AttributeHelperEngineCpp

void AttributeHelperEngine::InitializeStatics()
{
    using namespace AttributeHelperEngineCpp;
    // _requireComponentArray is assigned last below, so once it is set the other two are set as
    // well. Keep that order if another array is added.
    if (!_requireComponentArray.IsNull())
        return;
    _disallowMultipleComponentArray = OneTypeArray(ScriptRuntime::ClassOf<DisallowMultipleComponent>());
    _executeInEditModeArray = OneTypeArray(ScriptRuntime::ClassOf<ExecuteInEditMode>());
    _requireComponentArray = OneTypeArray(ScriptRuntime::ClassOf<RequireComponent>());
}

ScriptRuntime::Ref<System::Type>
AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(ScriptRuntime::Ref<System::Type> type)
{
    SCRIPT_FRAME();
    using namespace AttributeHelperEngineCpp;
    InitializeStatics();
    Class* const stop = ScriptRuntime::ClassOf<MonoBehaviour>();
    Class* found = nullptr;
    // With Enemy below Actor below MonoBehaviour and the attribute on both, found is first Enemy
    // and then Actor, so Actor is returned.
    for (Class* klass = ClassOfType(type); klass != nullptr && klass != stop; klass = klass->GetParent())
        if (CarriesOwn<DisallowMultipleComponent>(klass))
            found = klass; // keeps going: the one nearest to MonoBehaviour wins
    return found != nullptr ? Ref<System::Type>(found->GetSystemType()) : Ref<System::Type>();
}

ScriptRuntime::Ref<System::Array<System::Type>>
AttributeHelperEngine::GetRequiredComponents(ScriptRuntime::Ref<System::Type> type)
{
    SCRIPT_FRAME();
    using namespace AttributeHelperEngineCpp;
    InitializeStatics();
    Class* const stop = ScriptRuntime::ClassOf<MonoBehaviour>();
    // Records that an attribute was met, not that a type was listed: an attribute whose three
    // slots are null still leads to an empty array and not to null.
    bool listMade = false;
    std::vector<Ref<System::Type>> list;
    for (Class* klass = ClassOfType(type); klass != nullptr && klass != stop; klass = klass->GetParent())
    {
        const std::vector<Ref<RequireComponent>> attributes = OwnAttributes<RequireComponent>(klass);
        for (const Ref<RequireComponent>& attribute : attributes)
        {
            // The shortcut needs an untouched list, otherwise types gathered from derived classes
            // would be lost. If Base, directly below MonoBehaviour, has one attribute naming X,
            // the result is X, null, null. The same comes back for a derived class without the
            // attribute, but a derived class naming Y gives the two-element list Y, X.
            if (!listMade && attributes.size() == 1 && klass->GetParent() == stop)
            {
                Ref<System::Array<System::Type>> slots = System::Array<System::Type>::New(3);
                (*slots)[0] = attribute->m_Type0;
                (*slots)[1] = attribute->m_Type1;
                (*slots)[2] = attribute->m_Type2;
                return slots;
            }
            listMade = true;
            // On this path null slots are dropped, while a type named more than once stays in the
            // list each time.
            for (const Ref<System::Type>* slot : {&attribute->m_Type0, &attribute->m_Type1, &attribute->m_Type2})
                if (!slot->IsNull())
                    list.push_back(*slot);
        }
    }
    if (!listMade)
        return Ref<System::Array<System::Type>>();
    Ref<System::Array<System::Type>> result = System::Array<System::Type>::New(static_cast<int32_t>(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
        (*result)[static_cast<int32_t>(i)] = list[i];
    return result;
}

int32_t AttributeHelperEngine::CheckIsEditorScript(ScriptRuntime::Ref<System::Type> type)
{
    SCRIPT_FRAME();
    using namespace AttributeHelperEngineCpp;
    InitializeStatics();
    Class* const stop = ScriptRuntime::ClassOf<MonoBehaviour>();
    for (Class* klass = ClassOfType(type); klass != nullptr && klass != stop; klass = klass->GetParent())
    {
        // Tested first, so a class with both attributes gives 2. The nearest class still decides:
        // ExecuteInEditMode on a derived class gives 1 even if its base carries ExecuteAlways.
        if (CarriesOwn<ExecuteAlways>(klass))
            return 2;
        if (CarriesOwn<ExecuteInEditMode>(klass))
            return 1;
    }
    return 0;
}

int32_t AttributeHelperEngine::GetDefaultExecutionOrderFor(ScriptRuntime::Ref<System::Type> type)
{
    SCRIPT_FRAME();
    using namespace AttributeHelperEngineCpp;
    InitializeStatics();
    Class* klass = ClassOfType(type);
    if (klass == nullptr)
        return 0;
    // There is no walk through the parents here: a class derived from one with order 50 gets 0
    // unless it carries the attribute itself.
    const std::vector<Ref<DefaultExecutionOrder>> attributes = OwnAttributes<DefaultExecutionOrder>(klass);
    // If there were several, the first in declaration order would count. The empty test has to
    // come first, because front() on an empty vector is undefined.
    return attributes.empty() ? 0 : attributes.front()->get_order();
}
} // namespace QuarnEngine
