#pragma once
// A dependent whose refreshes record which watched objects IsDependencyReady lets it read, and a behaviour
// whose initialisation starts with the library's readiness step for its own type. Part of the module
// "StandardScriptsTests.dll".
#include "Libraries/StandardScripts/Tests/RefreshTestScripts.h"

namespace StandardScriptsTests
{
// Each refresh records "<name> ready[ full]: <labels of the watched objects that are ready>".
class ReadinessRecorder : public Dependent
{
    SCRIPT_CLASS(ReadinessRecorder, Dependent)

public:
    void OnRefresh() override;
};

// Its initialisation: the readiness step of its type (a frame at least with m_WaitFrame), then done.
class ReadinessGated : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ReadinessGated, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;

    bool m_WaitFrame = false;

private:
    Ref<System::Collections::IEnumerator> Initialize();
};
} // namespace StandardScriptsTests
