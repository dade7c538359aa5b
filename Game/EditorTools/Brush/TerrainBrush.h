#pragma once
// The terrain brush of the editor's terrain mode (mode 0, while the level is edited, state 8): a press on a
// cell opens a rectangle, the pointer's cell is its other corner, and the release paints every cell of it
// with the selected type, then has the grid refill the pieces around it (aligned to 2 x 2 blocks) and its
// shapes. It paints the grid of the editor's terrain layer (LevelArea's two names) and reads the pointer
// through the editor's pointer input. A cancel gesture with its flag clear, or a tap of button 1, closes
// an open rectangle without painting. Its types are TerrainType's; TerrainTypeButton selects one and
// TerrainTypeVisibility shows its children only for some. Main thread.
#include "Game/EditorTools/Brush/TerrainType.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Vector2;
class EditorPointerInput;
class GameCamera;
class LevelEditor;
class StateBroadcaster;
class TerrainGrid;
class UiHitTester;

class TerrainBrush final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(TerrainBrush, Ostrevan::ExtendedBehaviour)

public:
    // Pieces wider or taller than this many cells are cut by the brush's 2 x 2 refill blocks.
    static constexpr float kMaxPieceCells = 2.0f;

    void Ctor();
    // The three types: 0 erases, 1 and 2 are solid (layer 1 has no type 1). Made once.
    static Ref<System::Collections::Generic::List<TerrainType>> get_Types();

    // One a scene: the type buttons and visibility controllers find it by its type.
    bool IsSingletonObject() override { return true; }
    // Resolves the editor, the broadcaster and the editor's pointer input (tracked); the game camera and
    // the hit tester are found in the scene.
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    void OnDestroy();

    Ref<System::String> get_GridName() { return gridName; }
    // Looks the grid up again.
    void set_GridName(Ref<System::String> value);
    Ref<TerrainType> get_SelectedType() { return selectedType; }
    void set_SelectedType(Ref<TerrainType> value);
    bool get_Dragging() { return dragging; }
    void set_Dragging(bool value);
    Ref<TerrainGrid> get_Grid() { return grid; }
    Vector2 get_DragStart() { return dragStart; }
    Vector2 get_DragCurrent() { return dragCurrent; }

    void BeginDrag(Vector2 corner);
    // Paints the rectangle from the drag's start to corner; false when no cell of it lies in the grid.
    // Closes an open drag either way.
    bool Apply(Vector2 corner);
    // The world corner of the cell under a screen point: multiples of 3.
    static Vector2 SnapToGrid(Ref<GameCamera> converter, float x, float y);
    static void MinMax(Vector2 a, Vector2 b, ScriptRuntime::Out<Vector2> min, ScriptRuntime::Out<Vector2> max);

    void OnPointerMoved(float x, float y);
    void OnPressed(int32_t button, float x, float y);
    void OnReleased(float x, float y);
    void OnGestureEvent(Ref<System::Object> sender, int32_t code, bool flag);
    void OnTapEvent(int32_t button);

    Ref<LevelEditor> levelEditor;
    Ref<GameCamera> screenToWorld;
    Ref<UiHitTester> pointerOverUiTest;
    Ref<StateBroadcaster> stateBroadcaster;
    Ref<EditorPointerInput> inputController;
    bool dragging = false;
    Ref<TerrainType> selectedType;
    Ref<System::String> gridName;
    Vector2 maxFootprint{};
    Ref<TerrainGrid> grid;
    Vector2 dragStart{};
    Vector2 dragCurrent{};

    static inline Ref<System::Collections::Generic::List<TerrainType>> types;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> WaitAndResolveGrid();
    SCRIPT_HIDDEN void ResolveGrid();
    SCRIPT_HIDDEN void ComputeMaxFootprint();
    SCRIPT_HIDDEN void RefillAround(Vector2 min, Vector2 max);
    SCRIPT_HIDDEN bool IsActive();
    SCRIPT_HIDDEN void Subscribe(bool subscribe);

    Ref<System::Action<Ref<System::Object>, int32_t, bool>> m_OnGesture;
    Ref<System::Action<int32_t>> m_OnTap;
    Ref<System::Action<float, float>> m_OnMoved;
    Ref<System::Action<int32_t, float, float>> m_OnPressed;
    Ref<System::Action<float, float>> m_OnReleased;
};
} // namespace Brenvik
