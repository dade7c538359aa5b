#pragma once
// The input field's helpers. VLD_SelectionCaret: the graphic of the caret object, which rectangle-mask
// culling never hides. VLD_ScrollbarSelectionTracker: on a scroll bar, whether it is selected.
// VLD_PhoneNumberValidator: a custom filter that places each typed character into the pattern
// "(123) 456-7890" by the text's length (separators included; 14 units or more take nothing more).
// Main thread.
#include "Packages/Veldtype/controls/VLD_InputValidator.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/UI/EventSystems/EventData.h"
#include "ScriptAPI/UI/EventSystems/EventHandlers.h"
#include "ScriptAPI/UI/Graphic.h"

namespace Veldtype
{
class VLD_SelectionCaret final : public QuarnEngine::UI::MaskableGraphic
{
    SCRIPT_CLASS(VLD_SelectionCaret, QuarnEngine::UI::MaskableGraphic)

public:
    void Cull(QuarnEngine::Rect clipRect, bool validRect) override {}
};

class VLD_ScrollbarSelectionTracker final : public QuarnEngine::MonoBehaviour,
                                            public QuarnEngine::UI::IPointerClickHandler,
                                            public QuarnEngine::UI::ISelectHandler,
                                            public QuarnEngine::UI::IDeselectHandler
{
    SCRIPT_CLASS(VLD_ScrollbarSelectionTracker, QuarnEngine::MonoBehaviour)

public:
    void OnPointerClick(ScriptRuntime::Ref<QuarnEngine::UI::PointerEventData> eventData) override;
    void OnSelect(ScriptRuntime::Ref<QuarnEngine::UI::BaseEventData> eventData) override;
    void OnDeselect(ScriptRuntime::Ref<QuarnEngine::UI::BaseEventData> eventData) override;

    bool isSelected = false;
};

class VLD_PhoneNumberValidator final : public VLD_InputValidator
{
    SCRIPT_CLASS(VLD_PhoneNumberValidator, VLD_InputValidator)

public:
    char16_t Validate(ScriptRuntime::Ref<System::String>& text, int32_t& pos, char16_t ch) override;
};
} // namespace Veldtype
