#pragma once
// VLD_FontAsset: a font of the text mesh package, as scene data names it; the text's glyphs come from it.
// It holds no glyph data here, since nothing is drawn. Main thread.
#include "ScriptAPI/Core/ScriptableObject.h"

namespace Veldtype
{
class VLD_FontAsset final : public QuarnEngine::ScriptableObject
{
    SCRIPT_CLASS(VLD_FontAsset, QuarnEngine::ScriptableObject)
};
} // namespace Veldtype
