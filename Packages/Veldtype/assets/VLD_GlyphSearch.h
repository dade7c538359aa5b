#pragma once
// VLD_GlyphSearch: finds the glyph of a character in a font asset or, depth first, in its fallbacks,
// skipping fallbacks already searched since the last single-asset search (so a chain leading back
// ends). The list form keeps that record, so the text components' search of the current font, the
// global fallbacks and the default font tests each fallback once. Main thread.
#include "Packages/Veldtype/assets/VLD_FontAsset.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/Out.h"

#include <cstdint>
#include <vector>

namespace Veldtype
{
struct VLD_GlyphSearch
{
    // The asset holding the glyph, or null (and glyph null).
    static ScriptRuntime::Ref<VLD_FontAsset> FindGlyph(const ScriptRuntime::Ref<VLD_FontAsset>& asset, int32_t code,
                                                       ScriptRuntime::Out<ScriptRuntime::Ref<VLD_Glyph>> glyph);
    static ScriptRuntime::Ref<VLD_FontAsset> FindGlyph(
        ScriptRuntime::Ref<System::Collections::Generic::List<VLD_FontAsset>> assets, int32_t code,
        ScriptRuntime::Out<ScriptRuntime::Ref<VLD_Glyph>> glyph);

    // Instance ids of the fallbacks searched since the last single-asset search.
    static inline std::vector<int32_t> s_searchedAssetIds;

private:
    static ScriptRuntime::Ref<VLD_FontAsset> Search(const ScriptRuntime::Ref<VLD_FontAsset>& asset, int32_t code,
                                                    ScriptRuntime::Ref<VLD_Glyph>& glyph);
};
} // namespace Veldtype
