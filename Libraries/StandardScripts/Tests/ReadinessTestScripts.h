#pragma once
// A dependent whose refreshes record which watched objects IsDependencyReady lets it read. Part of the
// module "StandardScriptsTests.dll".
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
} // namespace StandardScriptsTests
