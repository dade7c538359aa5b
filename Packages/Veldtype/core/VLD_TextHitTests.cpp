/*
 * Finds which character, word, link or line of a laid-out text lies under a screen position or
 * nearest to it, and which caret index belongs there. A query projects the position onto the plane
 * of the text's transform, turns layout records into world-space quads or line edges, and tests
 * the point against them in index order. The exact searches return -1 on a miss, while the nearest
 * ones keep the smallest distance seen so far. Words and links can span lines, so they are walked
 * as one region per line. Layout records are only read, so the text must be laid out before a
 * query.
 */
#include "Packages/Veldtype/core/VLD_TextHitTests.h"

#include "ScriptAPI/Core/Bounds.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <cmath>
#include <limits>
#include <vector>

namespace Veldtype
{
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

namespace VLD_TextHitTestsDetail
{
// Starting value for running minima and, negated, for running maxima, so the first finite
// candidate replaces it.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Bounds-checked read for layout records. Search results and record fields are used as indices
// without a check of their own, so a -1 from a search over no lines ends in the range error here
// instead of reading outside the vector.
template <class T> const T& At(const std::vector<T>& records, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= records.size())
        ScriptRuntime::ThrowIndexOutOfRange();
    return records[static_cast<size_t>(index)];
}

// The laid-out records of a text; a text without them is a null-reference error.
const VLD_TextInfo& InfoOf(const Ref<VLD_Text>& text)
{
    if (text.IsNull() || text->m_textInfo == nullptr)
        ScriptRuntime::ThrowNullReference();
    return *text->m_textInfo;
}

// A quad's world corners in the order bottom left, top left, top right, bottom right.
struct Quad
{
    Vector3 bl, tl, tr, br;

    bool Holds(Vector3 point) const { return VLD_TextUtilities::IsPointInQuad(point, bl, tl, tr, br); }
    // Smallest squared distance to the four edges. Squares keep the order of distances, so results
    // may be compared with each other but are not lengths. Interior points also get their distance
    // to an edge, which is why Nearest asks Holds first.
    float Distance(Vector3 point) const
    {
        using VLD_TextUtilities::SquaredDistanceToSegment;
        return std::min(std::min(SquaredDistanceToSegment(bl, tl, point), SquaredDistanceToSegment(tl, tr, point)),
                        std::min(SquaredDistanceToSegment(tr, br, point), SquaredDistanceToSegment(br, bl, point)));
    }
};

// Takes a separate height for each corner so that the top and bottom edges may slope when the two
// ends of a region differ in height. Corners are built in the text's local plane at z 0 and then
// moved to world space, where the query point lives.
Quad QuadOf(QuarnEngine::Transform& transform, float left, float bottomLeft, float topLeft, float right, float topRight,
            float bottomRight)
{
    return Quad{transform.TransformPoint(Vector3{left, bottomLeft, 0.0f}),
                transform.TransformPoint(Vector3{left, topLeft, 0.0f}),
                transform.TransformPoint(Vector3{right, topRight, 0.0f}),
                transform.TransformPoint(Vector3{right, bottomRight, 0.0f})};
}

// The two stored corners are enough, because the box is upright in local space; rotation and scale
// come in with the transform.
Quad CharacterQuad(QuarnEngine::Transform& transform, const VLD_CharacterInfo& c)
{
    return QuadOf(transform, c.bottomLeft.x, c.bottomLeft.y, c.topRight.y, c.topRight.x, c.topRight.y, c.bottomLeft.y);
}

// The screen point on the text's plane; the queries test it whether or not the ray met the plane.
Vector3 PlanePoint(const Ref<QuarnEngine::Transform>& transform, Vector3 position, const Ref<QuarnEngine::Camera>& camera)
{
    // A ray that misses the plane leaves the world origin here, since ScreenPointToPlanePoint
    // clears its output first. Callers then test that origin like an ordinary point.
    Vector3 point{};
    VLD_TextUtilities::ScreenPointToPlanePoint(transform, QuarnEngine::Vector2{position.x, position.y}, camera, point);
    return point;
}

// The search over the characters of a text: the first quad holding the point, else the nearest.
struct Nearest
{
    // Seeded by the caller with the result to give when no quad is offered: 0 for characters of a
    // whole text, the last index for a line.
    int32_t index;
    float distance = kInfinity;
    bool examined = false;

    // True when the quad holds the point: the search ends with `candidate`.
    bool Offer(const Quad& quad, Vector3 point, int32_t candidate)
    {
        // Records that at least one quad was offered, which the index alone cannot show because
        // its seed can also be a valid result.
        examined = true;
        if (quad.Holds(point))
        {
            index = candidate;
            return true;
        }
        const float d = quad.Distance(point);
        // The strict comparison lets the earlier candidate win a tie, so a point midway between
        // two characters goes to the lower index.
        if (d < distance)
        {
            distance = d;
            index = candidate;
        }
        return false;
    }
};

// Chooses how tall a region's quad is, which matters when the characters in it differ in size.
enum class RegionCorners : uint8_t
{
    // The running extremes of the word's characters.
    RunningExtremes,
    // The opening and closing characters' own ascender and descender.
    EndCharacters,
};

// Walks characters first .. first + count - 1 in regions that end at the last character or at a line
// change, calling offer(quad) for each closed region until it answers true.
template <class Offer>
bool WalkRegions(const VLD_TextInfo& info, QuarnEngine::Transform& transform, int32_t first, int32_t count,
                 RegionCorners corners, bool visibleOnly, int32_t pageShown, Offer&& offer)
{
    // The extremes cover the current line's part of the range and are updated before the
    // visibility check, so hidden characters ahead of the opening one still count towards the
    // height.
    float maxAscender = -kInfinity;
    float minDescender = kInfinity;
    bool open = false;
    const VLD_CharacterInfo* opening = nullptr;
    for (int32_t j = 0; j < count; ++j)
    {
        const int32_t index = first + j;
        const VLD_CharacterInfo& c = At(info.characterInfo, index);
        // pageNumber counts from 0 and pageShown from 1, so with pageShown 2 only characters whose
        // pageNumber is 1 pass. A negative pageShown turns the filter off.
        if (pageShown >= 0 && c.pageNumber + 1 != pageShown)
            continue;
        maxAscender = std::max(maxAscender, c.ascender);
        minDescender = std::min(minDescender, c.descender);
        // Visibility matters only for opening a region. Once open, it runs on through hidden
        // characters and may close on one.
        if (!open && (!visibleOnly || c.isVisible))
        {
            open = true;
            opening = &c;
        }
        if (!open)
            continue;
        const bool last = j == count - 1;
        // Testing `last` first keeps the look-ahead inside the range. For characters 5 to 9 with a
        // line break after 7, the region closes at 7 because character 8 has another line number,
        // and a second one covers 8 to 9.
        const bool lineChange = !last && At(info.characterInfo, index + 1).lineNumber != c.lineNumber;
        if (!last && !lineChange && count != 1)
            continue;
        const float left = opening->bottomLeft.x;
        const float right = c.topRight.x;
        // With ascenders 10, 14 and 12, the running extremes give a flat top at 14, while the end
        // characters give a top edge sloping from 10 to 12 that leaves out the taller middle one.
        const Quad quad = corners == RegionCorners::RunningExtremes
                              ? QuadOf(transform, left, minDescender, maxAscender, right, maxAscender, minDescender)
                              : QuadOf(transform, left, opening->descender, opening->ascender, right, c.ascender, c.descender);
        if (offer(quad))
            return true;
        // The next character that qualifies opens a new region with its own left edge.
        open = false;
        if (lineChange)
        {
            // Heights must not carry over to the next line, or its quad would stretch up to the
            // line before.
            maxAscender = -kInfinity;
            minDescender = kInfinity;
        }
    }
    return false;
}

// Position across the character along world x: 0 at its left edge, 1 at its right. With edges at
// 10 and 20, a point at 14 gives 0.4. Values below 0 or above 1 occur when the point lies beside
// the character.
float CaretFraction(QuarnEngine::Transform& transform, const VLD_CharacterInfo& c, Vector3 point)
{
    const Vector3 bl = transform.TransformPoint(c.bottomLeft);
    const Vector3 tr = transform.TransformPoint(c.topRight);
    return (point.x - bl.x) / (tr.x - bl.x);
}

// The -1 switches off the page filter in WalkRegions for texts that are not in page mode.
int32_t PageShown(VLD_Text& text)
{
    return text.m_overflowMode == VLD_TextOverflowMode::Page ? text.m_pageToDisplay : -1;
}
} // namespace VLD_TextHitTestsDetail

using namespace VLD_TextHitTestsDetail;

// Casts a ray through the screen point and intersects it with the plane through the transform's
// position, facing along its rotated negative z axis. Returns false on a miss, with worldPoint at
// the origin.
bool VLD_TextUtilities::ScreenPointToPlanePoint(Ref<QuarnEngine::Transform> transform, QuarnEngine::Vector2 screenPoint,
                                                CameraRef camera, Vector3& worldPoint)
{
    worldPoint = Vector3{0.0f, 0.0f, 0.0f};
    const QuarnEngine::Ray ray = QuarnEngine::RectTransformUtility::ScreenPointToRay(camera, screenPoint);
    QuarnEngine::Plane plane{};
    plane.Ctor(transform->get_rotation() * Vector3{0.0f, 0.0f, -1.0f},
               transform->get_position());
    float enter = 0.0f;
    if (!plane.Raycast(ray, ScriptRuntime::Out(enter)))
        return false;
    worldPoint = ray.GetPoint(enter);
    return true;
}

// Projects the point onto the edges ab and bc and accepts it when both projections fall within the
// edge, borders included. With a (0,0), b (0,2), c (4,2) and m (1,1), the products are 2 within 0
// to 4 and 4 within 0 to 16, so the point is inside. Corners must therefore be passed in order
// around the quad.
bool VLD_TextUtilities::IsPointInQuad(Vector3 m, Vector3 a, Vector3 b, Vector3 c, Vector3 d)
{
    const Vector3 ab = b - a;
    const Vector3 am = m - a;
    const Vector3 bc = c - b;
    const Vector3 bm = m - b;
    const float abam = Vector3::Dot(ab, am);
    const float bcbm = Vector3::Dot(bc, bm);
    return 0.0f <= abam && abam <= Vector3::Dot(ab, ab) && 0.0f <= bcbm && bcbm <= Vector3::Dot(bc, bc);
}

float VLD_TextUtilities::SquaredDistanceToSegment(Vector3 a, Vector3 b, Vector3 point)
{
    const Vector3 n = b - a;
    const Vector3 pa = a - point;
    const float c = Vector3::Dot(n, pa);
    // A positive product means the point lies before a, so a is the closest spot; the check
    // further down does the same for b.
    if (c > 0.0f)
        return Vector3::Dot(pa, pa);
    const Vector3 bp = point - b;
    if (Vector3::Dot(n, bp) > 0.0f)
        return Vector3::Dot(bp, bp);
    // Removes the part of pa that runs along the segment, leaving the perpendicular. For a (0,0),
    // b (4,0) and point (1,3), c is -4 and n·n is 16, so e is (0,-3) and the result 9.
    const Vector3 e = pa - n * (c / Vector3::Dot(n, n));
    return Vector3::Dot(e, e);
}

bool VLD_TextUtilities::IntersectSegmentWithPlane(Vector3 p1, Vector3 p2, Vector3 point, Vector3 normal, Vector3& hit)
{
    hit = Vector3{0.0f, 0.0f, 0.0f};
    const Vector3 u = p2 - p1;
    const Vector3 w = p1 - point;
    const float d = Vector3::Dot(normal, u);
    const float n = -Vector3::Dot(normal, w);
    // Segment and plane are parallel, and dividing by d would be meaningless. The answer is true
    // only if p1 lies exactly in the plane, and hit then stays at the origin.
    if (std::fabs(d) < QuarnEngine::Mathf::Epsilon)
        return n == 0.0f;
    // Fraction of the way from p1 to p2. A segment from z -1 to z 3 against the plane z 0 with
    // normal +z gives n 1 and d 4, so s is 0.25; values outside 0 to 1 meet the plane beyond the
    // segment's ends.
    const float s = n / d;
    if (s < 0.0f || s > 1.0f)
        return false;
    hit = p1 + u * s;
    return true;
}

bool VLD_TextUtilities::IsPointInRectTransform(Ref<QuarnEngine::RectTransform> rectTransform, Vector3 position,
                                               CameraRef camera)
{
    // Allocated on the first call and shared by later ones. Each call overwrites the corners, so
    // they are valid only until the next call.
    static Ref<System::Array<Vector3>> s_rectWorldCorners = System::Array<Vector3>::New(4);
    Vector3 point{};
    ScreenPointToPlanePoint(rectTransform, QuarnEngine::Vector2{position.x, position.y}, camera, point);
    rectTransform->GetWorldCorners(s_rectWorldCorners);
    const Vector3* corner = s_rectWorldCorners->Data();
    return IsPointInQuad(point, corner[0], corner[1], corner[2], corner[3]);
}

int32_t VLD_TextUtilities::FindCharacterAtPoint(TextRef text, Vector3 position, CameraRef camera, bool visibleOnly)
{
    const VLD_TextInfo& info = InfoOf(text);
    const Ref<QuarnEngine::Transform> held = text->get_transform();
    QuarnEngine::Transform& transform = *held;
    const Vector3 point = PlanePoint(held, position, camera);
    for (int32_t i = 0; i < info.characterCount; ++i)
    {
        const VLD_CharacterInfo& c = At(info.characterInfo, i);
        if (visibleOnly && !c.isVisible)
            continue;
        // The first match in index order wins, so where quads overlap the lower index is returned.
        if (CharacterQuad(transform, c).Holds(point))
            return i;
    }
    return -1;
}

int32_t VLD_TextUtilities::FindClosestCharacter(TextRef text, Vector3 position, CameraRef camera, bool visibleOnly)
{
    const VLD_TextInfo& info = InfoOf(text);
    const Ref<QuarnEngine::Transform> held = text->get_transform();
    QuarnEngine::Transform& transform = *held;
    const Vector3 point = PlanePoint(held, position, camera);
    // Index 0 is also the answer when no character was examined, so a result of 0 does not prove
    // that the text has characters.
    Nearest nearest{0};
    for (int32_t i = 0; i < info.characterCount; ++i)
    {
        const VLD_CharacterInfo& c = At(info.characterInfo, i);
        if (visibleOnly && !c.isVisible)
            continue;
        if (nearest.Offer(CharacterQuad(transform, c), point, i))
            break;
    }
    return nearest.index;
}

int32_t VLD_TextUtilities::FindClosestCharacterOnLine(TextRef text, Vector3 position, int32_t line, CameraRef camera,
                                                      bool visibleOnly)
{
    const VLD_TextInfo& info = InfoOf(text);
    const Ref<QuarnEngine::Transform> held = text->get_transform();
    QuarnEngine::Transform& transform = *held;
    const VLD_LineInfo& record = At(info.lineInfo, line);
    const int32_t first = record.firstCharacterIndex;
    const int32_t last = record.lastCharacterIndex;
    // A line with one character or none has nothing to choose between, so the point is not even
    // projected.
    if (first >= last)
        return last;
    const Vector3 point = PlanePoint(held, position, camera);
    Nearest nearest{last};
    // The loop stops short of the line's last character, which serves as the fallback: it is
    // returned when no earlier character was examined, for example when visibleOnly skips them
    // all.
    for (int32_t i = first; i < last; ++i)
    {
        const VLD_CharacterInfo& c = At(info.characterInfo, i);
        if (visibleOnly && !c.isVisible)
            continue;
        if (nearest.Offer(CharacterQuad(transform, c), point, i))
            break;
    }
    return nearest.examined ? nearest.index : last;
}

namespace VLD_TextHitTestsDetail
{
// The line holding the point, else (nearest) the line with the closest edge; -1 without lines.
int32_t LineSearch(const Ref<VLD_Text>& text, Vector3 position, const Ref<QuarnEngine::Camera>& camera, bool nearest)
{
    const VLD_TextInfo& info = InfoOf(text);
    const Ref<QuarnEngine::Transform> held = text->get_transform();
    QuarnEngine::Transform& transform = *held;
    // Only the height is compared, so a point far to the left or right of a line still counts as
    // on it.
    const float y = PlanePoint(held, position, camera).y;
    int32_t closest = -1;
    float distance = kInfinity;
    for (int32_t i = 0; i < info.lineCount; ++i)
    {
        const VLD_LineInfo& line = At(info.lineInfo, i);
        const float top = transform.TransformPoint(Vector3{0.0f, line.ascender, 0.0f}).y;
        const float bottom = transform.TransformPoint(Vector3{0.0f, line.descender, 0.0f}).y;
        // Both bounds are strict: a point exactly on an edge is not inside, but its distance of 0
        // still makes that line the closest.
        if (bottom < y && y < top)
            return i;
        const float d = std::min(std::fabs(top - y), std::fabs(bottom - y));
        if (d < distance)
        {
            distance = d;
            closest = i;
        }
    }
    return nearest ? closest : -1;
}
} // namespace VLD_TextHitTestsDetail

int32_t VLD_TextUtilities::FindLineAtPoint(TextRef text, Vector3 position, CameraRef camera)
{
    return LineSearch(text, position, camera, false);
}

int32_t VLD_TextUtilities::FindClosestLine(TextRef text, Vector3 position, CameraRef camera)
{
    return LineSearch(text, position, camera, true);
}

int32_t VLD_TextUtilities::GetCaretIndexAtPoint(TextRef text, Vector3 position, CameraRef camera)
{
    const int32_t i = FindClosestCharacter(text, position, camera, false);
    const Ref<QuarnEngine::Transform> held = text->get_transform();
    QuarnEngine::Transform& transform = *held;
    const Vector3 point = PlanePoint(held, position, camera);
    // The left half of the character puts the caret before it, the right half after it. On
    // character 4, a fraction of 0.4 gives 4 and one of 0.5 gives 5, so the result can be one past
    // the last character.
    return CaretFraction(transform, At(text->m_textInfo->characterInfo, i), point) < 0.5f ? i : i + 1;
}

int32_t VLD_TextUtilities::GetCaretIndexAndSideAtPoint(TextRef text, Vector3 position, CameraRef camera,
                                                       VLD_CaretSide& side)
{
    // The line is settled first, so the character comes from that line even if one on a
    // neighbouring line is closer.
    const int32_t line = FindClosestLine(text, position, camera);
    const int32_t i = FindClosestCharacterOnLine(text, position, line, camera, false);
    // On a line with a single character the side is Left wherever the point falls.
    if (At(text->m_textInfo->lineInfo, line).characterCount == 1)
    {
        side = VLD_CaretSide::Left;
        return i;
    }
    const Ref<QuarnEngine::Transform> held = text->get_transform();
    QuarnEngine::Transform& transform = *held;
    const Vector3 point = PlanePoint(held, position, camera);
    side = CaretFraction(transform, At(text->m_textInfo->characterInfo, i), point) < 0.5f ? VLD_CaretSide::Left
                                                                                          : VLD_CaretSide::Right;
    return i;
}

namespace VLD_TextHitTestsDetail
{
enum class Kind : uint8_t
{
    Word,
    Link,
};
// Words and links by their regions: the first holding the point, else (nearest) the closest region's.
int32_t RegionSearch(const Ref<VLD_Text>& text, Vector3 position, const Ref<QuarnEngine::Camera>& camera, Kind kind,
                     bool nearest)
{
    const VLD_TextInfo& info = InfoOf(text);
    const Ref<QuarnEngine::Transform> held = text->get_transform();
    QuarnEngine::Transform& transform = *held;
    const Vector3 point = PlanePoint(held, position, camera);
    const bool words = kind == Kind::Word;
    // Only the exact word search uses the flat, full-height quad; nearest words and both link
    // searches follow the end characters.
    const RegionCorners corners = words && !nearest ? RegionCorners::RunningExtremes : RegionCorners::EndCharacters;
    // The page filter applies to links only; words on other pages are still tested.
    const int32_t pageShown = words ? -1 : PageShown(*text);
    // A nearest search that is offered no region returns 0, an exact one -1.
    Nearest best{nearest ? 0 : -1};
    const int32_t count = words ? info.wordCount : info.linkCount;
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t first = 0;
        int32_t length = 0;
        if (words)
        {
            const VLD_WordInfo& word = At(info.wordInfo, i);
            first = word.firstCharacterIndex;
            length = word.characterCount;
        }
        else
        {
            const VLD_LinkInfo& link = At(info.linkInfo, i);
            first = link.linkTextFirstCharacterIndex;
            length = link.linkTextLength;
        }
        // Returning true stops the walk and then the outer loop. Each region is offered under its
        // item's index i, so a link broken over two lines is found through either part. Passing
        // `words` as visibleOnly means a link's region may open on a hidden character, a word's
        // may not.
        const bool hit = WalkRegions(info, transform, first, length, corners, words, pageShown, [&](const Quad& quad) {
            if (!nearest)
                return quad.Holds(point);
            return best.Offer(quad, point, i);
        });
        if (hit)
            return i;
    }
    return nearest ? best.index : -1;
}
} // namespace VLD_TextHitTestsDetail

int32_t VLD_TextUtilities::FindWordAtPoint(TextRef text, Vector3 position, CameraRef camera)
{
    return RegionSearch(text, position, camera, Kind::Word, false);
}

int32_t VLD_TextUtilities::FindClosestWord(TextRef text, Vector3 position, CameraRef camera)
{
    return RegionSearch(text, position, camera, Kind::Word, true);
}

int32_t VLD_TextUtilities::FindLinkAtPoint(TextRef text, Vector3 position, CameraRef camera)
{
    return RegionSearch(text, position, camera, Kind::Link, false);
}

int32_t VLD_TextUtilities::FindClosestLink(TextRef text, Vector3 position, CameraRef camera)
{
    return RegionSearch(text, position, camera, Kind::Link, true);
}
} // namespace Veldtype
