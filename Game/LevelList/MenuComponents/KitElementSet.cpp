/*
 * Maps seven configured codes to components of its own object and hands them to the screen kit.
 * Register runs after the base initialization, except on excluded platforms. OnActivate looks the
 * components up again instead of keeping them, so an unknown code among those it uses is logged at
 * each activation too.
 */
#include "Game/LevelList/MenuComponents/KitElementSet.h"

#include "Game/Screens/ScreenKit/ScreenKitFocusElement.h"
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Slider.h"
#include "ScriptAPI/UI/Toggle.h"

#include <string>

namespace Brenvik
{
void KitElementSet::Ctor()
{
    // The codes keep their declared defaults; the base makes its handler list.
    ScreenKitElementSet::Ctor();
}

Ref<QuarnEngine::Component> KitElementSet::FindElement(int32_t code)
{
    using QuarnEngine::UI::Button;
    using QuarnEngine::UI::Toggle;
    switch (static_cast<ElementCode>(code))
    {
    case ElementCode::kNone: return {};
    case ElementCode::kButton:
        if (Ref<Button> button = GetComponent<Button>())
            return button;
        // With neither a button nor a toggle this is null, and nothing is logged.
        return GetComponent<Toggle>();
    case ElementCode::kFocus:
        if (Ref<ScreenKitFocusElement> focus = GetComponent<ScreenKitFocusElement>())
            return focus;
        // Leaves the switch for the error below, so a missing focus element is reported like an
        // unknown code.
        break;
    case ElementCode::kSlider: return GetComponent<QuarnEngine::UI::Slider>();
    case ElementCode::kScroll: return GetComponent<QuarnEngine::UI::ScrollRect>();
    }
    QuarnEngine::Debug::LogError(Ref<System::Object>(System::String::FromUtf8(kUnknownCodeText + std::to_string(code))));
    return {};
}

Ref<System::Object> KitElementSet::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> KitElementSet::Initialize()
{
    co_yield ScreenKitElementSet::OnInitialize();
    if (!Ostrevan::PlatformUtility::IsExcludedPlatform())
        Register();
}

void KitElementSet::Register()
{
    // Three codes times six kinds make 18 calls, and the four below bring the total to 22; code 0
    // is registered too, with a null element.
    for (int32_t code : {code1, code2, code3})
    {
        Ref<QuarnEngine::Component> element = FindElement(code);
        for (int32_t kind : kPrimaryKinds)
            ScreenKit::RegisterElement(kind, element);
    }
    ScreenKit::RegisterElement(kFocusKind, FindElement(code4));
    ScreenKit::RegisterElement(kFifthKind, FindElement(code5));
    ScreenKit::RegisterElement(kTrailingKind, FindElement(code6));
    ScreenKit::RegisterElement(kTrailingKind, FindElement(code7));
}

void KitElementSet::OnActivate()
{
    ScreenKitElementSet::OnActivate();
    // This flag holds back only focus and handlers; Register does not look at it.
    if (!elementsEnabled)
        return;
    if (Ref<ScreenKitFocusElement> focus = ScriptRuntime::Cast<ScreenKitFocusElement>(FindElement(code4).Get()))
        focus->Focus();
    // The sixth and seventh controls are registered but not activated here.
    for (int32_t code : {code1, code2, code3, code5})
        if (Ref<QuarnEngine::Component> element = FindElement(code))
            ActivateHandlers(element);
}
} // namespace Brenvik
