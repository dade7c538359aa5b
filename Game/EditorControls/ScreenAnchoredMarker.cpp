/*
 * Converts a screen point chosen by input mode into a position on the canvas and moves the marker
 * there. ScreenPoint picks the source and UpdatePosition does the conversion, run by a refresh or,
 * if asked for, by each Update. Initialisation supplies the canvas and both rectangles; until they
 * are found the marker stays where it is.
 */
#include "Game/EditorControls/ScreenAnchoredMarker.h"

#include "Game/Input/IControllerCursor.h"
#include "Game/Input/InputModeController.h"
#include "Game/Input/PointerInputController.h"
#include "Libraries/AudioToolkit/Input/KeyboardEventHub.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"

namespace Brenvik
{
Ref<System::Object> ScreenAnchoredMarker::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ScreenAnchoredMarker::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of4(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                       ResolveComponent<IControllerCursor>(this, cursor, nullptr, false, true, false),
                                       ResolveComponent<InputModeController>(this, inputModeController),
                                       ResolveComponent<PointerInputController>(this, inputController, nullptr, false, true,
                                                                                false));
    canvas = GetComponentInParent<QuarnEngine::Canvas>();
    // canvasRect is taken from a found canvas, so the canvasRect check in UpdatePosition also
    // covers its use of canvas.
    if (canvas)
        canvasRect = canvas->GetComponent<QuarnEngine::RectTransform>();
    markerRect = GetComponent<QuarnEngine::RectTransform>();
}

void ScreenAnchoredMarker::Update()
{
    if (followEveryFrame)
        UpdatePosition();
}

void ScreenAnchoredMarker::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    UpdatePosition();
}

QuarnEngine::Vector2 ScreenAnchoredMarker::ScreenPoint()
{
    // Without a mode the point is the screen origin; a missing cursor or pointer controller below
    // gives the same.
    if (!inputModeController)
        return QuarnEngine::Vector2{};
    switch (inputModeController->get_Mode())
    {
    case InputDevice::Touch:
        return inputController ? inputController->MapPosition(OstrevanAudio::MouseEventHub::GetMousePosition())
                               : QuarnEngine::Vector2{};
    case InputDevice::MouseKeyboard:
        return OstrevanAudio::MouseEventHub::GetMousePosition();
    case InputDevice::Gamepad:
        return cursor ? cursor->get_ScreenPosition() : QuarnEngine::Vector2{};
    }
    return QuarnEngine::Vector2{};
}

void ScreenAnchoredMarker::UpdatePosition()
{
    if (!canvasRect || !markerRect)
        return;
    // An overlay canvas is drawn without a camera, so the conversion gets null for it; other
    // render modes need the canvas's own camera.
    Ref<QuarnEngine::Camera> camera = canvas->get_renderMode() == QuarnEngine::RenderMode::ScreenSpaceOverlay
                                          ? Ref<QuarnEngine::Camera>()
                                          : canvas->get_worldCamera();
    QuarnEngine::Vector2 local{};
    // A failed conversion is reset to zero, so that no leftover value is used.
    if (!QuarnEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(canvasRect, ScreenPoint(), camera, local))
        local = QuarnEngine::Vector2{};
    // The local point counts from the canvas rectangle's pivot and the anchored position from the
    // marker's anchors. They agree for a marker directly under the canvas whose anchors sit at
    // that pivot.
    markerRect->set_anchoredPosition(local);
}
} // namespace Brenvik
