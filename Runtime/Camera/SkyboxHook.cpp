/*
 * Holds the sky's drawing callback in one plain pointer, null until set.
 */
#include "Runtime/Camera/SkyboxHook.h"

namespace SkyboxHookCpp
{
SkyboxDraw s_Draw = nullptr;
} // namespace SkyboxHookCpp

void SetSkyboxDraw(SkyboxDraw draw)
{
    SkyboxHookCpp::s_Draw = draw;
}

SkyboxDraw GetSkyboxDraw()
{
    return SkyboxHookCpp::s_Draw;
}
