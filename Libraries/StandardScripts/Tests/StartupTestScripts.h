#pragma once
// Script classes of the start-up tests: a preference store in memory, and a task whose initialisation
// waits on a gate every copy shares (prefab copies do not carry a test's signal). Registered in
// "StandardScriptsTests.dll" with the other test scripts.
#include "Libraries/StandardScripts/Preferences/PreferenceStores.h"
#include "Libraries/StandardScripts/Tasks/TaskBehaviour.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsTestScripts.h"

#include <map>
#include <string>

namespace StandardScriptsTests
{
class MemoryIntStore : public System::Object, public Ostrevan::IIntPreferenceStore
{
    SCRIPT_CLASS(MemoryIntStore, System::Object)

public:
    bool TryGet(Ref<System::String> key, ScriptRuntime::Out<int32_t> value) override;
    void Set(Ref<System::String> key, int32_t value) override;
    bool HasKey(Ref<System::String> key) override;

    SCRIPT_HIDDEN std::map<std::string, int32_t> m_Values;
    int32_t m_Sets = 0;
};

// Initialises once s_Gate (when set) completed, fails with s_Fail; records "<name> task initialized".
class GatedTask : public Ostrevan::TaskBehaviour
{
    SCRIPT_CLASS(GatedTask, Ostrevan::TaskBehaviour)

public:
    Ref<System::Object> OnInitialize() override;

    static inline Ref<Ostrevan::Signal> s_Gate;
    static inline bool s_Fail = false;

private:
    Ref<System::Collections::IEnumerator> Initialize();
};
} // namespace StandardScriptsTests
