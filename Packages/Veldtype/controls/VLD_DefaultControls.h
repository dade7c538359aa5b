#pragma once
// VLD_DefaultControls: builds ready object trees of the package's canvas controls (an input field, a
// scroll bar and a dropdown) with fixed sizes, colours and layout, their texts VeldtypeTextUI and their
// sprites from a Resources record (a missing sprite leaves its image without one). Each factory returns
// the unparented root of a new tree. Every selectable built gets the factory's three greys as its
// highlighted, pressed and disabled colours. Graphics come with the canvas renderer they are drawn and
// hit through. Main thread.
#include "Packages/Veldtype/core/VLD_Text.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Sprite.h"

#include <cstdint>

namespace Veldtype
{
class VLD_DefaultControls
{
public:
    struct Resources
    {
        // Scroll bar handle, dropdown background and template background.
        ScriptRuntime::Ref<QuarnEngine::Sprite> standard;
        // Scroll bar background.
        ScriptRuntime::Ref<QuarnEngine::Sprite> background;
        ScriptRuntime::Ref<QuarnEngine::Sprite> inputField;
        // Not read by these factories.
        ScriptRuntime::Ref<QuarnEngine::Sprite> knob;
        ScriptRuntime::Ref<QuarnEngine::Sprite> checkmark;
        // The dropdown's arrow.
        ScriptRuntime::Ref<QuarnEngine::Sprite> dropdown;
        // The dropdown list's viewport.
        ScriptRuntime::Ref<QuarnEngine::Sprite> mask;
    };

    static constexpr QuarnEngine::Vector2 s_thickElementSize{160.0f, 30.0f};
    static constexpr QuarnEngine::Vector2 s_thinElementSize{160.0f, 20.0f};
    static constexpr QuarnEngine::Color s_defaultSelectableColor{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr QuarnEngine::Color s_textColor{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};
    static constexpr float kDefaultFontSize = 14.0f;

    static ScriptRuntime::Ref<QuarnEngine::GameObject> CreateUIElementRoot(ScriptRuntime::Ref<System::String> name, QuarnEngine::Vector2 size);
    static ScriptRuntime::Ref<QuarnEngine::GameObject> CreateUIObject(ScriptRuntime::Ref<System::String> name,
                                                                      ScriptRuntime::Ref<QuarnEngine::GameObject> parent);
    // Nothing without a parent; else the child goes under it (local values kept) and takes its layer
    // with all its descendants.
    static void SetParentAndAlign(ScriptRuntime::Ref<QuarnEngine::GameObject> child, ScriptRuntime::Ref<QuarnEngine::GameObject> parent);
    // The object's layer, then its descendants' depth first.
    static void SetLayerRecursively(ScriptRuntime::Ref<QuarnEngine::GameObject> object, int32_t layer);
    static void SetDefaultTextValues(ScriptRuntime::Ref<VLD_Text> text);

    static ScriptRuntime::Ref<QuarnEngine::GameObject> CreateScrollbar(const Resources& resources);
    static ScriptRuntime::Ref<QuarnEngine::GameObject> CreateInputField(const Resources& resources);
    static ScriptRuntime::Ref<QuarnEngine::GameObject> CreateDropdown(const Resources& resources);
};
} // namespace Veldtype
