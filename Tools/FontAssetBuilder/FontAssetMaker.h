#pragma once
// The font asset builder's second half: the text mesh package's font asset made from a built atlas:
// the face record, glyph records and kerning pairs, the atlas as an alpha texture and a material whose
// gradient scale is the spread plus 1. Needs the script runtime (the assets are script objects). A tool:
// main thread, never linked into the player.
#include "Packages/Veldtype/assets/VLD_FontAsset.h"
#include "Tools/FontAssetBuilder/FontAtlasBuilder.h"

#include <string>

namespace FontAssetBuilder
{
// The asset named `name`, its texture and material named after it.
ScriptRuntime::Ref<Veldtype::VLD_FontAsset> MakeFontAsset(const FontAtlas& atlas, const std::string& name);
} // namespace FontAssetBuilder
