#pragma once
// ElementPicker: the scene's answer to "which bridge element is under this screen point": the nearest
// real joint within the joint radius, else the nearest real link within the link radius, both scaled by
// the caller's radius scale; none when nothing is that close or there is no bridge. Main thread only.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Vector3.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class BridgeController;
class BridgeElement;

class ElementPicker final : public Ostrevan::Singleton<ElementPicker>
{
    SCRIPT_CLASS(ElementPicker, Ostrevan::Singleton<ElementPicker>)

public:
    static constexpr float kJointRadius = 0.49f;
    static constexpr float kLinkRadius = 0.3f;

    // The parameter chooses what may be picked: 0 joints only, otherwise joints then links.
    Ref<BridgeElement> PickAt(QuarnEngine::Vector3 screenPoint, int32_t parameter, float radiusScale);
    // At the pointer's last known screen point.
    Ref<BridgeElement> Pick(int32_t parameter, float radiusScale) { return PickAt(pointer, parameter, radiusScale); }

    Ref<BridgeController> controller;
    QuarnEngine::Vector3 pointer{};
};
} // namespace Brenvik
