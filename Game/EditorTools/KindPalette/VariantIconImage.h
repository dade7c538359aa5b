#pragma once
// The icon of a level editor's object kind palette item: the image on its object shows the icon of its
// variant source's variant (no sprite for a variant without icon, or no variant). Main thread.
#include "Game/EditorTools/KindPalette/KindSource.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/UI/Image.h"

namespace Brenvik
{
class VariantIconImage final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(VariantIconImage, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<VariantSource> variantSource;
    Ref<QuarnEngine::UI::Image> image;
};
} // namespace Brenvik
