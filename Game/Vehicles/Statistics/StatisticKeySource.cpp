/*
 * Finds the object under which a component's reports are grouped.
 */
#include "Game/Vehicles/Statistics/StatisticKeySource.h"

#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
Ref<System::Object> StatisticKeySource::KeyOf(Ref<QuarnEngine::Component> source)
{
    if (!source)
        return nullptr;
    Ref<StatisticKeySource> keyed = source->GetComponent<StatisticKeySource>();
    // A key source whose key is unset falls through to the game object.
    if (keyed && keyed->key)
        return keyed->key;
    return source->get_gameObject();
}
} // namespace Brenvik
