#pragma once
// SlotImage shows one slot's icon, tinted by its highlight, and keeps what it shows for a slot without an icon. Main
// thread.
#include "Game/Menus/Slots/SlotSource.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Color.h"

namespace QuarnEngine::UI
{
class Image;
}

namespace Brenvik
{
using ScriptRuntime::Ref;

class SlotImage final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SlotImage, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    // Components as written, not scaled to 0..1.
    QuarnEngine::Color normalColor{200.0f, 206.0f, 207.0f, 80.0f};
    QuarnEngine::Color highlightColor{200.0f, 206.0f, 207.0f, 255.0f};
    int32_t slotIndex = 0;
    Ref<SlotSource> source;
    Ref<QuarnEngine::UI::Image> image;

private:
    Ref<System::Collections::IEnumerator> Initialize();
};
} // namespace Brenvik
