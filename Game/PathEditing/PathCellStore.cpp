/*
 * Keeps the cell list and grid size of one object's path and manages the path objects built from
 * it. Those objects are not listed anywhere: they are found by name under the children root each
 * time, so other children of the same root are left alone. Changed cells reach the shape component
 * only through the flag that RequestRefresh raises.
 */
#include "Game/PathEditing/PathCellStore.h"

#include "Game/LevelObjectLinks/LevelObjectLink.h"
#include "Game/LevelObjectLinks/LevelObjectRoot.h"
#include "Game/PathEditing/PathGridEditor.h"
#include "Libraries/Plugins/ShapeComponent.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"

#include <cstring>

namespace Brenvik
{
void PathCellStore::Ctor()
{
    cells = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    // A store made here holds this editor's indices; level data overwrites both fields.
    gridSize = QuarnEngine::Vector2{static_cast<float>(PathGridEditor::kWidth), static_cast<float>(PathGridEditor::kHeight)};
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> PathCellStore::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> PathCellStore::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of(
        Ostrevan::ExtendedBehaviour::OnInitialize(),
        Ref<System::Object>(ResolveComponent<LevelObjectRoot>(this, root, Ref<System::String>(), false, false)));
}

Ref<QuarnEngine::Transform> PathCellStore::ChildrenRoot()
{
    // Looked up on demand, so the method also works before Initialize has resolved root.
    if (!root)
        root = get_gameObject()->GetComponent<LevelObjectRoot>();
    if (root && root->childrenRoot)
        return root->childrenRoot;
    Ref<LevelObjectLink> link = get_gameObject()->GetComponent<LevelObjectLink>();
    return link ? link->childrenRoot : Ref<QuarnEngine::Transform>();
}

bool PathCellStore::IsPathChild(const Ref<QuarnEngine::Transform>& child)
{
    if (!child)
        return false;
    const Ref<System::String> name = child->get_gameObject()->get_name();
    // The whole name must match: a child named "Path 1" is not a path child.
    return name && name->ToUtf8() == kPathChildName;
}

void PathCellStore::ResetCells()
{
    if (!cells)
        cells = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    cells->Clear();
    gridSize = QuarnEngine::Vector2{0.0f, 0.0f};
    DestroyPathChildren();
    RequestRefresh();
}

void PathCellStore::DestroyPathChildren()
{
    Ref<QuarnEngine::Transform> children = ChildrenRoot();
    if (!children)
        return;
    // Counts down, so a child that leaves the list during the loop does not shift those still to
    // be visited.
    for (int32_t i = children->get_childCount() - 1; i >= 0; --i)
    {
        Ref<QuarnEngine::Transform> child = children->GetChild(i);
        if (IsPathChild(child))
            Ostrevan::PoolExtensions::Destroy(child->get_gameObject());
    }
}

void PathCellStore::SetPathChildrenActive(bool active)
{
    // Recorded before the early return below, so get_PathChildrenActive gives the last request
    // even when there is no children root.
    pathChildrenActive = active;
    Ref<QuarnEngine::Transform> children = ChildrenRoot();
    if (!children)
        return;
    for (int32_t i = 0; i < children->get_childCount(); ++i)
    {
        Ref<QuarnEngine::Transform> child = children->GetChild(i);
        if (IsPathChild(child))
            child->get_gameObject()->SetActive(active);
    }
}

void PathCellStore::RequestRefresh()
{
    if (Ref<OstrevanPlugins::ShapeComponent> shape = get_gameObject()->GetComponent<OstrevanPlugins::ShapeComponent>())
        shape->set_NeedsRefresh(true);
}
} // namespace Brenvik
