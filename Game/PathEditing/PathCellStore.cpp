#include "Game/PathEditing/PathCellStore.h"

#include "Game/LevelEditor/LevelObjectLink.h"
#include "ScriptAPI/GameObject.h"
#include "ScriptAPI/Transform.h"

namespace Brenvik
{
void PathCellStore::Ctor()
{
    cells = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

void PathCellStore::SetPathChildrenActive(bool active)
{
    pathChildrenActive = active;
    Ref<LevelObjectLink> link = get_gameObject()->GetComponent<LevelObjectLink>();
    if (!link || !link->childrenRoot)
        return;
    for (int32_t i = 0; i < link->childrenRoot->get_childCount(); ++i)
        link->childrenRoot->GetChild(i)->get_gameObject()->SetActive(active);
}
} // namespace Brenvik
