#pragma once
// The editor scene of EditorToolScene with the handles' drag tools (the object drag, the point drag and
// the resize), the screen mapper (no camera: screen points are world points), the level in its editing
// state and the editor in its object mode; line-shaped objects (kind 7) with their PolylineShape and the
// TerrainShape it rebuilds, and the input's two cancels.
#include "Game/EditorTools/EditorObjectDragTool.h"
#include "Game/EditorTools/EditorPointDragTool.h"
#include "Game/EditorTools/ResizeTool.h"
#include "Game/LevelEditor/EditorScreenMapper.h"
#include "Game/LevelEditor/Tests/EditorToolScene.h"
#include "Game/PhysicsComponents/Polylines/PolylineShape.h"
#include "Game/PhysicsComponents/Polylines/ShapePoint.h"
#include "Game/PhysicsComponents/TerrainShape.h"

#include <initializer_list>

namespace GameTests
{
class HandleToolScene : public EditorToolScene
{
public:
    void MakeHandleScene()
    {
        MakeScene();
        Ref<QuarnEngine::GameObject> tools = Make("Handle Tools");
        tools->SetActive(false);
        tools->AddComponent<Brenvik::EditorScreenMapper>();
        m_DragTool = tools->AddComponent<Brenvik::EditorObjectDragTool>();
        m_PointTool = tools->AddComponent<Brenvik::EditorPointDragTool>();
        m_ResizeTool = tools->AddComponent<Brenvik::ResizeTool>();
        tools->SetActive(true);
        Settle();
        m_Editor->set_Mode(Brenvik::EditorToolMode::Objects);
    }
    // A kind 7 object at the origin whose shape has the points given (local to it).
    Ref<Brenvik::LevelEditorObject> MakeLine(std::initializer_list<QuarnEngine::Vector2> at)
    {
        Ref<Brenvik::LevelEditorObject> line = Place(kRock, QuarnEngine::Vector3{});
        line->get_gameObject()->AddComponent<Brenvik::TerrainShape>();
        Ref<Brenvik::PolylineShape> shape = line->get_gameObject()->AddComponent<Brenvik::PolylineShape>();
        Ref<System::Collections::Generic::List<Brenvik::ShapePoint>> points =
            ScriptRuntime::New<System::Collections::Generic::List<Brenvik::ShapePoint>>();
        for (QuarnEngine::Vector2 point : at)
            points->Add(ScriptRuntime::New<Brenvik::ShapePoint>(Ref<QuarnEngine::Component>(shape), point));
        shape->SetPoints(points, false);
        shape->add_Changed(System::Action<>::FromLambda([this] { ++m_ShapeChanges; }));
        return line;
    }
    static Ref<Brenvik::PolylineShape> ShapeOf(const Ref<Brenvik::LevelEditorObject>& line)
    {
        return Brenvik::EditorPointDragTool::ShapeOf(line);
    }
    static Ref<Brenvik::ShapePoint> PointOf(const Ref<Brenvik::LevelEditorObject>& line, int32_t index)
    {
        return (*ShapeOf(line)->points)[index];
    }
    void CancelByGesture(bool flag = false)
    {
        m_Pointer->GestureEvent->Invoke(nullptr, Brenvik::EditorPointerInput::kCancelGesture, flag);
    }
    void CancelByTap(int32_t button = Brenvik::EditorPointerInput::kCancelTapButton)
    {
        m_Pointer->TapEvent->Invoke(button);
    }
    Brenvik::EditorMode Mode() { return m_Interaction->get_Mode(); }

    Ref<Brenvik::EditorObjectDragTool> m_DragTool;
    Ref<Brenvik::EditorPointDragTool> m_PointTool;
    Ref<Brenvik::ResizeTool> m_ResizeTool;
    int32_t m_ShapeChanges = 0;
};
} // namespace GameTests
