#pragma once
// ShapeBuilder: the geometry of an editor object drawn from its place, rebuilt after each move step:
// Rebuild counts the rebuilds and sets the refresh flag of the shape component on its object, which
// draws the shape anew when it reads the flag. Main thread.
#include "Libraries/Plugins/ShapeComponent.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace OstrevanPlugins
{
class ShapeBuilder final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ShapeBuilder, QuarnEngine::MonoBehaviour)

public:
    void Rebuild()
    {
        ++rebuilds;
        if (ScriptRuntime::Ref<ShapeComponent> shape = GetComponent<ShapeComponent>())
            shape->set_NeedsRefresh(true);
    }

    int32_t rebuilds = 0;
};
} // namespace OstrevanPlugins
