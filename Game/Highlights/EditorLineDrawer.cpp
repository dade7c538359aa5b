/*
 * Collects the lines to show and turns them into pooled line objects, at most once per late
 * update. The list operations only change the list and set the dirty flag; LateUpdate sees the
 * flag and has Rebuild replace all the objects under the container. Calling Rebuild directly draws
 * at once and leaves the flag as it is.
 */
#include "Game/Highlights/EditorLineDrawer.h"

#include "Game/Highlights/EditorLine.h"
#include "Game/LevelState/LevelSource.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "ScriptAPI/Core/LineRenderer.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Brenvik
{
void EditorLineDrawer::Ctor()
{
    lines = ScriptRuntime::New<EditorLineList>();
    Ostrevan::Singleton<EditorLineDrawer>::Ctor();
}

Ref<System::Object> EditorLineDrawer::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> EditorLineDrawer::InitializeSteps()
{
    // The base initialisation has to finish before the level is looked up.
    co_yield Ostrevan::Singleton<EditorLineDrawer>::OnInitialize();
    Ref<LevelSource> level = Find<LevelSource>(this, Ref<System::String>());
    // The warm-up copy goes back to the pool at once: left in the scene it would draw a stray line.
    if (level && level->get_HasLevel() && level->IsEditorLevel() && linePrefab)
        Ostrevan::ObjectPoolController::DestroyImmediate(
            Ostrevan::ObjectPoolController::Instantiate(linePrefab, Ref<QuarnEngine::Transform>()));
}

void EditorLineDrawer::Add(Ref<EditorLine> line)
{
    if (!lines->Contains(line))
        lines->Add(line);
    // Set even for a line already listed, because its owner may have moved or recoloured it since
    // the last rebuild.
    dirty = true;
}

void EditorLineDrawer::Remove(Ref<EditorLine> line)
{
    if (lines->Remove(line))
        dirty = true;
}

void EditorLineDrawer::AddRange(Ref<EditorLineList> range)
{
    if (!range)
        return;
    for (int32_t i = 0; i < range->Count(); ++i)
        Add((*range)[i]);
}

void EditorLineDrawer::RemoveRange(Ref<EditorLineList> range)
{
    if (!range)
        return;
    for (int32_t i = 0; i < range->Count(); ++i)
        Remove((*range)[i]);
}

void EditorLineDrawer::Clear()
{
    lines->Clear();
    dirty = true;
}

void EditorLineDrawer::set_Lines(Ref<EditorLineList> value)
{
    // The given list itself is adopted, not a copy, so later Add and Remove calls change the
    // caller's list too. The fallback keeps the member non-null for the methods that use it
    // unchecked.
    lines = value ? value : ScriptRuntime::New<EditorLineList>();
    dirty = true;
}

bool EditorLineDrawer::get_Visible()
{
    return lineContainer && lineContainer->get_gameObject()->get_activeSelf();
}

void EditorLineDrawer::set_Visible(bool value)
{
    if (lineContainer)
        lineContainer->get_gameObject()->SetActive(value);
}

void EditorLineDrawer::LateUpdate()
{
    if (!dirty)
        return;
    // Cleared before the rebuild, so a change marked while it runs is kept for the next late
    // update.
    dirty = false;
    Rebuild();
}

void EditorLineDrawer::Rebuild()
{
    if (!lineContainer || !linePrefab)
        return;
    // The old objects go first; otherwise each rebuild would add a second set on top of them.
    Ostrevan::PoolExtensions::DestroyChildrenImmediate(lineContainer);
    for (int32_t i = 0; i < lines->Count(); ++i)
    {
        Ref<EditorLine> line = (*lines)[i];
        if (!line)
            continue;
        Ref<QuarnEngine::GameObject> made = Ostrevan::ObjectPoolController::Instantiate(linePrefab, lineContainer);
        Ref<QuarnEngine::LineRenderer> renderer = made->GetComponent<QuarnEngine::LineRenderer>();
        // A prefab without a line renderer still leaves its copy under the container, but with no
        // ends or colour set.
        if (!renderer)
            continue;
        // The count comes first because positions 0 and 1 must exist before they are written.
        renderer->set_positionCount(2);
        renderer->SetPosition(0, QuarnEngine::Vector3{line->start.x, line->start.y, 0.0f});
        renderer->SetPosition(1, QuarnEngine::Vector3{line->end.x, line->end.y, 0.0f});
        renderer->set_startColor(line->color);
        renderer->set_endColor(line->color);
    }
}
} // namespace Brenvik
