#pragma once
// ScreenAreaCalibration: the calibration scene's editor of the screen area. While it is the active input
// receiver, the left stick (or the move axes) moves the area and the right stick (or the resize axes)
// resizes it about its centre, faster the longer a resize is held (the curves over the hold time), within
// the limits; a frame object shows the area. The confirm button (named, or the pad's) stores the area,
// the cancel button drops it, and both load the return scene, whose load applies what is stored. Main thread.
#include "Game/Input/InputReceiver.h"
#include "Libraries/StandardScripts/Preferences/SavedPreference.h"
#include "ScriptAPI/Core/NativeValueClasses.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector3.h"

namespace QuarnEngine
{
class Camera;
class GameObject;
} // namespace QuarnEngine

namespace Brenvik
{
class ScreenAreaCalibration final : public InputReceiver
{
    SCRIPT_CLASS(ScreenAreaCalibration, InputReceiver)

public:
    SCRIPT_HIDDEN static constexpr const char* kMoveXAxis = "CalibrateMoveX";
    SCRIPT_HIDDEN static constexpr const char* kMoveYAxis = "CalibrateMoveY";
    SCRIPT_HIDDEN static constexpr const char* kResizeXAxis = "CalibrateResizeX";
    SCRIPT_HIDDEN static constexpr const char* kResizeYAxis = "CalibrateResizeY";
    SCRIPT_HIDDEN static constexpr const char* kConfirmButton = "CalibrateConfirm";
    SCRIPT_HIDDEN static constexpr const char* kCancelButton = "CalibrateCancel";
    // The pad's submit and secondary buttons (their actions' buttons in the receiver).
    SCRIPT_HIDDEN static constexpr int32_t kConfirmPadButton = 3;
    SCRIPT_HIDDEN static constexpr int32_t kCancelPadButton = 4;
    SCRIPT_HIDDEN static constexpr const char* kReturnScene = "Menu";

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    Ref<System::Collections::IEnumerator> Initialize();
    void Update();

    void SetMoveInput(Vector2 value) { moveInput = value; }
    void SetResizeInput(Vector2 value) { resizeInput = value; }
    void SetAxis(Ref<System::String> name, float value);
    // Pressing the confirm button saves, the cancel button discards; both leave the scene.
    void OnButton(Ref<System::String> name, InputPhase phase) override;
    // The same on the pad: pressing its confirm button saves, its cancel button discards. Every other
    // pad button keeps the receiver's action.
    void OnPadButton(int32_t button, int32_t index, InputPhase phase) override;
    void OnConfirmPadButton(int32_t index, InputPhase phase);
    void OnCancelPadButton(int32_t index, InputPhase phase);
    void OnAxis(Ref<System::String> name, float value) override { SetAxis(name, value); }
    void OnLeftStick(int32_t index, Vector2 value) override { SetMoveInput(value); }
    void OnRightStick(int32_t index, Vector2 value) override { SetResizeInput(value); }

    void Finish(bool save);
    void Measure();
    void Adjust(float moveX, float moveY, float resizeX, float resizeY);
    void UpdateFrame();

    float minWidth = 0.8f;
    float minHeight = 0.8f;
    float maxWidth = 1.0f;
    float maxHeight = 1.0f;
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 1.0f;
    float maxY = 1.0f;
    float moveSpeed = 0.001f;   // area units per input unit per frame
    float resizeSpeedX = 0.12f; // area units per input unit per frame, before the curve
    float resizeSpeedY = 0.12f;
    Ref<QuarnEngine::AnimationCurve> widthCurve; // acceleration over the hold time
    Ref<QuarnEngine::AnimationCurve> heightCurve;
    float widthHoldTime = 0.0f; // seconds
    float heightHoldTime = 0.0f;
    QuarnEngine::Rect area{};
    Ref<QuarnEngine::GameObject> frame;
    Ref<QuarnEngine::Camera> viewCamera;
    float viewWorldWidth = 0.0f; // the whole viewport at the near plane, in world units
    float viewWorldHeight = 0.0f;
    QuarnEngine::Vector3 frameCenter{};
    Vector2 moveInput{};
    Vector2 resizeInput{};
    Ref<Ostrevan::PlayerPrefsFloat> xSetting;
    Ref<Ostrevan::PlayerPrefsFloat> ySetting;
    Ref<Ostrevan::PlayerPrefsFloat> widthSetting;
    Ref<Ostrevan::PlayerPrefsFloat> heightSetting;

private:
    SCRIPT_HIDDEN static float Step(float speed, float input, const Ref<QuarnEngine::AnimationCurve>& curve, float holdTime);
};
} // namespace Brenvik
