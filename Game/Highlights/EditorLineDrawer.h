#pragma once
// EditorLineDrawer: the one place the level editor draws straight world-space lines (connections,
// the connection preview). Callers keep their EditorLine objects, change them and hand them in again;
// the drawer holds them by reference, once each. Any change marks it dirty, and the next late update
// replaces every line object at once (one copy of linePrefab under lineContainer per line, from the pool,
// drawn at z 0), so however many changes arrive in a frame it rebuilds at most once. In a level made in
// the editor it warms the pool with one copy, returned at once, after its initialisation. EditorLine: a line's world x and y
// ends and its colour. Main thread.
#include "Game/Highlights/EditorLine.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

using EditorLineList = System::Collections::Generic::List<EditorLine>;

class EditorLineDrawer final : public Ostrevan::Singleton<EditorLineDrawer>
{
    SCRIPT_CLASS(EditorLineDrawer, Ostrevan::Singleton<EditorLineDrawer>)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;

    // Listed once however often added; marks dirty either way.
    void Add(Ref<EditorLine> line);
    // Marks dirty only when the line was listed.
    void Remove(Ref<EditorLine> line);
    void AddRange(Ref<EditorLineList> range);
    void RemoveRange(Ref<EditorLineList> range);
    void Clear();
    void SetDirty() { dirty = true; }
    Ref<EditorLineList> get_Lines() { return lines; }
    // A null list reads as an empty one.
    void set_Lines(Ref<EditorLineList> value);
    // The line container's own active state; false without a container.
    bool get_Visible();
    void set_Visible(bool value);

    void LateUpdate();
    // The line objects of the listed lines, made afresh; nothing without a container or prefab.
    void Rebuild();

    Ref<QuarnEngine::Transform> lineContainer;
    Ref<QuarnEngine::GameObject> linePrefab;
    Ref<EditorLineList> lines;
    bool dirty = false;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
