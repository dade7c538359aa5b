#pragma once
// An image that shows the glyph of a command of its own on the UI image of its object; a command without a glyph
// raises NullReferenceException in the image's step and the image keeps what it showed. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/UI/Image.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// Puts the command's glyph on the image: its sprite, then its material.
void ShowCommandGlyph(const Ref<QuarnEngine::UI::Image>& image, int32_t command);

class CommandGlyphImage final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(CommandGlyphImage, Ostrevan::ExtendedBehaviour)

public:
    // After the base routine, shows command's glyph once.
    Ref<System::Object> OnInitialize() override;

    int32_t command = 0;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
