#pragma once
// An image that shows the glyph of the command the reset-progress confirmation asks for now, at every refresh of the
// button; a command without a glyph raises NullReferenceException and the image keeps what it showed. Main thread.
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
class ResetProgressButton;

class RequestedCommandGlyphImage final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(RequestedCommandGlyphImage, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    // Every refresh (each notification of the button) shows the glyph of its requested command.
    void OnRefresh() override;

    Ref<ResetProgressButton> source;
    Ref<QuarnEngine::UI::Image> image;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
