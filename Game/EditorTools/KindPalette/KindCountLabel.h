#pragma once
// A label of the level editor's object kind palette items: over the editor object registry, "count / limit"
// of its kind source's kind, built in one text builder; empty while the kind source holds no kind or the
// registry knows no limit for it. A kind without a limit of its own deactivates the label's game object.
// Main thread.
#include "Game/EditorTools/KindPalette/KindSource.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/UiState/BoundLabel.h"
#include "Game/UiState/TextBuilder.h"

#include <cstdint>

namespace Brenvik
{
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
} // namespace Brenvik
