#pragma once
// Scenes for the menus' and the start sequence's tests, built in code over the simulation scene fixture:
// frames of 1/60 s, the engine's scene loading replaced by a recorder of the requests, a UI state model
// with the keys a test names, and the engine's scene-loaded event raised by hand. What a test made is
// destroyed after it, and the time scale is 1 again.
#include "Game/Tests/SimulationSceneFixture.h"
#include "Game/UiState/UiStateModel.h"
#include "Runtime/Export/AsyncOperationHooks.h"

#include <initializer_list>
#include <string>
#include <vector>

class QuarnScene;

namespace GameTests
{
class MenuSceneFixture : public SimulationSceneFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    static constexpr double kFramePeriod = 1.0 / 60.0;

    void RunFrames(int count);
    // A model holding these keys, each with the empty value.
    Ref<Brenvik::UiStateModel> MakeUiStates(std::initializer_list<const char*> keys);
    // The engine's scene-loaded event for a single-mode load.
    static void RaiseSceneLoaded();
    static Ref<System::String> Text(const char* text) { return System::String::FromUtf8(text); }
    // The scene loads asked for since the last call ("async <name>" or "sync <name>"), then forgotten.
    static std::vector<std::string> TakeLoads();

private:
    QuarnScene* m_Scene = nullptr;
    AsyncOperationHooks m_Hooks{};
    const AsyncOperationHooks* m_SavedHooks = nullptr;
};
} // namespace GameTests
