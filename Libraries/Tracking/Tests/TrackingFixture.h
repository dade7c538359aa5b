#pragma once
// The tracking library's tests: the script API fixture with the standard library's, the SDK fake's, the
// library's and the test back ends' images among the script manager's assemblies, scenes built in code
// (destroyed after each test), and the process-wide state reset on both ends: the tracker's switches and
// singleton, the log hook, the test back ends' journal and the SDK fake's record (its file in a private
// temporary folder).
#include "Libraries/Tracking/Tests/TrackingTestScripts.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/GameObject.h"

#include <string>
#include <vector>

struct GameAnalyticsEntry;

namespace TrackingTests
{
class TrackingFixture : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    TrackingFixture();
    void SetUp() override;
    void TearDown() override;

public:
    // A game object made by script code (under parent when given), active unless asked.
    Ref<QuarnEngine::GameObject> Make(const char* name, Ref<QuarnEngine::GameObject> parent = {}, bool active = true);
    // A recording back end labelled so on the object.
    Ref<RecordingBackend> AddBackend(const Ref<QuarnEngine::GameObject>& go, const char* label);
    // The journal since the last call, then forgotten.
    std::vector<std::string> TakeJournal();
    // The SDK fake's entries of that kind, in order.
    std::vector<GameAnalyticsEntry> Recorded(const char* kind) const;
    int CountLogged(const char* text) const;

    std::string m_Folder;
    std::vector<Ref<QuarnEngine::GameObject>> m_Objects;
};

Ref<System::String> Text(const char* text);
} // namespace TrackingTests
