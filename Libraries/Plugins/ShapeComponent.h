#pragma once
// ShapeComponent: a shape drawn from the data of its object's other components. Whoever changes that data
// sets the refresh flag; the shape is rebuilt from it when the flag is read and cleared. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace OstrevanPlugins
{
class ShapeComponent final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ShapeComponent, QuarnEngine::MonoBehaviour)

public:
    bool get_NeedsRefresh() { return needsRefresh; }
    void set_NeedsRefresh(bool value) { needsRefresh = value; }

    bool needsRefresh = false;
};
} // namespace OstrevanPlugins
