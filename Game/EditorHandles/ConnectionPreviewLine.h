#pragma once
// ConnectionPreviewLine: while a connection is being drawn, the yellow line in the editor's line drawer
// from the selected object's highlight element to the point of the z = 0 plane under the pointer,
// moved whenever the connection tool reports a pointer move. A pointer ray that misses the plane (parallel
// to it, or meeting it behind the camera) leaves the line out; disabling takes it back. Main thread.
#include "Game/Highlights/EditorLine.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Bounds.h"

namespace OstrevanAudio
{
class CameraProjectionController;
}

namespace Brenvik
{
class ConnectionTool;
class IEditorSelectionSource;

class ConnectionPreviewLine final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ConnectionPreviewLine, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    void OnDisable();
    void OnRefresh() override;
    // The line to the plane point under the screen point (x, y), or none when the ray misses the plane.
    void UpdateLine(QuarnEngine::Vector2 screenPoint);

    Ref<EditorLine> line;
    Ref<IEditorSelectionSource> selectionSource;
    Ref<ConnectionTool> connectionTool;
    Ref<OstrevanAudio::CameraProjectionController> cameraAdapter;
    QuarnEngine::Color lineColor{};
    QuarnEngine::Plane plane{};

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();

    Ref<System::Action<QuarnEngine::Vector2>> m_OnPointerMoved;
};
} // namespace Brenvik
