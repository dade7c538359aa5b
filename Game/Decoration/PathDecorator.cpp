/*
 * Turns the path's segments into rows of instantiated prefabs. InitializeSteps finds the path
 * components, RunRoutine then calls PlaceAll, and PlaceAll picks prefabs and settings for each run
 * and hands them to PlaceRun, which works out the spacing. For a piece the order is instantiate,
 * DrawScale, Stand, because Stand overwrites the local scale that DrawScale reads. Adding,
 * removing or reordering a random draw changes the layout of what is drawn after it.
 */
#include "Game/Decoration/PathDecorator.h"

#include "Game/Decoration/Catalogue/DecorationSettings.h"
#include "Game/Decoration/Palettes/SpriteVisualLink.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Behaviours/ReadinessStep.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Transform.h"

#include <cmath>
#include <vector>

namespace Brenvik
{
namespace PathDecoratorCpp
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using SegmentRun = System::Collections::Generic::List<PathSegment>;

// The half window of the normal at a piece.
constexpr float kNormalWindow = 0.001f;

// The first entry of a kind wins and a later duplicate is ignored. A null list, null elements and
// an unknown kind end in a null result, which leaves the segment bare.
Ref<DecorationEntry> EntryFor(const Ref<System::Collections::Generic::List<DecorationEntry>>& entries, int32_t kind)
{
    for (int32_t i = 0; entries && i < entries->Count(); ++i)
        if (Ref<DecorationEntry> entry = (*entries)[i]; entry && entry->kind == kind)
            return entry;
    return {};
}

// The copies' names, made once a prefab for a run: each piece gets the name the pool's naming gives it.
class PieceNames
{
public:
    explicit PieceNames(int32_t prefabCount) : m_Names(static_cast<size_t>(prefabCount)) {}

    Ref<System::String> Of(const Ref<PrefabList>& prefabs, int32_t index)
    {
        Ref<System::String>& name = m_Names[static_cast<size_t>(index)];
        // A missing prefab keeps no name: the instantiation raises for it as it would alone.
        if (name.IsNull() && (*prefabs)[index])
            name = Ostrevan::PoolExtensions::CopyName((*prefabs)[index]->get_name());
        return name;
    }

private:
    std::vector<Ref<System::String>> m_Names;
};

Ref<QuarnEngine::GameObject> InstantiateLocal(const Ref<PrefabList>& prefabs, int32_t index, PieceNames& names)
{
    return Ostrevan::PoolExtensions::Instantiate((*prefabs)[index], {}, {}, {}, {}, names.Of(prefabs, index),
                                                 Ostrevan::PoolExtensions::kActivateLikePrefab);
}
} // namespace PathDecoratorCpp
using namespace PathDecoratorCpp;

void PathDecorator::Ctor()
{
    entries = ScriptRuntime::New<System::Collections::Generic::List<DecorationEntry>>();
    SequencedBehaviour::Ctor();
}

Ref<System::Object> PathDecorator::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> PathDecorator::InitializeSteps()
{
    path = GetComponent<PolylinePath>();
    pathSegments = GetComponent<PathSegments>();
    co_yield SequencedBehaviour::OnInitialize();
    co_yield Ostrevan::ReadinessStep<PathDecorator>::Wait(false);
}

Ref<System::Collections::IEnumerator> PathDecorator::RunRoutine(int32_t)
{
    {
        // The batch is disposed on both ways out, before the exception goes on or the routine
        // yields, so it is not left open while the routine is suspended.
        Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
        try
        {
            PlaceAll();
        }
        catch (...)
        {
            batch.Dispose();
            throw;
        }
        batch.Dispose();
    }
    co_yield nullptr;
}

// A missing link raises here, whereas SpriteVisualLink::VisualOf would fall back to the piece
// itself. s_Measure is static, so a replaced measure applies to all decorators.
float PathDecorator::PieceWidth(Ref<QuarnEngine::GameObject> piece, float scale)
{
    Ref<SpriteVisualLink> link = piece->GetComponent<SpriteVisualLink>();
    if (!link || !link->visual)
        ScriptRuntime::ThrowNullReference("PathDecorator: a decoration prefab has no SpriteVisualLink naming its visual.");
    return s_Measure(link->visual, scale);
}

float PathDecorator::SpriteWidth(Ref<QuarnEngine::GameObject> visual, float scale)
{
    Ref<QuarnEngine::SpriteRenderer> renderer = visual->GetComponentInChildren<QuarnEngine::SpriteRenderer>(true);
    if (!renderer)
        return 1.0f;
    return renderer->get_sprite()->get_bounds().get_size().x * scale;
}

Vector2 PathDecorator::DrawScale(Ref<QuarnEngine::GameObject> instance, float scale, float scaleJitter)
{
    // One factor serves both axes, so the piece keeps its proportions: scale 2 with jitter 0.1
    // gives a factor between 1.8 and 2.2.
    const Vector3 local = instance->get_transform()->get_localScale();
    const float factor = scale * (1.0f + QuarnEngine::Random::Range(-scaleJitter, scaleJitter));
    return Vector2{local.x * factor, local.y * factor};
}

void PathDecorator::Stand(Ref<QuarnEngine::GameObject> instance, float d, Vector2 scale, float normalOffset,
                          Ref<QuarnEngine::GameObject> container)
{
    const Vector2 normal = path->GetNormalAtDistance(d, kNormalWindow);
    Ref<QuarnEngine::Transform> placed = instance->get_transform();
    placed->set_rotation(QuarnEngine::Quaternion::LookRotation(Vector3::get_forward(), Vector3{normal.x, normal.y, 0.0f}));
    placed->set_localScale(Vector3{scale.x, scale.y, 0.0f});
    const Vector3 at = path->GetPointAtDistance(d);
    placed->set_position(Vector3{at.x + normal.x * normalOffset, at.y + normal.y * normalOffset, 0.0f});
    placed->SetParent(container->get_transform(), true);
}

void PathDecorator::PlaceAll()
{
    if (!pathSegments)
    {
        QuarnEngine::Debug::LogError(SCRIPT_STR("PathDecorator: no PathSegments on the path object."), Ref<QuarnEngine::Object>(this));
        return;
    }
    if (!path)
    {
        QuarnEngine::Debug::LogError(SCRIPT_STR("PathDecorator: no PolylinePath on the path object."), Ref<QuarnEngine::Object>(this));
        return;
    }
    Ref<SegmentRun> segments = pathSegments->items;
    const int32_t count = segments ? segments->Count() : 0;
    // A single segment without an entry or prefabs leaves before the container is made. With
    // several segments the container is made first and can end up empty.
    if (count == 1)
    {
        Ref<DecorationEntry> entry = EntryFor(entries, (*segments)[0]->kind);
        if (!entry)
            return;
        Ref<PrefabList> prefabs = entry->GetPrefabs();
        if (!prefabs || prefabs->Count() == 0)
            return;
    }
    Ref<QuarnEngine::GameObject> container = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(kContainerName));
    container->get_transform()->SetParent(get_transform(), false);
    // Cancels this object's scale so that the container's world scale is 1 and the scales set by
    // Stand survive the parenting: a lossy scale of 2 gives 0.5 here.
    const Vector3 lossy = get_transform()->get_lossyScale();
    container->get_transform()->set_localScale(Vector3{1.0f / lossy.x, 1.0f / lossy.y, 1.0f / lossy.z});

    // When the last and first segments share a kind, the loop stops one short and index 0 takes
    // both, the last one first: kinds 1, 2, 1 give the runs [segment 2, segment 0] and [segment
    // 1].
    const bool mergeSeam = count >= 2 && (*segments)[count - 1]->kind == (*segments)[0]->kind;
    for (int32_t i = 0; i < (mergeSeam ? count - 1 : count); ++i)
    {
        Ref<DecorationEntry> entry = EntryFor(entries, (*segments)[i]->kind);
        if (!entry)
            continue;
        Ref<PrefabList> prefabs = entry->GetPrefabs();
        if (!prefabs)
        {
            QuarnEngine::Debug::LogError(System::String::FromUtf8(
                "PathDecorator: no decoration group \"" + (entry->groupName ? entry->groupName->ToUtf8() : std::string()) +
                "\" in the catalogue; the segment is left bare."));
            continue;
        }
        if (prefabs->Count() == 0)
            continue;
        Ref<DecorationSettings> settings = entry->GetSettings();
        if (!settings)
            ScriptRuntime::ThrowNullReference();
        // Density counts pieces per unit of distance, so 4 gives a spacing of 0.25. The marker is
        // passed on unchanged, which lets PlaceRun compare it with ==.
        const float spacing = settings->fitToSpriteSize ? kFitToSize : 1.0f / settings->density;
        Ref<SegmentRun> run = ScriptRuntime::New<SegmentRun>();
        bool wholeLoop = false;
        if (mergeSeam && i == 0)
        {
            run->Add((*segments)[count - 1]);
            run->Add((*segments)[0]);
        }
        else
        {
            run->Add((*segments)[i]);
            wholeLoop = path->closed && count == 1;
        }
        PlaceRun(prefabs, container, run, settings->useEndPieces, wholeLoop, spacing, settings->scale,
                 settings->scaleJitter, settings->positionJitter, settings->spacingOffset, settings->normalOffset);
    }
}

void PathDecorator::PlaceRun(Ref<PrefabList> prefabs, Ref<QuarnEngine::GameObject> container, Ref<SegmentRun> run,
                             bool useEndPieces, bool wholeLoop, float spacing, float scale, float scaleJitter,
                             float positionJitter, float spacingOffset, float normalOffset)
{
    const int32_t count = prefabs ? prefabs->Count() : 0;
    if (count == 0)
        return;
    // End pieces need at least three prefabs: the first starts the run, the last ends it and those
    // between fill the middle. With fewer, the ends are drawn at random like the rest.
    const bool capped = useEndPieces && count > 2;
    PieceNames names(count);
    if (spacing == kFitToSize)
    {
        // Fitting measures one prefab for the whole middle row, so there must be a single
        // candidate: the sole prefab, or index 1 of three.
        if (!((count == 1 && !useEndPieces) || (count == 3 && useEndPieces)))
        {
            QuarnEngine::Debug::LogWarning(SCRIPT_STR(
                "PathDecorator: fitting to the sprite size needs one prefab, or three with end pieces; spacing 1 is used."));
            spacing = 1.0f;
        }
        else if (scaleJitter != 0.0f || positionJitter != 0.0f)
        {
            QuarnEngine::Debug::LogWarning(SCRIPT_STR("PathDecorator: jitter does not apply to fitted pieces; none is used."));
            scaleJitter = 0.0f;
            positionJitter = 0.0f;
        }
    }
    float total = 0.0f;
    for (int32_t r = 0; r < run->Count(); ++r)
        total += (*run)[r]->end - (*run)[r]->start;

    // m is the distance at which the middle row starts and L the length it covers. A whole loop
    // has no end pieces, so these values stand.
    float m = 0.0f;
    float L = total;
    if (!wholeLoop)
    {
        const int32_t startIndex = capped ? 0 : QuarnEngine::Random::RandomRangeInt(0, count);
        Ref<QuarnEngine::GameObject> first = InstantiateLocal(prefabs, startIndex, names);
        const Vector2 firstScale = DrawScale(first, scale, scaleJitter);
        const float w = PieceWidth(first, scale);
        Stand(first, (*run)[0]->start + w / 2.0f, firstScale, normalOffset, container);

        const int32_t endIndex = capped ? count - 1 : QuarnEngine::Random::RandomRangeInt(0, count);
        Ref<QuarnEngine::GameObject> last = InstantiateLocal(prefabs, endIndex, names);
        const Vector2 lastScale = DrawScale(last, scale, scaleJitter);
        const float w2 = PieceWidth(last, scale);
        Stand(last, (*run)[run->Count() - 1]->end - w2 / 2.0f, lastScale, normalOffset, container);

        // Fitted pieces start at the end piece's inner edge, spaced ones are counted from its
        // centre. For a run from 0 to 10 with both widths 2, fitting gives m = 2 and L = 6,
        // spacing gives m = 1 and L = 8.
        const float div = spacing == kFitToSize ? 1.0f : 2.0f;
        m = (*run)[0]->start + w / div;
        L = total - w / div - w2 / div;
    }

    int32_t n = 0;
    float S = 0.0f;
    Vector2 stretch{1.0f, 1.0f};
    if (spacing == kFitToSize)
    {
        const float p = PieceWidth((*prefabs)[capped ? 1 : 0], scale);
        // Rounds to a whole number of pieces and stretches them to fill L exactly: L = 6 and p =
        // 2.5 give n = 2, stretch 1.2 and S = 3. If n comes out as 0 the stretch is meaningless,
        // but the n < 1 test returns before it is used.
        n = QuarnEngine::Mathf::RoundToInt(L / p);
        stretch = Vector2{L / (p * static_cast<float>(n)), 1.0f};
        S = p * stretch.x;
    }
    else
    {
        // Divides L into q + 1 equal gaps no longer than spacing. L = 8 with spacing 3 gives q = 2
        // and S = 2.67, so two pieces stand between the ends; a whole loop gets three, the last
        // gap leading back to the first piece.
        const float q = std::trunc(L / spacing);
        S = L / (q + 1.0f);
        // An infinite spacing (density 0) leaves no middle piece.
        n = std::isfinite(q) ? static_cast<int32_t>(wholeLoop ? q + 1.0f : q) : 0;
        if (!wholeLoop)
            m += S;
    }
    if (n < 1)
        return;
    // A fitted piece is centred in its slot: m = 2 and S = 3 put the first at 3.5, covering 2 to
    // 5. Fitted rows ignore spacingOffset. In a run across the seam the distances continue past
    // the last segment's end.
    const float base = spacing == kFitToSize ? m + S / 2.0f : m + spacingOffset;
    for (int32_t i = 0; i < n; ++i)
    {
        float jitter = 0.0f;
        // A positionJitter of 1 moves a piece by at most half a gap, so neighbours do not change
        // places. Without dedicated end pieces, the first and last of the row stay put.
        if (capped || (i != 0 && i != n - 1))
            jitter = QuarnEngine::Random::Range(-positionJitter * S / 2.0f, positionJitter * S / 2.0f);
        const int32_t index =
            capped ? QuarnEngine::Random::RandomRangeInt(1, count - 1) : QuarnEngine::Random::RandomRangeInt(0, count);
        Ref<QuarnEngine::GameObject> piece = InstantiateLocal(prefabs, index, names);
        const float d = base + S * static_cast<float>(i) + jitter;
        const Vector2 drawn = DrawScale(piece, scale, scaleJitter);
        Stand(piece, d, Vector2{drawn.x * stretch.x, drawn.y * stretch.y}, normalOffset, container);
    }
}
} // namespace Brenvik
