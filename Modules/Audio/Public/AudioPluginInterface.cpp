/*
 * Keeps the list of audio plug-ins by name and asks them for their effect definitions by index.
 * The functions work on one shared list without a lock, so they belong on one thread.
 */
#include "Modules/Audio/Public/AudioPluginInterface.h"

#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>

namespace AudioPluginInterface
{
struct RegisteredPlugin
{
    // The pointer is stored, not the text, so the string must outlive the registration.
    const char* name;
    AudioPluginGetDefinitionsFunction getDefinitions;
};

dynamic_array<RegisteredPlugin>& Plugins() // main thread
{
    static dynamic_array<RegisteredPlugin> s_Plugins(kMemAudio);
    return s_Plugins;
}
} // namespace AudioPluginInterface

void RegisterAudioPlugin(const char* name, AudioPluginGetDefinitionsFunction getDefinitions)
{
    for (AudioPluginInterface::RegisteredPlugin& plugin : AudioPluginInterface::Plugins())
        if (std::strcmp(plugin.name, name) == 0)
        {
            // The entry keeps its index and its first name pointer.
            plugin.getDefinitions = getDefinitions;
            return;
        }
    AudioPluginInterface::Plugins().push_back({name, getDefinitions});
}

void UnregisterAudioPlugin(const char* name)
{
    dynamic_array<AudioPluginInterface::RegisteredPlugin>& plugins = AudioPluginInterface::Plugins();
    for (size_t i = 0; i < plugins.size(); ++i)
        if (std::strcmp(plugins[i].name, name) == 0)
        {
            // Later entries move down by one, so an index held from before may now mean another
            // plug-in.
            plugins.erase(plugins.begin() + i);
            return;
        }
}

size_t GetAudioPluginCount()
{
    return AudioPluginInterface::Plugins().size();
}

int32_t GetAudioPluginEffectDefinitions(size_t index, AudioPluginEffectDefinition*** definitions)
{
    *definitions = nullptr;
    if (index >= AudioPluginInterface::Plugins().size() || AudioPluginInterface::Plugins()[index].getDefinitions == nullptr)
        return 0;
    return AudioPluginInterface::Plugins()[index].getDefinitions(definitions);
}
