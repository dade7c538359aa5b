/*
 * Appends pairs in call order to the list that Ctor creates, so Ctor must run before Add;
 * duplicates and null members are kept as given.
 */
#include "Game/Menus/PlacedObjects/ObjectPairList.h"

#include "Game/Menus/PlacedObjects/ObjectPair.h"

namespace Brenvik
{
void ObjectPairList::Ctor()
{
    entries = ScriptRuntime::New<System::Collections::Generic::List<ObjectPair>>();
    QuarnEngine::MonoBehaviour::Ctor();
}

void ObjectPairList::Add(Ref<System::Object> first, Ref<System::Object> second)
{
    Ref<ObjectPair> pair = ScriptRuntime::New<ObjectPair>();
    pair->first = first;
    pair->second = second;
    entries->Add(pair);
}
} // namespace Brenvik
