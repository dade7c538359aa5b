#pragma once
// The level menu's continue button: it selects the entry to continue with and lets the presenter show
// it or loads the level scene (mode 1), or presents an unseen entry and otherwise sets its UI state
// (mode 2). Main thread.
#include "Game/LevelList/MenuButtons/EntryPresenter.h"
#include "Game/LevelList/MenuButtons/UiStateButton.h"

#include <cstdint>

namespace Brenvik
{
class LevelCatalog;

class ContinueButton final : public UiStateButton
{
    SCRIPT_CLASS(ContinueButton, UiStateButton)

public:
    static constexpr int32_t kContinue = 1;
    static constexpr int32_t kPresentOrState = 2;
    // The catalogue's query of the entry to continue with (the current group's section).
    static constexpr int32_t kContinueScope = 3;

    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    int32_t mode = 0;
    Ref<EntryPresenter> presenter;
    Ref<System::String> levelScene;

private:
    void Continue(const Ref<LevelCatalog>& catalogue);
};
} // namespace Brenvik
