/*
 * Holds one process-wide pointer to the installed hooks; the table is not copied, so it must
 * outlive its installation.
 */
#include "Runtime/Graphics/TextureStreamingHooks.h"

namespace TextureStreamingHooksCpp
{
const TextureStreamingHooks* s_Hooks = nullptr;
} // namespace TextureStreamingHooksCpp

void SetTextureStreamingHooks(const TextureStreamingHooks* hooks)
{
    TextureStreamingHooksCpp::s_Hooks = hooks;
}

const TextureStreamingHooks* GetTextureStreamingHooks()
{
    return TextureStreamingHooksCpp::s_Hooks;
}
