#pragma once
// MarkerSingleton: a scene-wide marker other code looks up through Singleton.Instance; nothing of its
// own beyond the singleton base. Main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"

namespace Brenvik
{
class MarkerSingleton final : public Ostrevan::Singleton<MarkerSingleton>
{
    SCRIPT_CLASS(MarkerSingleton, Ostrevan::Singleton<MarkerSingleton>)

public:
    void Ctor() { Ostrevan::Singleton<MarkerSingleton>::Ctor(); }
};
} // namespace Brenvik
