/*
 * Resolves a lookup by walking up from the start object, taking the first component that fits.
 */
#include "Libraries/StandardScripts/Behaviours/ComponentResolvers.h"

#include "Libraries/StandardScripts/Behaviours/ComponentRegistry.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Ostrevan
{
Ref<System::Object> DefaultComponentResolver::Resolve(Ref<QuarnEngine::Transform> start, Ref<System::Type> type,
                                                      Ref<System::String> name, Ref<QuarnEngine::Component> requester,
                                                      bool includeInactive)
{
    // Reached for a lookup from the parent of a root object, where start is null.
    if (!start)
        return Ref<System::Object>();
    Ref<System::Array<QuarnEngine::Component>> found = start->get_gameObject()->GetComponentsInParent(type, includeInactive);
    bool anyName = System::String::IsNullOrEmpty(name.Get());
    for (int32_t i = 0; i < found->Length(); ++i)
    {
        Ref<QuarnEngine::Component> component = (*found)[i];
        // An unnamed lookup returns the first match without comparing it with the requester, so a
        // behaviour asking for its own type can get itself; only the named path below skips it.
        if (anyName)
            return Ref<System::Object>(component);
        if (component.GetObject() != requester.GetObject() && ComponentRegistry::NameMatches(Ref<System::Object>(component), name))
            return Ref<System::Object>(component);
    }
    return Ref<System::Object>();
}
} // namespace Ostrevan
