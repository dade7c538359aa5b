#pragma once
// The canvas UI's ray casters, the least the event system's RaycastAll needs: a ray caster base that
// the event system asks in the order the casters were enabled, and the graphic ray caster, which hits
// the enabled graphics below its game object whose rectangle holds the pointer's screen position
// (screen-space overlay: no camera), top-most first (the graphic enabled last is on top), leaving out
// graphics below a canvas group that does not block ray casts. A result
// names the hit game object, its caster and its depth (0 the top-most of that caster). A caster also
// names its event camera and its sort-order and render-order priorities. Main thread.
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"
#include "ScriptAPI/UI/EventSystems/EventData.h"

#include <cstdint>

namespace QuarnEngine::UI
{
using RaycastResults = System::Collections::Generic::List<RaycastResult>;

class BaseRaycaster : public UIBehaviour
{
    SCRIPT_CLASS(BaseRaycaster, UIBehaviour)

public:
    // Appends this caster's hits at the event's position.
    virtual void Raycast(ScriptRuntime::Ref<PointerEventData> eventData, ScriptRuntime::Ref<RaycastResults> resultAppendList) {}
    // The camera whose view the caster's hits are in; none by default.
    virtual ScriptRuntime::Ref<Camera> get_eventCamera() { return nullptr; }
    // Where the caster's hits rank among other casters' (higher first); the lowest int by default.
    virtual int32_t get_sortOrderPriority() { return kLowestPriority; }
    virtual int32_t get_renderOrderPriority() { return kLowestPriority; }

    static constexpr int32_t kLowestPriority = INT32_MIN;

    void OnEnable() override;
    void OnDisable() override;
};

class GraphicRaycaster : public BaseRaycaster
{
    SCRIPT_CLASS(GraphicRaycaster, BaseRaycaster)

public:
    void Raycast(ScriptRuntime::Ref<PointerEventData> eventData, ScriptRuntime::Ref<RaycastResults> resultAppendList) override;
};
} // namespace QuarnEngine::UI
