/*
 * Packs rectangles into a fixed bin by tracking the space still free as a list of rectangles that
 * may overlap, and uses this to lay textures out in one atlas. Insert places a single size, while
 * InsertAll repeatedly takes whichever remaining size scores best; both choose a spot through
 * FindPlace and commit it through Place, which cuts the free list, prunes it and records the used
 * rectangle. PackTextures checks its input and estimates a starting size, then PackTexturesAt
 * retries with larger bins until everything fits, and only then writes to the atlas. A rectangle
 * of zero height means that no place was found.
 */
#include "Libraries/Diagnostics/Packing/RectanglePacker.h"

#include "ScriptAPI/Core/Debug.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace OstrevanDiagnostics
{
using QuarnEngine::Rect;
using QuarnEngine::Texture2D;

namespace
{
// Lower scores are better, so this value stands for no candidate at all.
constexpr int32_t kWorst = std::numeric_limits<int32_t>::max();
// Both sides start here and only ever double, so atlas sides stay powers of two: 4, 8, 16 and so
// on.
constexpr int32_t kStartAtlasSide = 4;
// The sizes a texture is tried at, best first: padded right and above, right only, above only, none.
constexpr std::pair<bool, bool> kPaddingTries[] = {{true, true}, {true, false}, {false, true}, {false, false}};

struct IntRect
{
    int32_t x, y, width, height;
};
// The packer builds its rectangles from whole numbers, so the casts lose nothing as long as the
// values are small enough for a float to hold exactly.
IntRect Whole(Rect r)
{
    return {static_cast<int32_t>(r.m_XMin), static_cast<int32_t>(r.m_YMin), static_cast<int32_t>(r.m_Width),
            static_cast<int32_t>(r.m_Height)};
}
Rect ToRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    return Rect{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)};
}
// The common length of [a0, a1] and [b0, b1].
int32_t CommonLength(int32_t a0, int32_t a1, int32_t b0, int32_t b1)
{
    // Ranges that merely touch pass this test and give 0 below. For example, [0, 4] and [2, 10]
    // share 4 - 2 = 2.
    if (a1 < b0 || b1 < a0)
        return 0;
    return std::min(a1, b1) - std::max(a0, b0);
}
// Shared edges count as inside, so two equal rectangles are each inside the other.
bool Inside(Rect a, Rect b)
{
    return a.m_XMin >= b.m_XMin && a.m_YMin >= b.m_YMin && a.m_XMin + a.m_Width <= b.m_XMin + b.m_Width &&
           a.m_YMin + a.m_Height <= b.m_YMin + b.m_Height;
}
// Missing and destroyed entries alike test false.
bool Exists(const Ref<Texture2D>& texture)
{
    return static_cast<bool>(texture);
}

// Where one texture sits in the bin and which padding its rectangle includes.
struct PackedSlot
{
    Rect rect;
    bool paddedX;
    bool paddedY;
};
} // namespace

void RectanglePacker::Ctor(int32_t width, int32_t height, bool rotations)
{
    Object::Ctor();
    // Both lists must exist before Reset, which clears them.
    usedRects = ScriptRuntime::New<RectList>();
    freeRects = ScriptRuntime::New<RectList>();
    Reset(width, height, rotations);
}

// Starts over with nothing used and the whole bin as the single free rectangle. Earlier placements
// are forgotten.
void RectanglePacker::Reset(int32_t width, int32_t height, bool rotations)
{
    binWidth = width;
    binHeight = height;
    allowRotation = rotations;
    usedRects->Clear();
    freeRects->Clear();
    freeRects->Add(ToRect(0, 0, width, height));
}

// Adds up how much of the rectangle's outline would lie against the bin's walls or against
// rectangles already placed. In an empty 10 x 10 bin, a 3 x 2 rectangle at the origin scores 2 for
// the left wall and 3 for the bottom, 5 in all.
int32_t RectanglePacker::ContactScore(int32_t x, int32_t y, int32_t width, int32_t height) const
{
    int32_t score = 0;
    // A rectangle spanning the full width touches both side walls but is credited with its height
    // once.
    if (x == 0 || x + width == binWidth)
        score += height;
    if (y == 0 || y + height == binHeight)
        score += width;
    for (int32_t i = 0; i < usedRects->Count(); ++i)
    {
        const IntRect u = Whole((*usedRects)[i]);
        if (u.x == x + width || u.x + u.width == x)
            score += CommonLength(u.y, u.y + u.height, y, y + height);
        if (u.y == y + height || u.y + u.height == y)
            score += CommonLength(u.x, u.x + u.width, x, x + width);
    }
    return score;
}

// Tries the size in every free rectangle, and also turned when rotation is allowed, and returns
// the best spot without changing the lists. A turned result comes back with width and height
// exchanged. When nothing fits, the rectangle is all zero and both scores stay at the worst value.
Rect RectanglePacker::FindPlace(int32_t width, int32_t height, PackingRule rule, int32_t& primary,
                                int32_t& secondary) const
{
    Rect best{0.0f, 0.0f, 0.0f, 0.0f};
    primary = kWorst;
    secondary = kWorst;
    // One candidate: the free rectangle f holding a w x h rectangle at its corner.
    auto consider = [&](const IntRect& f, int32_t w, int32_t h)
    {
        if (f.width < w || f.height < h)
            return;
        // What the free rectangle would have left over in each direction. A 3 x 4 size in a 10 x 4
        // free rectangle leaves 7 across and 0 up, so the short side rule scores 0 then 7, the
        // long side rule 7 then 0, and the area rule 40 - 12 = 28 then 0.
        const int32_t across = std::abs(f.width - w);
        const int32_t up = std::abs(f.height - h);
        int32_t p = 0;
        int32_t s = kWorst;
        switch (rule)
        {
        case PackingRule::BestShortSideFit: p = std::min(across, up), s = std::max(across, up); break;
        case PackingRule::BestLongSideFit: p = std::max(across, up), s = std::min(across, up); break;
        case PackingRule::BestAreaFit: p = f.width * f.height - w * h, s = std::min(across, up); break;
        // The lowest top edge wins, and among equals the leftmost position.
        case PackingRule::BottomLeft: p = f.y + h, s = f.x; break;
        // More contact is better, so the score is negated to fit the rule that lower wins.
        case PackingRule::ContactPoint: p = -ContactScore(f.x, f.y, w, h); break;
        }
        // Strictly better only, so the earlier candidate wins a tie; the contact rule has no tie-break.
        const bool tieBroken = rule != PackingRule::ContactPoint && p == primary && s < secondary;
        if (p < primary || tieBroken)
        {
            primary = p;
            secondary = s;
            best = ToRect(f.x, f.y, w, h);
        }
    };
    for (int32_t i = 0; i < freeRects->Count(); ++i)
    {
        const IntRect f = Whole((*freeRects)[i]);
        consider(f, width, height);
        if (allowRotation)
            consider(f, height, width);
    }
    return best;
}

Rect RectanglePacker::Insert(int32_t width, int32_t height, PackingRule rule)
{
    int32_t primary = 0;
    int32_t secondary = 0;
    const Rect found = FindPlace(width, height, rule, primary, secondary);
    // Nothing is committed when no place was found, so the caller can try another size on the same
    // packer.
    if (found.m_Height == 0.0f)
        return found;
    Place(found);
    return found;
}

Rect RectanglePacker::Score(int32_t width, int32_t height, PackingRule rule, int32_t& primary, int32_t& secondary)
{
    const Rect found = FindPlace(width, height, rule, primary, secondary);
    // A requested height of zero can get a real score from FindPlace. Resetting both values keeps
    // InsertAll from choosing it.
    if (found.m_Height == 0.0f)
    {
        primary = kWorst;
        secondary = kWorst;
    }
    return found;
}

// Consumes the list of sizes: each placed size is removed, and whatever does not fit is still in
// it on return. The placed list is emptied first and then filled in the order of placement, which
// need not be the order of the sizes.
void RectanglePacker::InsertAll(Ref<System::Collections::Generic::List<QuarnEngine::Vector2>> sizes,
                                Ref<RectList> placed, PackingRule rule)
{
    if (!sizes)
        ScriptRuntime::ThrowArgumentNull("sizes");
    if (!placed)
        ScriptRuntime::ThrowArgumentNull("placed");
    placed->Clear();
    while (sizes->Count() > 0)
    {
        int32_t bestPrimary = kWorst;
        int32_t bestSecondary = kWorst;
        int32_t bestIndex = -1;
        Rect bestRect{};
        // All remaining sizes are scored again each round, because the last placement changed the
        // free list and with it every score.
        for (int32_t i = 0; i < sizes->Count(); ++i)
        {
            const QuarnEngine::Vector2 size = (*sizes)[i];
            int32_t primary = 0;
            int32_t secondary = 0;
            const Rect candidate =
                Score(static_cast<int32_t>(size.x), static_cast<int32_t>(size.y), rule, primary, secondary);
            if (primary < bestPrimary || (primary == bestPrimary && secondary < bestSecondary))
            {
                bestPrimary = primary;
                bestSecondary = secondary;
                bestIndex = i;
                bestRect = candidate;
            }
        }
        // No remaining size beat the worst score, so none fits any more.
        if (bestIndex < 0)
            return;
        Place(bestRect);
        placed->Add(bestRect);
        sizes->RemoveAt(bestIndex);
    }
}

void RectanglePacker::Place(Rect used)
{
    // The count is fixed before the walk so that pieces appended by SplitFreeRect are not visited;
    // they lie outside the used rectangle already. With three free rectangles, splitting the first
    // into two pieces leaves four in the list and two still to visit.
    int32_t count = freeRects->Count();
    for (int32_t i = 0; i < count; ++i)
        if (SplitFreeRect((*freeRects)[i], used))
        {
            // The next rectangle moves into this index, so the index steps back and the range
            // shrinks by one.
            freeRects->RemoveAt(i);
            --i;
            --count;
        }
    PruneFreeRects();
    usedRects->Add(used);
}

// Returns false and adds nothing if the two do not overlap. Otherwise it adds up to four pieces,
// each as large as possible, and the caller must remove the original. Cutting 4 x 3 from the
// corner of a 10 x 10 rectangle leaves a 10 x 7 piece above and a 6 x 10 piece to the right, which
// overlap each other.
bool RectanglePacker::SplitFreeRect(Rect free, Rect used)
{
    const float freeRight = free.m_XMin + free.m_Width;
    const float freeTop = free.m_YMin + free.m_Height;
    const float usedRight = used.m_XMin + used.m_Width;
    const float usedTop = used.m_YMin + used.m_Height;
    // Rectangles that only share an edge do not overlap.
    if (used.m_XMin >= freeRight || usedRight <= free.m_XMin || used.m_YMin >= freeTop || usedTop <= free.m_YMin)
        return false;
    // New pieces go to the end of the list, past the range Place walks.
    if (used.m_XMin < freeRight && usedRight > free.m_XMin)
    {
        if (used.m_YMin > free.m_YMin && used.m_YMin < freeTop)
            freeRects->Add(Rect{free.m_XMin, free.m_YMin, free.m_Width, used.m_YMin - free.m_YMin});
        if (usedTop < freeTop)
            freeRects->Add(Rect{free.m_XMin, usedTop, free.m_Width, freeTop - usedTop});
    }
    if (used.m_YMin < freeTop && usedTop > free.m_YMin)
    {
        if (used.m_XMin > free.m_XMin && used.m_XMin < freeRight)
            freeRects->Add(Rect{free.m_XMin, free.m_YMin, used.m_XMin - free.m_XMin, free.m_Height});
        if (usedRight < freeRight)
            freeRects->Add(Rect{usedRight, free.m_YMin, freeRight - usedRight, free.m_Height});
    }
    return true;
}

// Drops each free rectangle that lies within another, since it offers no place the larger one
// lacks. Of two equal ones, the later stays.
void RectanglePacker::PruneFreeRects()
{
    RectList& free = *freeRects;
    for (int32_t i = 0; i < free.Count(); ++i)
        for (int32_t j = i + 1; j < free.Count(); ++j)
        {
            if (Inside(free[i], free[j]))
            {
                free.RemoveAt(i);
                --i;
                // Index i now holds a different rectangle, so its comparisons must start again
                // from the outer loop.
                break;
            }
            if (Inside(free[j], free[i]))
            {
                free.RemoveAt(j);
                --j;
            }
        }
}

float RectanglePacker::Occupancy()
{
    // The areas are summed in 64 bits so that large bins do not wrap the total. One 4 x 3
    // rectangle in a 10 x 10 bin gives 0.12.
    uint64_t used = 0;
    for (int32_t i = 0; i < usedRects->Count(); ++i)
    {
        const Rect r = (*usedRects)[i];
        used += static_cast<uint64_t>(static_cast<uint32_t>(r.m_Width)) * static_cast<uint32_t>(r.m_Height);
    }
    return static_cast<float>(used) / static_cast<float>(binWidth * binHeight);
}

// Returns one rectangle per texture entry, or a null array if a texture is unreadable or the size
// limit cannot be met.
Ref<System::Array<Rect>> RectanglePacker::PackTextures(Ref<Texture2D> atlas, Ref<System::Array<Texture2D>> textures,
                                                        int32_t padding, int32_t maximumSize)
{
    if (!Exists(atlas))
        ScriptRuntime::ThrowArgumentNull("atlas");
    if (!textures)
        ScriptRuntime::ThrowArgumentNull("textures");
    // Checked up front so that a texture the atlas cannot read leaves the atlas as it was.
    auto refuse = [](const Ref<Texture2D>& texture)
    {
        QuarnEngine::Debug::LogError(System::String::FromUtf8(
            "RectanglePacker: texture '" + texture->get_name()->ToUtf8() + "' is not readable; no atlas is packed"));
        return Ref<System::Array<Rect>>();
    };
    if (!atlas->get_isReadable())
        return refuse(atlas);
    int64_t area = 0;
    for (int32_t i = 0; i < textures->Length(); ++i)
        if (const Ref<Texture2D> texture = (*textures)[i]; Exists(texture))
        {
            if (!texture->get_isReadable())
                return refuse(texture);
            area += static_cast<int64_t>(texture->get_width()) * texture->get_height();
        }
    int32_t width = kStartAtlasSide;
    int32_t height = kStartAtlasSide;
    // Doubles the shorter side, width first on a tie. An area of 100 goes from 4 x 4 through 8 x 4
    // and 8 x 8 to 16 x 8. Padding is not counted, so this is only a first guess that
    // PackTexturesAt may have to enlarge.
    while (static_cast<int64_t>(width) * height < area && (width <= maximumSize || height <= maximumSize))
        (height < width ? height : width) *= 2;
    if (maximumSize < width || maximumSize < height)
        return {};
    return PackTexturesAt(atlas, textures, width, height, padding, maximumSize);
}

Ref<System::Array<Rect>> RectanglePacker::PackTexturesAt(Ref<Texture2D> atlas, Ref<System::Array<Texture2D>> textures,
                                                          int32_t width, int32_t height, int32_t padding,
                                                          int32_t maximumSize)
{
    // A bin may pass the maximum in one direction only; growing past it in both gives up. Each retry
    // starts from an empty packer.
    for (;;)
    {
        if (width > maximumSize && height > maximumSize)
            return {};
        // The oversized direction is always made the height. With a maximum of 8, a failed 8 x 8
        // bin becomes 16 x 8 and is tried as 8 x 16; if that fails too, 16 x 16 passes the limit
        // both ways and ends the search.
        const bool swap = width > maximumSize || height > maximumSize;
        const int32_t binW = swap ? height : width;
        const int32_t binH = swap ? width : height;
        // Rotation stays off because the pixels are copied upright and the result has no way to
        // report a turn.
        Ref<RectanglePacker> packer = ScriptRuntime::New<RectanglePacker>(binW, binH, false);
        std::vector<PackedSlot> slots(static_cast<size_t>(textures->Length()));
        bool fitted = true;
        for (int32_t i = 0; i < textures->Length() && fitted; ++i)
        {
            const Ref<Texture2D> texture = (*textures)[i];
            if (!Exists(texture))
                continue;
            const int32_t tw = texture->get_width();
            const int32_t th = texture->get_height();
            fitted = false;
            for (const auto& [padX, padY] : kPaddingTries)
            {
                // A failed Insert leaves the packer unchanged, so the next padding choice is tried
                // against the same free space.
                const Rect r = packer->Insert(tw + (padX ? padding : 0), th + (padY ? padding : 0),
                                              PackingRule::BestAreaFit);
                if (r.m_Width != 0.0f && r.m_Height != 0.0f)
                {
                    slots[static_cast<size_t>(i)] = PackedSlot{r, padX, padY};
                    fitted = true;
                    break;
                }
            }
        }
        if (!fitted)
        {
            // Grows from the bin just tried, after any swap, by doubling its shorter side.
            width = binW <= binH ? binW * 2 : binW;
            height = binW <= binH ? binH : binH * 2;
            continue;
        }
        // The atlas is first touched here, once every texture has a slot. Filling it entirely
        // keeps old contents out of the padding and gaps.
        atlas->Resize(binW, binH);
        atlas->SetPixels(System::Array<QuarnEngine::Color>::New(binW * binH));
        // Results are fractions of the atlas without the padding: a block 30 wide at x 32 in a 64
        // wide atlas gives 0.5 and 0.46875. Missing textures keep their index and the array's
        // initial value.
        Ref<System::Array<Rect>> result = System::Array<Rect>::New(textures->Length());
        for (int32_t i = 0; i < textures->Length(); ++i)
        {
            const Ref<Texture2D> texture = (*textures)[i];
            if (!Exists(texture))
                continue;
            const PackedSlot& slot = slots[static_cast<size_t>(i)];
            // Only padding that was really included is taken off, so the block matches the
            // texture's own size as the pixel copy needs.
            const int32_t blockW = static_cast<int32_t>(slot.rect.m_Width) - (slot.paddedX ? padding : 0);
            const int32_t blockH = static_cast<int32_t>(slot.rect.m_Height) - (slot.paddedY ? padding : 0);
            atlas->SetPixels(static_cast<int32_t>(slot.rect.m_XMin), static_cast<int32_t>(slot.rect.m_YMin), blockW,
                             blockH, texture->GetPixels(), 0);
            (*result)[i] = Rect{slot.rect.m_XMin / static_cast<float>(binW), slot.rect.m_YMin / static_cast<float>(binH),
                                static_cast<float>(blockW) / static_cast<float>(binW),
                                static_cast<float>(blockH) / static_cast<float>(binH)};
        }
        atlas->Apply(true);
        return result;
    }
}
} // namespace OstrevanDiagnostics
