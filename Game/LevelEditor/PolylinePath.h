#pragma once
// PolylinePath: the route of a path object, its points as offsets in x and y from the component's
// position, in travel order. Scene data; main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Vector2.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class PolylinePath final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(PolylinePath, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    int32_t get_Count() { return points->Count(); }
    // Point i in world x and y.
    QuarnEngine::Vector2 GetPoint(int32_t index);

    Ref<System::Collections::Generic::List<QuarnEngine::Vector2>> points;
};

// EditorObjectFlag: a switch an editor object's children carry where one of its parts changes the room
// it needs (an object with a low canopy needs its overhead room one row lower). Scene data.
class EditorObjectFlag final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(EditorObjectFlag, Ostrevan::ExtendedBehaviour)

public:
    bool flag = false;
};
} // namespace Brenvik
