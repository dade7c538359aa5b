/*
 * Gathers, in component order, the records of a game object's components that have marked members,
 * making the list only when the first such component turns up, so an object with none gives null
 * and no list.
 */
#include "Libraries/Diagnostics/Console/InspectedObject.h"

namespace OstrevanDiagnostics
{
using QuarnEngine::Component;
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using System::Collections::Generic::List;

Ref<InspectedObject> InspectedObject::Create(Ref<QuarnEngine::GameObject> gameObject)
{
    if (!gameObject)
        ScriptRuntime::ThrowArgumentNull("InspectedObject needs a live game object");
    Ref<System::Array<Component>> all = gameObject->GetComponents(ScriptRuntime::TypeOf<Component>());
    Ref<List<InspectedComponent>> records;
    for (int32_t i = 0; i < all->Length(); ++i)
    {
        Ref<Component> component = (*all)[i];
        // Component has its own truth test, which a destroyed component fails as a null one does;
        // the records below are plain objects, so IsNull suffices for them.
        if (!component)
            continue;
        Ref<InspectedComponent> record = InspectedComponent::Create(component, gameObject);
        if (record.IsNull())
            continue;
        if (records.IsNull())
            records = New<List<InspectedComponent>>();
        records->Add(record);
    }
    if (records.IsNull())
        return nullptr;
    Ref<InspectedObject> inspected = New<InspectedObject>();
    inspected->gameObject = gameObject;
    inspected->components = records;
    return inspected;
}
} // namespace OstrevanDiagnostics
