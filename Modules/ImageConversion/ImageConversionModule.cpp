/*
 * Registers the image conversion module with two callbacks whose only effect is to set and clear
 * one flag, which the loaded query then reads.
 */
#include "Modules/ImageConversion/ImageConversionModule.h"

#include "Runtime/Utilities/ModuleRegistry.h"

namespace ImageConversionModuleCpp
{
bool s_Loaded = false;
} // namespace ImageConversionModuleCpp

bool IsModuleLoaded_ImageConversion()
{
    return ImageConversionModuleCpp::s_Loaded;
}

void RegisterModule_ImageConversion()
{
    ModuleDescription module;
    module.name = "ImageConversion";
    module.initialize = [] { ImageConversionModuleCpp::s_Loaded = true; };
    module.cleanup = [] { ImageConversionModuleCpp::s_Loaded = false; };
    RegisterModule(module);
}
