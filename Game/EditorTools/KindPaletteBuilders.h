#pragma once
// The builders of the level editor's object kind palette. Items are copies of itemPrefab (pooled when
// poolable) made as children of the builder's transform at local zero inside one initialisation batch.
// Main thread.
#include "Game/EditorTools/KindSources.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
class LevelEditor;

// Once, at the end of its initialisation, one item per catalogue kind of the level editor, in catalogue
// order, named with the kind's id, its kind holder given the kind. A kind without variants, whose first
// variant has no icon, or whose flags differ from the filters is left out; the filters pair with the kind's
// flags in reverse order (firstFilter with paletteFlag, secondFilter with extraActionFlag, thirdFilter with
// actionFlag).
class KindPaletteBuilder final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(KindPaletteBuilder, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    bool IsListed(Ref<EditorObjectKind> kind);
    void Build();

    Ref<QuarnEngine::GameObject> itemPrefab;
    bool firstFilter = false;
    bool secondFilter = false;
    bool thirdFilter = false;
    Ref<LevelEditor> levelEditor;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};

// At each refresh once its variant source has initialised, its children are destroyed and, while the kind
// source holds a kind, one item per listed variant of the kind is made, its KindVariantSource given the
// variant's index. Hidden variants are left out, and so is the variant the variant source holds when
// includeCurrent is cleared.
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
