#pragma once
// The variant list of a level editor's object kind palette item: at each refresh once its variant source
// has initialised, its children are destroyed and, while the kind source holds a kind, one item per listed
// variant of the kind is made, its KindVariantSource given the variant's index. Items are copies of
// itemPrefab (pooled when poolable) made as children of the builder's transform at local zero, each inside
// its own initialisation batch. Hidden variants are left out, and so is the variant the variant source
// holds when includeCurrent is cleared. Main thread.
#include "Game/EditorTools/KindPalette/KindSource.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
class VariantListBuilder final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(VariantListBuilder, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    bool includeCurrent = true;
    Ref<QuarnEngine::GameObject> itemPrefab;
    Ref<KindSource> kindSource;
    Ref<VariantSource> variantSource;
};
} // namespace Brenvik
