#include "Modules/IMGUI/IMGUIModule.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/BehaviourModuleHooks.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/ModuleRegistry.h"

namespace IMGUIModuleCpp
{
// Runs OnGUI on the behaviour of the instance id; a pass keeps no state of its own.
class GUIModule final : public IGUIModule
{
public:
    void* CreateGUIState() override { return this; }
    void DestroyGUIState(void*) override {}
    bool CallGUI(int32_t, void*, int32_t, int32_t, ScriptingMethodPtr method, int32_t instanceID) override
    {
        MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(InstanceIDToObject(instanceID));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr || method == nullptr)
            return false;
        ScriptingInvocation invocation(behaviour->GetInstance(), method);
        invocation.SetContextInstanceID(instanceID);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        return exception == nullptr;
    }
};

GUIModule s_Module;
bool s_Loaded = false;
} // namespace IMGUIModuleCpp

bool IsModuleLoaded_IMGUI()
{
    return IMGUIModuleCpp::s_Loaded;
}

void RegisterModule_IMGUI()
{
    ModuleDescription module;
    module.name = "IMGUI";
    module.initialize = [] {
        if (IMGUIModuleCpp::s_Loaded)
            return;
        SetGUIModule(&IMGUIModuleCpp::s_Module);
        IMGUIModuleCpp::s_Loaded = true;
    };
    module.cleanup = [] {
        if (!IMGUIModuleCpp::s_Loaded)
            return;
        if (GetGUIModule() == &IMGUIModuleCpp::s_Module)
            SetGUIModule(nullptr);
        IMGUIModuleCpp::s_Loaded = false;
    };
    RegisterModule(module);
}
