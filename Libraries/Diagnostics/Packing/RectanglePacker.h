#pragma once
// RectanglePacker: packs axis-aligned rectangles into a bin by maximal rectangles: the free area is kept
// as a list of possibly overlapping maximal free rectangles, each placement splits every free rectangle
// it overlaps and then drops those lying inside others, and one of five rules picks the place. All
// positions and sizes are whole numbers. PackTextures builds on it to pack readable textures into one
// atlas texture. Plain object; the atlas operation is for the main thread.
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace OstrevanDiagnostics
{
using ScriptRuntime::Ref;

enum class PackingRule : int32_t
{
    BestShortSideFit = 0,
    BestLongSideFit = 1,
    BestAreaFit = 2,
    BottomLeft = 3,
    ContactPoint = 4,
};

class RectanglePacker final : public System::Object
{
    SCRIPT_CLASS(RectanglePacker, System::Object)

public:
    using RectList = System::Collections::Generic::List<QuarnEngine::Rect>;

    void Ctor(int32_t width, int32_t height, bool rotations);
    void Reset(int32_t width, int32_t height, bool rotations);
    // The place of one rectangle, or the all-zero rectangle when it fits nowhere.
    QuarnEngine::Rect Insert(int32_t width, int32_t height, PackingRule rule);
    // As many of the sizes as fit, best first; the ones that do not fit stay in sizes.
    void InsertAll(Ref<System::Collections::Generic::List<QuarnEngine::Vector2>> sizes, Ref<RectList> placed,
                   PackingRule rule);
    void Place(QuarnEngine::Rect used);
    // Where the rule would put the rectangle and its scores (smaller is better for every rule), without
    // placing it; both scores are the largest int when it fits nowhere.
    QuarnEngine::Rect Score(int32_t width, int32_t height, PackingRule rule, int32_t& primary, int32_t& secondary);
    float Occupancy();

    // Packs the textures into the atlas and returns each one's place, normalised to the atlas size; a
    // missing entry keeps an all-zero rectangle. None when the atlas would pass the maximum size in both
    // directions, or when the atlas or a texture is not readable (logged with its name; nothing changes).
    static Ref<System::Array<QuarnEngine::Rect>> PackTextures(Ref<QuarnEngine::Texture2D> atlas,
                                                              Ref<System::Array<QuarnEngine::Texture2D>> textures,
                                                              int32_t padding, int32_t maximumSize);
    static Ref<System::Array<QuarnEngine::Rect>> PackTexturesAt(Ref<QuarnEngine::Texture2D> atlas,
                                                                Ref<System::Array<QuarnEngine::Texture2D>> textures,
                                                                int32_t width, int32_t height, int32_t padding,
                                                                int32_t maximumSize);

    int32_t binWidth = 0;
    int32_t binHeight = 0;
    bool allowRotation = false;
    Ref<RectList> usedRects;
    Ref<RectList> freeRects;

private:
    QuarnEngine::Rect FindPlace(int32_t width, int32_t height, PackingRule rule, int32_t& primary,
                                int32_t& secondary) const;
    int32_t ContactScore(int32_t x, int32_t y, int32_t width, int32_t height) const;
    bool SplitFreeRect(QuarnEngine::Rect free, QuarnEngine::Rect used);
    void PruneFreeRects();
};
} // namespace OstrevanDiagnostics

SCRIPT_ENUM(OstrevanDiagnostics::PackingRule)
