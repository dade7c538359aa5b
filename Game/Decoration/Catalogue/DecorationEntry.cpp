#include "Game/Decoration/Catalogue/DecorationEntry.h"

#include "Game/Decoration/Catalogue/DecorationCatalogue.h"

namespace Brenvik
{
namespace
{
Ref<DecorationCatalogue> SceneCatalogue()
{
    Ref<DecorationCatalogue> catalogue = QuarnEngine::Object::FindObjectOfType<DecorationCatalogue>();
    if (!catalogue)
        ScriptRuntime::ThrowNullReference();
    return catalogue;
}
} // namespace

Ref<PrefabList> DecorationEntry::GetPrefabs()
{
    return SceneCatalogue()->FindGroupPrefabs(groupName);
}

Ref<DecorationSettings> DecorationEntry::GetSettings()
{
    return SceneCatalogue()->FindSettings(settingsName);
}
} // namespace Brenvik
