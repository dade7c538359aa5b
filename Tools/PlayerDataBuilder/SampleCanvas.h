#pragma once
// The pieces the sample's screen-space canvases are made of, the menu's and the level's alike: rect
// transforms placed in their parent's rectangle, the text mesh package's labels, the tinted images taps
// hit, the overlay canvas scaled from the 1280 x 720 screen it is laid out for, and the event system
// that turns touches into clicks. Needs the script runtime with the game's modules. Main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/Graphic.h"

namespace SampleCanvas
{
using SceneObject = ScriptRuntime::Ref<QuarnEngine::GameObject>;

// The canvases are laid out for this screen; their scalers scale them to the one they run on.
constexpr float kReferenceWidth = 1280.0f;
constexpr float kReferenceHeight = 720.0f;
constexpr float kLabelFontSize = 20.0f;

// A rectangle of the given size centred at the given position in its parent's rectangle.
ScriptRuntime::Ref<QuarnEngine::RectTransform> Place(const SceneObject& object, float x, float y, float width, float height);
// A white label of the text mesh package in DejaVu Sans (the settings' default font), centred in its
// rectangle on one line. A stored text (empty when a label component writes it) keeps the settings'
// defaults from replacing the size and rectangle set here when it wakes.
void AddLabel(const SceneObject& object, const char* text);
// The image a tap hits and a control tints: no sprite, so it shows its colour.
ScriptRuntime::Ref<QuarnEngine::UI::Graphic> AddTapTarget(const SceneObject& object, const float (&color)[4]);
// The object as a screen-space overlay canvas over the whole reference screen, scaled with the screen
// size (width and height weighed alike), with the graphic ray caster its taps need unless left out.
void MakeOverlayCanvas(const SceneObject& object, bool withRaycaster);
// The event system with its standalone input module, on the object.
void AddEventSystem(const SceneObject& object);
} // namespace SampleCanvas
