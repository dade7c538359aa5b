#pragma once
// ShapePointSource: the base of components that compute an outline and push it into the PolylinePath on
// their own object: get_Points and get_Closed, which subclasses supply, go into the path at each
// ApplyToShape (code that changed a source calls it). Without a path on the object ApplyToShape logs one
// error naming the object and changes nothing. Main thread.
#include "Game/LevelData/PolylinePath.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
class ShapePointSource : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ShapePointSource, Ostrevan::ExtendedBehaviour)

public:
    virtual bool get_Closed() = 0;
    virtual Ref<System::Collections::Generic::List<PathPoint>> get_Points() = 0;

    void ApplyToShape()
    {
        if (!path)
            path = GetComponent<PolylinePath>();
        if (!path)
        {
            QuarnEngine::Debug::LogError(Ref<System::Object>(System::String::FromUtf8(
                                             "No path on " + get_gameObject()->get_name()->ToUtf8() + " to take the outline")),
                                         Ref<QuarnEngine::Object>(this));
            return;
        }
        path->SetPoints(get_Points(), get_Closed());
    }

    Ref<PolylinePath> path;
};
} // namespace Brenvik
