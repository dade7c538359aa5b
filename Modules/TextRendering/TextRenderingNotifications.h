#pragma once
// What a rebuilt font atlas tells: text users (text-mesh generators and text meshes register their
// flush and rebuild here) and the script side (Font::InvokeTextureRebuilt). RebuildAllDynamicFonts
// empties every font's atlas when graphics resources are made again.
//
// Threads: main thread.
#include "Runtime/Core/Callbacks/CallbackArray.h"

namespace TextRendering
{
// Run by NotifyFontTextureRebuilt, in registration order.
CallbackArray<>& GetFontTextureRebuiltCallbacks();
void NotifyFontTextureRebuilt();
// Resets the atlas of every loaded font (fixed fonts return at once), then notifies once.
void RebuildAllDynamicFonts();
} // namespace TextRendering
