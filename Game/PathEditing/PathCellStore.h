#pragma once
// PathCellStore: the painted path of a level object, kept on the object: the cell indices of its path on
// the path grid, in painting order, and the path objects built from them (the children of the object's
// link root), hidden while the path is edited. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class PathCellStore final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(PathCellStore, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    // Shows or hides every child of the object's link root (nothing without a link or root).
    void SetPathChildrenActive(bool active);
    bool get_PathChildrenActive() const { return pathChildrenActive; }

    Ref<System::Collections::Generic::List<int32_t>> cells;
    bool pathChildrenActive = true;
};
} // namespace Brenvik
