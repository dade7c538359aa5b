#include "Game/Decoration/Catalogue/DecorationCatalogue.h"

namespace Brenvik
{
namespace
{
// The first record whose name equals the given one (ordinal); a record without a name stops the search.
template <class T> Ref<T> FirstNamed(const Ref<System::Collections::Generic::List<T>>& records, Ref<System::String> name)
{
    if (!records)
        ScriptRuntime::ThrowNullReference();
    for (int32_t i = 0; i < records->Count(); ++i)
    {
        Ref<T> record = (*records)[i];
        if (!record || !record->name)
            ScriptRuntime::ThrowNullReference();
        if (System::String::Equals(record->name.Get(), name.Get()))
            return record;
    }
    return {};
}
} // namespace

void DecorationCatalogue::Ctor()
{
    QuarnEngine::MonoBehaviour::Ctor();
    groups = ScriptRuntime::New<System::Collections::Generic::List<DecorationGroup>>();
    settings = ScriptRuntime::New<System::Collections::Generic::List<DecorationSettings>>();
    tileSets = ScriptRuntime::New<System::Collections::Generic::List<DecorationTileSet>>();
}

Ref<PrefabList> DecorationCatalogue::FindGroupPrefabs(Ref<System::String> groupName)
{
    Ref<DecorationGroup> group = FirstNamed(groups, groupName);
    return group ? group->prefabs : Ref<PrefabList>();
}

Ref<DecorationSettings> DecorationCatalogue::FindSettings(Ref<System::String> settingsName)
{
    return FirstNamed(settings, settingsName);
}
} // namespace Brenvik
