#pragma once
// CameraBoundsController: pans and zooms the game camera during play inside an area (a world rectangle
// grown by four margins). The camera's 2D position may take only the clamp area, which each variant
// derives from the area and the current view; every frame the clamp area is recomputed, the camera
// re-clamped, and the clip planes set around the world slab from nearPlaneZ to farPlaneZ. Zoom amounts
// are added to the zoom factor. Main thread only.
#include "Game/Camera/GameCamera.h"
#include "Game/Camera/Zoom/CameraViewController.h"
#include "Game/LevelState/StateListenerBehaviour.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector2.h"

namespace Brenvik
{
class CameraBoundsController : public StateListenerBehaviour
{
    SCRIPT_CLASS(CameraBoundsController, StateListenerBehaviour)

public:
    // Recomputes clampArea from area and the current view.
    virtual void UpdateClampArea() = 0;
    virtual QuarnEngine::Vector2 GetOffset() = 0;

    Ref<Brenvik::GameCamera> get_GameCamera() { return gameCamera; }
    QuarnEngine::Rect Area() const { return area; }
    // Grows r by the margins; stores it and updates the clamp area only when it differs from the area.
    void SetArea(QuarnEngine::Rect r);
    // Moves the camera by delta (world units) unclamped.
    void Pan(QuarnEngine::Vector2 delta);
    // Pans by the part of delta the clamp area allows, and returns that part.
    QuarnEngine::Vector2 PanClamped(QuarnEngine::Vector2 delta);
    // Zooms keeping the world point under the screen point in place, then clamps.
    void ZoomAt(float delta, QuarnEngine::Vector2 screenPoint);
    // Zooms about the view centre; the next frame's update clamps.
    void Zoom(float delta);
    QuarnEngine::Vector2 ClampDelta(QuarnEngine::Vector2 delta);
    QuarnEngine::Vector2 ClampPosition(QuarnEngine::Vector2 p);
    void ClampCurrentPosition();
    // The frame update: clamp area, clamp, clip planes.
    void UpdateCamera();
    void Update();

    Ref<System::Object> OnInitialize() override;

    Ref<Brenvik::GameCamera> gameCamera;
    Ref<CameraViewController> zoom;
    float nearPlaneZ = -50.0f;
    float farPlaneZ = 100.0f;
    float marginLeft = 0.0f;
    float marginBottom = 0.0f;
    float marginRight = 0.0f;
    float marginTop = 0.0f;
    QuarnEngine::Rect area{};
    QuarnEngine::Rect clampArea{};
    bool clampEnabled = true;

protected:
    // The clamp rectangle of the given size centred on centre.
    static QuarnEngine::Rect CentredRect(QuarnEngine::Vector2 centre, QuarnEngine::Vector2 size);
};
} // namespace Brenvik
