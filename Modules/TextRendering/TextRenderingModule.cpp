#include "Modules/TextRendering/TextRenderingModule.h"

#include "Modules/TextRendering/TextRenderingNotifications.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Utilities/ModuleRegistry.h"

namespace TextRenderingModuleCpp
{
bool s_Loaded = false;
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
    };
    module.cleanup = [] {
        if (!TextRenderingModuleCpp::s_Loaded)
            return;
        TextRenderingModuleCpp::s_Loaded = false;
        GetGfxResourcesRecreatedCallbacks().Unregister(&TextRendering::RebuildAllDynamicFonts);
    };
    RegisterModule(module);
}
