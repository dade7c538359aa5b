#pragma once
// The labels and icon of the level editor's object kind palette items. Main thread.
#include "Game/EditorTools/KindSources.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/UiState/BoundLabel.h"
#include "Game/UiState/TextBuilder.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Image.h"

#include <cstdint>

namespace Brenvik
{
class LocalizationService;

// Over the editor object registry, "count / limit" of its kind source's kind, built in one text builder;
// empty while the kind source holds no kind or the registry knows no limit for it. A kind without a limit
// of its own deactivates the label's game object.
class KindCountLabel final : public BoundLabel<EditorObjectRegistry>
{
    SCRIPT_CLASS(KindCountLabel, BoundLabel<EditorObjectRegistry>)

public:
    SCRIPT_HIDDEN static constexpr const char* kSeparator = " / ";
    SCRIPT_HIDDEN static constexpr int32_t kTextCapacity = 32;

    void Ctor();
    // The label's routine (its text and the registry) with the kind source's resolution.
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    Ref<System::String> Format(Ref<EditorObjectRegistry> from) override;

    Ref<TextBuilder> textBuilder;
    Ref<KindSource> kindSource;
};

// KindNameLabel and KindDescriptionLabel: the text table's text for the kind's name or description key (the
// key itself without a text table); empty while the kind source holds no kind.
class KindTextLabel : public BoundLabel<KindSource>
{
    SCRIPT_CLASS(KindTextLabel, BoundLabel<KindSource>)

public:
    // The label's routine (its text and the kind source) with the text table's resolution.
    Ref<System::Object> OnInitialize() override;
    Ref<System::String> Format(Ref<KindSource> from) override;
    // The kind's text key the label shows.
    virtual Ref<System::String> KeyOf(Ref<EditorObjectKind> kind) = 0;

    Ref<LocalizationService> textTable;
};

class KindNameLabel final : public KindTextLabel
{
    SCRIPT_CLASS(KindNameLabel, KindTextLabel)

public:
    Ref<System::String> KeyOf(Ref<EditorObjectKind> kind) override { return kind->nameKey; }
};

class KindDescriptionLabel final : public KindTextLabel
{
    SCRIPT_CLASS(KindDescriptionLabel, KindTextLabel)

public:
    Ref<System::String> KeyOf(Ref<EditorObjectKind> kind) override { return kind->descriptionKey; }
};

// The image on its object shows the icon of its variant source's variant (no sprite for a variant without
// icon, or no variant).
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
