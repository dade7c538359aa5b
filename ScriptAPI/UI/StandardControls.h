#pragma once
// StandardControls: builds each standard canvas control (panel, button, text, image, raw image, slider,
// scroll bar, toggle, input field, drop-down, scroll view) as a ready object tree: its objects made
// through the object factory, anchors, sizes and offsets set, sprites taken from a Resources record (an
// empty one leaves its image without a sprite), colours and texts set, and the control's references
// wired. Each build returns the unparented root; the caller places it. Every object lists its
// rectangle transform, and every graphic the canvas renderer it is drawn and hit through: the graphics
// here require neither. Every selectable built takes three greys as its highlighted, pressed and
// disabled colours; its normal colour stays the colour block's. Main thread.
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace QuarnEngine::UI
{
class Selectable;
class Text;

// Makes one object of a built control: a game object of that name with the listed components.
class ControlObjectFactory
{
    SCRIPT_INTERFACE(ControlObjectFactory)

public:
    virtual ScriptRuntime::Ref<GameObject> MakeObject(ScriptRuntime::Ref<System::String> name,
                                                      ScriptRuntime::Ref<System::Array<System::Type>> components) = 0;
};

// The factory the controls are built with: the game object's constructor, components added in list
// order.
class RuntimeObjectFactory final : public System::Object, public ControlObjectFactory
{
    SCRIPT_CLASS(RuntimeObjectFactory, System::Object)

public:
    ScriptRuntime::Ref<GameObject> MakeObject(ScriptRuntime::Ref<System::String> name,
                                              ScriptRuntime::Ref<System::Array<System::Type>> components) override;
};

class StandardControls : public System::Object
{
    SCRIPT_CLASS(StandardControls, System::Object)

public:
    // The sprites of the built images by role; any may be empty.
    struct Resources
    {
        SCRIPT_STRUCT(Resources)

        // Button, slider fill, scroll bar handle, toggle background, drop-down box and list.
        ScriptRuntime::Ref<Sprite> standard;
        // Panel, slider background, scroll bar track, scroll view.
        ScriptRuntime::Ref<Sprite> backdrop;
        // Input field.
        ScriptRuntime::Ref<Sprite> entryBox;
        // Slider handle.
        ScriptRuntime::Ref<Sprite> thumb;
        // Toggle and drop-down item check marks.
        ScriptRuntime::Ref<Sprite> tick;
        // Drop-down arrow.
        ScriptRuntime::Ref<Sprite> arrow;
        // Drop-down list and scroll view viewports.
        ScriptRuntime::Ref<Sprite> clipMask;
    };

    static constexpr Vector2 wideElementSize{160.0f, 30.0f};
    static constexpr Vector2 narrowElementSize{160.0f, 20.0f};
    static constexpr Vector2 pictureElementSize{100.0f, 100.0f};
    static constexpr Color selectableColor{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Color panelTint{1.0f, 1.0f, 1.0f, 0.392f};
    static constexpr Color labelColor{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};

    // The one runtime factory, made on first use.
    static ScriptRuntime::Ref<ControlObjectFactory> get_objectFactory();
    // Native entry for tests (the script surface has no setter): the factory builds use from now on,
    // null for the runtime one again; returns the one it replaces.
    SCRIPT_HIDDEN static ScriptRuntime::Ref<ControlObjectFactory> ReplaceObjectFactory(ScriptRuntime::Ref<ControlObjectFactory> factory);

    static ScriptRuntime::Ref<GameObject> BuildPanel(Resources resources);
    static ScriptRuntime::Ref<GameObject> BuildButton(Resources resources);
    static ScriptRuntime::Ref<GameObject> BuildText();
    static ScriptRuntime::Ref<GameObject> BuildImage();
    static ScriptRuntime::Ref<GameObject> BuildRawImage();
    static ScriptRuntime::Ref<GameObject> BuildSlider(Resources resources);
    static ScriptRuntime::Ref<GameObject> BuildScrollbar(Resources resources);
    static ScriptRuntime::Ref<GameObject> BuildToggle(Resources resources);
    static ScriptRuntime::Ref<GameObject> BuildInputField(Resources resources);
    static ScriptRuntime::Ref<GameObject> BuildDropdown(Resources resources);
    static ScriptRuntime::Ref<GameObject> BuildScrollView(Resources resources);

    // Nothing for a null or destroyed parent; else the child goes under it (local values kept) and
    // takes its layer with every descendant.
    static void AttachToParent(ScriptRuntime::Ref<GameObject> child, ScriptRuntime::Ref<GameObject> parent);
    // The object's layer, then its children's, depth first.
    static void ApplyLayerToTree(ScriptRuntime::Ref<GameObject> object, int32_t layer);

private:
    SCRIPT_HIDDEN static ScriptRuntime::Ref<GameObject> MakeRoot(ScriptRuntime::Ref<System::String> name, Vector2 size,
                                                                 ScriptRuntime::Ref<System::Array<System::Type>> components);
    SCRIPT_HIDDEN static ScriptRuntime::Ref<GameObject> MakeChild(ScriptRuntime::Ref<System::String> name,
                                                                  ScriptRuntime::Ref<GameObject> parent,
                                                                  ScriptRuntime::Ref<System::Array<System::Type>> components);
    SCRIPT_HIDDEN static void ApplyLabelDefaults(ScriptRuntime::Ref<Text> text);
    SCRIPT_HIDDEN static void ApplySelectableGreys(ScriptRuntime::Ref<Selectable> selectable);

    SCRIPT_HIDDEN static inline ScriptRuntime::Ref<ControlObjectFactory> s_RuntimeFactory;
    SCRIPT_HIDDEN static inline ScriptRuntime::Ref<ControlObjectFactory> s_ReplacedFactory;
};
} // namespace QuarnEngine::UI
