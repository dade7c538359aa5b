#pragma once
// An element set registered with the screen kit. Main thread.
#include "Game/Screens/ScreenKit/ScreenKit.h"
#include "Game/Screens/ScreenKit/ScreenKitElementSet.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// Finds its seven controls by code (0 none, 1 a button or else a toggle, 4 a focus element, 5 a slider,
// 6 a scroll view; any other code, or a missing focus element, is logged), registers them with the kit at
// start and, while enabled, focuses the fourth and activates the handlers of the first, second, third and
// fifth when it is activated.
class KitElementSet final : public ScreenKitElementSet
{
    SCRIPT_CLASS(KitElementSet, ScreenKitElementSet)

public:
    SCRIPT_HIDDEN static constexpr int32_t kCodeCount = 7;
    // The kit's kinds: each of the first three codes' controls under these, in order; then the fourth,
    // the fifth and the last two codes' controls.
    SCRIPT_HIDDEN static constexpr int32_t kPrimaryKinds[] = {4, 5, 0, 1, 2, 3};
    SCRIPT_HIDDEN static constexpr int32_t kFocusKind = 11;
    SCRIPT_HIDDEN static constexpr int32_t kFifthKind = 10;
    SCRIPT_HIDDEN static constexpr int32_t kTrailingKind = 14;
    SCRIPT_HIDDEN static constexpr const char* kUnknownCodeText = "KitElementSet: no element for code ";

    enum class ElementCode : int32_t
    {
        kNone = 0,
        kButton = 1,
        kFocus = 4,
        kSlider = 5,
        kScroll = 6,
    };

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnActivate() override;
    Ref<QuarnEngine::Component> FindElement(int32_t code);
    static void ResetKit() { ScreenKit::Reset(); }

    int32_t code1 = 1;
    int32_t code2 = 0;
    int32_t code3 = 0;
    int32_t code4 = 1;
    int32_t code5 = 1;
    int32_t code6 = 0;
    int32_t code7 = 0;
    bool elementsEnabled = true;

private:
    Ref<System::Collections::IEnumerator> Initialize();
    void Register();
};
} // namespace Brenvik
