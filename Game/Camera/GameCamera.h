#pragma once
// GameCamera: the game's face of the scene camera. The world is the plane z = 0 seen by a perspective
// camera on the negative z side looking along +z; the camera's x and y are kept here and written to the
// transform (its z stays where the scene put it), and screen pixels of the camera's own pixel rectangle
// map to points of that plane through the camera's own matrices, so the zoom reaches the mappings only
// through the projection the projection controller sets (rebuilt first when the camera changed). Apply, the frame update, hands the zoom to the
// projection controller as a scale. Main thread only.
#include "Game/Camera/Zoom/CameraViewController.h"
#include "Libraries/AudioToolkit/CameraProjectionController.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Brenvik
{
class GameCamera final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(GameCamera, Ostrevan::ExtendedBehaviour)

public:
    float FieldOfView();
    // The zoom's visible half-height of the plane.
    float Size();
    QuarnEngine::Rect PixelRect();
    float get_FarClipPlane();
    // Writes the camera only when the value differs.
    void set_FarClipPlane(float value);
    float get_NearClipPlane();
    void set_NearClipPlane(float value);
    QuarnEngine::Vector2 Position() const { return position; }
    // A non-finite position is refused with an error and the old one kept: the mappings divide by the
    // homogeneous coordinate unguarded, and a degenerate set-up must not write NaN into the camera.
    void SetPosition(float x, float y);
    void ApplyPosition();
    void Apply();
    void Update() { Apply(); }
    QuarnEngine::Vector3 ScreenToWorld(float x, float y);
    QuarnEngine::Vector3 ScreenToWorld(QuarnEngine::Vector2 point) { return ScreenToWorld(point.x, point.y); }
    QuarnEngine::Vector2 WorldToScreen(QuarnEngine::Vector3 point);

    Ref<System::Object> OnInitialize() override;

    Ref<QuarnEngine::Camera> targetCamera;
    QuarnEngine::Vector2 position{0.0f, 0.0f};
    Ref<CameraViewController> zoom;
    Ref<OstrevanAudio::CameraProjectionController> projectionAdjuster;

private:
    void FindOwnCamera();
    // A scaled projection rebuilt for a camera that changed (a new screen size, a clip plane).
    void RefreshProjection();
};
} // namespace Brenvik
