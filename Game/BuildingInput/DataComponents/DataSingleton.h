#pragma once
// A singleton that only holds what the scene sets. Main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"

namespace Brenvik
{

class DataSingleton final : public Ostrevan::Singleton<DataSingleton>
{
    SCRIPT_CLASS(DataSingleton, Ostrevan::Singleton<DataSingleton>)
};
} // namespace Brenvik
