#pragma once
// BrushRectangleView: the terrain brush's rectangle on the interface, over the cells from the drag's start
// to the pointer's cell (without a drag, the hovered cell), in the selected type's colour. It sits on a
// rectangle of a screen canvas anchored at its lower left; scaleFactor is that canvas's scale. It follows
// the brush's notifications, in the editing state and terrain mode only. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/Graphic.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class GameCamera;
class LevelEditor;
class StateBroadcaster;
class TerrainBrush;

class BrushRectangleView final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(BrushRectangleView, Ostrevan::ExtendedBehaviour)

public:
    // Resolves the broadcaster, the editor and the brush (tracked); the game camera is found in the scene.
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<QuarnEngine::RectTransform> rect;
    Ref<QuarnEngine::UI::Graphic> graphic;
    Ref<StateBroadcaster> stateBroadcaster;
    Ref<LevelEditor> levelEditor;
    Ref<TerrainBrush> brush;
    Ref<GameCamera> worldCamera;
    float scaleFactor = 1.0f;
};
} // namespace Brenvik
