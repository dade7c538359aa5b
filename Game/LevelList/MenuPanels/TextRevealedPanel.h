#pragma once
// A panel hidden until its revealing text is fully shown. Main thread.
#include "Game/UiState/RevealingText.h"
#include "Game/UiState/UiVisibilityController.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// Hidden again when a new reveal starts. It keeps its subscription for its whole life.
class TextRevealedPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(TextRevealedPanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRevealStateChanged(int32_t state);

    Ref<RevealingText> revealText;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
