// The input field's life cycle: enable and disable, activation and deactivation, the event system's
// selection, click and submit, and the late update that carries the on-screen keyboard's text.
#include "Packages/Veldtype/controls/VLD_InputField.h"

#include "Packages/Veldtype/controls/VLD_InputFieldStrings.h"
#include "Packages/Veldtype/core/VLD_ChangeEvents.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"

#include <string>

namespace Veldtype
{
using ScriptRuntime::Ref;

using VLD_InputFieldStrings::ViewOf;

namespace
{
Ref<System::Action<Ref<System::Object>>> TextChangedListener(VLD_InputField* field)
{
    return System::Action<Ref<System::Object>>::Bind<&VLD_InputField::OnTextComponentChanged>(field);
}
} // namespace

Ref<System::Action<>> VLD_InputField::GeometryCallback()
{
    // Made on first use: a loaded component may never run its constructor.
    if (!m_geometryCallback)
        m_geometryCallback = System::Action<>::Bind<&VLD_InputField::MarkCaretGeometryDirty>(this);
    return m_geometryCallback;
}

Ref<System::Action<>> VLD_InputField::LabelCallback()
{
    if (!m_labelCallback)
        m_labelCallback = System::Action<>::Bind<&VLD_InputField::UpdateLabel>(this);
    return m_labelCallback;
}

void VLD_InputField::OnEnable()
{
    Selectable::OnEnable();
    if (m_text.IsNull())
        m_text = System::String::Empty();
    if (QuarnEngine::Application::get_isPlaying() && !m_caretRenderer && m_textComponent)
        CreateCaretObject();
    SetCaretMaterial();
    if (m_textComponent)
    {
        m_textComponent->RegisterDirtyVerticesCallback(GeometryCallback());
        m_textComponent->RegisterDirtyVerticesCallback(LabelCallback());
        m_textComponent->set_ignoreRectMaskCulling(true);
        const QuarnEngine::Vector3 at = m_textComponent->get_rectTransform()->get_localPosition();
        m_defaultTextPosition = QuarnEngine::Vector2{at.x, at.y};
        if (m_verticalScrollbar)
            m_verticalScrollbar->get_onValueChanged()->AddListener(
                System::Action<float>::Bind<&VLD_InputField::OnScrollbarValueChanged>(this));
        UpdateLabel();
    }
    VLD_ChangeEvents::TextChanged().Add(TextChangedListener(this));
}

void VLD_InputField::OnDisable()
{
    m_blinkRoutine.Reset();
    DeactivateInputField();
    if (m_textComponent)
    {
        m_textComponent->UnregisterDirtyVerticesCallback(GeometryCallback());
        m_textComponent->UnregisterDirtyVerticesCallback(LabelCallback());
        if (m_verticalScrollbar)
            m_verticalScrollbar->get_onValueChanged()->RemoveListener(
                System::Action<float>::Bind<&VLD_InputField::OnScrollbarValueChanged>(this));
    }
    QuarnEngine::UI::CanvasUpdateRegistry::UnregisterForRebuild(Ref<QuarnEngine::UI::ICanvasElement>(this));
    if (m_caretRenderer)
        m_caretRenderer->Clear();
    if (m_mesh)
        QuarnEngine::Object::DestroyImmediate(m_mesh);
    m_mesh.Reset();
    VLD_ChangeEvents::TextChanged().Remove(TextChangedListener(this));
    Selectable::OnDisable();
}

// ---- Activation ----

void VLD_InputField::ActivateInputField()
{
    if (!m_textComponent || !m_textComponent->get_font() || !IsActive() || !IsInteractable())
        return;
    if (m_allowInput && m_softKeyboard && !m_softKeyboard->get_active())
    {
        m_softKeyboard->set_active(true);
        m_softKeyboard->set_text(get_text());
    }
    m_shouldActivateNextUpdate = true;
}

void VLD_InputField::BeginEditing()
{
    Ref<QuarnEngine::UI::EventSystem> system = QuarnEngine::UI::EventSystem::get_current();
    if (!system)
        return;
    if (!QuarnEngine::Object::op_Equality(system->get_currentSelectedGameObject(), get_gameObject()))
        system->SetSelectedGameObject(get_gameObject());
    if (QuarnEngine::TouchScreenKeyboard::get_isSupported())
    {
        if (QuarnEngine::Input::get_touchSupported())
            QuarnEngine::TouchScreenKeyboard::set_hideInput(get_hideMobileInput());
        const bool password = m_inputType == VLD_InputType::Password;
        m_softKeyboard = QuarnEngine::TouchScreenKeyboard::Open(
            get_text(), static_cast<QuarnEngine::TouchScreenKeyboardType>(m_keyboardType),
            !password && m_inputType == VLD_InputType::AutoCorrect, password, password, false,
            System::String::Empty(), 0);
        MoveTextEnd(false);
    }
    else
    {
        QuarnEngine::Input::set_imeCompositionMode(QuarnEngine::IMECompositionMode::On);
        OnFocus();
    }
    m_allowInput = true;
    m_textAtActivation = get_text();
    m_wasCanceled = false;
    ShowCaret();
    UpdateLabel();
}

void VLD_InputField::DeactivateInputField()
{
    if (!m_allowInput)
        return;
    m_hasDoneFocusTransition = false;
    m_allowInput = false;
    if (m_placeholder)
        m_placeholder->set_enabled(System::String::IsNullOrEmpty(m_text.Get()));
    if (m_textComponent && IsInteractable())
    {
        if (m_wasCanceled && m_restoreTextOnEscape)
            set_text(m_textAtActivation);
        if (m_softKeyboard)
        {
            m_softKeyboard->set_active(false);
            m_softKeyboard.Reset();
        }
        if (m_resetOnDeactivation)
        {
            m_stringAnchor = m_stringFocus = m_caretAnchor = m_caretFocus = 0;
            m_textComponent->get_rectTransform()->set_localPosition(
                QuarnEngine::Vector3{m_defaultTextPosition.x, m_defaultTextPosition.y, 0.0f});
            if (m_caretRectTransform)
                m_caretRectTransform->set_localPosition(QuarnEngine::Vector3{0.0f, 0.0f, 0.0f});
        }
        RaiseEndEdit();
        RaiseEndTextSelection();
        QuarnEngine::Input::set_imeCompositionMode(QuarnEngine::IMECompositionMode::Auto);
    }
    MarkCaretGeometryDirty();
    m_isScrollbarUpdateRequired = true;
}

// ---- The event system's calls ----

void VLD_InputField::OnSelect(Ref<BaseEventData> eventData)
{
    Selectable::OnSelect(eventData);
    RaiseSelect();
    ActivateInputField();
}

void VLD_InputField::OnDeselect(Ref<BaseEventData> eventData)
{
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
    RaiseDeselect();
}

void VLD_InputField::OnPointerClick(Ref<PointerEventData> eventData)
{
    if (eventData && eventData->get_button() == PointerEventData::InputButton::Left)
        ActivateInputField();
}

void VLD_InputField::OnSubmit(Ref<BaseEventData>)
{
    if (!IsActive() || !IsInteractable())
        return;
    if (!m_allowInput)
        m_shouldActivateNextUpdate = true;
    RaiseSubmit();
}

void VLD_InputField::DoStateTransition(SelectionState state, bool instant)
{
    if (m_hasDoneFocusTransition)
        state = SelectionState::Highlighted;
    else if (state == SelectionState::Pressed)
        m_hasDoneFocusTransition = true;
    Selectable::DoStateTransition(state, instant);
}

// ---- The late update ----

void VLD_InputField::LateUpdate()
{
    if (m_shouldActivateNextUpdate)
    {
        m_shouldActivateNextUpdate = false;
        if (!m_allowInput)
        {
            BeginEditing();
            return;
        }
    }
    if (m_isScrollbarUpdateRequired)
    {
        UpdateScrollbar();
        m_isScrollbarUpdateRequired = false;
    }
    if (IsInPlaceEditing() || !m_allowInput)
        return;
    SyncCaretRectWithText();
    if (!m_softKeyboard)
    {
        OnDeselect({});
        return;
    }
    SyncKeyboard();
}

void VLD_InputField::SyncKeyboard()
{
    using Status = QuarnEngine::TouchScreenKeyboard::Status;
    Ref<QuarnEngine::TouchScreenKeyboard> keyboard = m_softKeyboard;
    if (!keyboard->get_active())
    {
        // Closed by the platform: its text is the edit's.
        if (!m_readOnly)
            set_text(keyboard->get_text());
        if (keyboard->get_status() == Status::Canceled)
            m_wasCanceled = true;
        if (keyboard->get_status() == Status::Done)
            OnSubmit({});
        OnDeselect({});
        return;
    }
    const Ref<System::String> typed = keyboard->get_text();
    if (ViewOf(typed) != ViewOf(m_text))
    {
        if (m_readOnly)
            keyboard->set_text(get_text());
        else
        {
            std::u16string built;
            for (char16_t c : std::u16string(ViewOf(typed)))
            {
                if (c == VLD_InputFieldStrings::kEndOfText || c == u'\r')
                    c = u'\n';
                const Ref<System::String> current = System::String::New(built);
                if (m_onValidateInput)
                    c = m_onValidateInput->Invoke(current, static_cast<int32_t>(built.size()), c);
                else if (m_characterValidation == VLD_CharacterValidation::CustomValidator)
                {
                    // The validator writes the character into the text itself.
                    if (ValidateCharacter(current, static_cast<int32_t>(built.size()), c) != 0)
                        built.assign(ViewOf(m_text));
                    continue;
                }
                else if (m_characterValidation != VLD_CharacterValidation::None)
                    c = ValidateCharacter(current, static_cast<int32_t>(built.size()), c);
                if (m_lineType == VLD_InputLineType::MultiLineSubmit && c == u'\n')
                {
                    // What was typed before the line feed is the edit's text.
                    m_text = current;
                    keyboard->set_text(current);
                    OnSubmit({});
                    OnDeselect({});
                    return;
                }
                if (c != 0)
                    built.push_back(c);
            }
            if (m_characterLimit > 0 && static_cast<int32_t>(built.size()) > m_characterLimit)
                built.resize(static_cast<size_t>(m_characterLimit));
            m_text = System::String::New(built);
            m_stringAnchor = m_stringFocus = TextLength();
            if (ViewOf(typed) != ViewOf(m_text))
                keyboard->set_text(m_text);
            RaiseValueChanged();
            UpdateLabel();
        }
    }
    if (keyboard->get_status() == Status::Done)
        OnDeselect({});
}
} // namespace Veldtype
