#pragma once
// PathCellStore: the painted path of a level object, kept on the object: the cell indices of its path on
// the path grid, in painting order, with the grid size they were stored with, and the path objects built
// from them (the children of the object's children root that carry the path-child name), hidden while
// the path is edited. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class LevelObjectRoot;

class PathCellStore final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(PathCellStore, Ostrevan::ExtendedBehaviour)

public:
    // The game-object name of every built path object. Our text.
    SCRIPT_HIDDEN static constexpr const char* kPathChildName = "Path";

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    // The level-object component's children root; an object without one gives its link's root, so the
    // built paths are found where the editor puts them.
    Ref<QuarnEngine::Transform> ChildrenRoot();
    // Empties the cells, sets the grid size to (0, 0), destroys the path objects and asks for a refresh.
    void ResetCells();
    // Destroys every path object pool-aware (deferred).
    void DestroyPathChildren();
    // Shows or hides every path object.
    void SetPathChildrenActive(bool active);
    bool get_PathChildrenActive() const { return pathChildrenActive; }
    // Sets the refresh flag of the object's shape component, when it has one.
    void RequestRefresh();

    QuarnEngine::Vector2 gridSize{};
    Ref<System::Collections::Generic::List<int32_t>> cells;
    Ref<LevelObjectRoot> root;
    bool pathChildrenActive = true;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
    SCRIPT_HIDDEN static bool IsPathChild(const Ref<QuarnEngine::Transform>& child);
};
} // namespace Brenvik
