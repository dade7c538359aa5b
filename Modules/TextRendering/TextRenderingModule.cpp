#include "Modules/TextRendering/TextRenderingModule.h"

#include "Modules/TextRendering/Generated/TextRenderingScriptingClasses.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/TextRenderingNotifications.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Utilities/ModuleRegistry.h"

namespace TextRenderingModuleCpp
{
bool s_Loaded = false;

// Scripts hear of a rebuilt atlas through Font.InvokeTextureRebuilt_Internal, while script assemblies
// are loaded.
void InvokeScriptTextureRebuilt(TextRendering::Font& font)
{
    if (GetLoadedCoreScriptingClasses() == nullptr)
        return;
    if (ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(&font))
        Scripting::QuarnEngine::FontProxy::InvokeTextureRebuilt_Internal(wrapper);
}
} // namespace TextRenderingModuleCpp

bool IsModuleLoaded_TextRendering()
{
    return TextRenderingModuleCpp::s_Loaded;
}

void RegisterModule_TextRendering()
{
    ModuleDescription module;
    module.name = "TextRendering";
    module.initialize = [] {
        if (TextRenderingModuleCpp::s_Loaded)
            return;
        TextRenderingModuleCpp::s_Loaded = true;
        GetGfxResourcesRecreatedCallbacks().Register(&TextRendering::RebuildAllDynamicFonts);
        TextRendering::SetFontTextureRebuiltScriptCallback(&TextRenderingModuleCpp::InvokeScriptTextureRebuilt);
    };
    module.cleanup = [] {
        if (!TextRenderingModuleCpp::s_Loaded)
            return;
        TextRenderingModuleCpp::s_Loaded = false;
        GetGfxResourcesRecreatedCallbacks().Unregister(&TextRendering::RebuildAllDynamicFonts);
        TextRendering::SetFontTextureRebuiltScriptCallback(nullptr);
    };
    RegisterModule(module);
}
