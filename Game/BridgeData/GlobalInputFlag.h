#pragma once
// GlobalInputFlag: the scene's one switch that holds back building input while something else owns the
// pointer (a tap then toggles nothing and a joint release ignores its resting point). Main thread only.
#include "Libraries/StandardScripts/Singletons/Singleton.h"

namespace Brenvik
{
class GlobalInputFlag final : public Ostrevan::Singleton<GlobalInputFlag>
{
    SCRIPT_CLASS(GlobalInputFlag, Ostrevan::Singleton<GlobalInputFlag>)

public:
    bool isSet = false;
};
} // namespace Brenvik
