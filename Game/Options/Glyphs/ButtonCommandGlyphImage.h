#pragma once
// An image that shows the glyph of its menu button's command on the UI image of its object; a command without a
// glyph raises NullReferenceException in the image's step and the image keeps what it showed. Main thread.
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

class ButtonCommandGlyphImage final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ButtonCommandGlyphImage, Ostrevan::ExtendedBehaviour)

public:
    // Resolves the menu button, then shows the glyph of its command once.
    Ref<System::Object> OnInitialize() override;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
