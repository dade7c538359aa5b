/*
 * Keeps the stack of nested GUI clip rectangles and the user's GUI matrix, and turns them into
 * what drawing and input need. A pass begins by saving the mouse in absolute coordinates; each
 * push, pop or matrix change then goes through Apply, which recomputes the scale, visible
 * rectangle, mouse position and delta from those saved values. During a repaint Apply also sets
 * the device's viewport, matrices and clip texture transform. The end of the pass clears leftover
 * levels and puts the absolute mouse back into the event, so begin and end must be paired.
 */
#include "Modules/IMGUI/GUIClip.h"

#include "Modules/IMGUI/GUIDrawingResources.h"
#include "Runtime/Camera/RenderLoops/GUITexture.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Math/MatrixOperations.h"

#include <algorithm>
#include <cmath>

namespace GUIClipCpp
{
constexpr float kMinW = 0.0000001f;
// A clip level or covered area this thin counts as empty in Apply.
constexpr float kMinExtent = 0.00001f;

// The matrix times (x, y, 0, 1) divided by w; (0, 0) when w is about 0.
Vector2f MapPoint(const Matrix4x4f& matrix, const Vector2f& point)
{
    // GUI points lie at z = 0, so the matrix's third column has no influence and is left out.
    const float x = matrix.Get(0, 0) * point.x + matrix.Get(0, 1) * point.y + matrix.Get(0, 3);
    const float y = matrix.Get(1, 0) * point.x + matrix.Get(1, 1) * point.y + matrix.Get(1, 3);
    const float w = matrix.Get(3, 0) * point.x + matrix.Get(3, 1) * point.y + matrix.Get(3, 3);
    // Written as a negated comparison so that a NaN w also takes this branch.
    if (!(std::fabs(w) > kMinW))
        return Vector2f(0.0f, 0.0f);
    return Vector2f(x / w, y / w);
}

// The bounding box of the rect's four corners mapped through the matrix.
Rectf MapRectBounds(const Matrix4x4f& matrix, const Rectf& rect)
{
    // All four corners are needed because a rotation can make any of them the extreme one: a 10 by
    // 20 rect turned by 90 degrees has bounds of 20 by 10.
    const Vector2f corners[] = {
        MapPoint(matrix, Vector2f(rect.x, rect.y)),
        MapPoint(matrix, Vector2f(rect.x + rect.width, rect.y)),
        MapPoint(matrix, Vector2f(rect.x, rect.y + rect.height)),
        MapPoint(matrix, Vector2f(rect.x + rect.width, rect.y + rect.height)),
    };
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vector2f& corner : corners)
    {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return Rectf(minX, minY, maxX - minX, maxY - minY);
}

// Left and top edges inside, right and bottom outside.
bool Contains(const Rectf& rect, const Vector2f& point)
{
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y && point.y < rect.y + rect.height;
}

bool Overlaps(const Rectf& a, const Rectf& b)
{
    // The comparisons are strict, so rects that merely touch do not overlap: 0 to 10 and 10 to 20
    // give false.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

Rectf Union(const Rectf& a, const Rectf& b)
{
    // The smallest rect around both, including any gap between them.
    const float x = std::min(a.x, b.x);
    const float y = std::min(a.y, b.y);
    return Rectf(x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y);
}

float ColumnLength(const Matrix4x4f& matrix, int column)
{
    // The length of a column is the scale along that axis, and a rotation does not change it.
    const Vector3f axis = matrix.GetAxis(column);
    return std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
}
} // namespace GUIClipCpp

GUIClipState::GUIClipState() : m_Stack(kMemInput)
{
}

void GUIClipState::BeginClipPass(InputEvent& event, float pixelsPerPoint)
{
    // Zero, negative and NaN values fall back to 1, since SetUpDevice divides by this.
    m_PixelsPerPoint = pixelsPerPoint > 0.0f ? pixelsPerPoint : 1.0f;
    m_AbsoluteMouse = event.mousePosition;
    // Taken before Apply overwrites the event's position and delta with local values.
    m_AbsolutePreviousMouse = event.mousePosition - event.delta;
    m_UserMatrix.SetIdentity();
    m_UserInverse.SetIdentity();
    m_EffectiveMatrix.SetIdentity();
    m_EffectiveInverse.SetIdentity();
    m_Stack.clear();
    Apply(event);
}

void GUIClipState::DropUnbalancedLevels(InputEventType type)
{
    // Levels left behind by an Ignore or Used event are neither reported nor cleared here; the
    // next BeginClipPass empties the stack.
    const bool unbalanced = type != InputEventType::Ignore && type != InputEventType::Used && !m_Stack.empty();
    // Has to come before the check below, which returns from the function when it fails.
    if (unbalanced)
        m_Stack.clear_dealloc();
    QUARN_FAIL_RETURN_VOID_IF(
        unbalanced, "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced.");
}

void GUIClipState::EndClipPass(InputEvent& event)
{
    // The check sits in a function of its own because its failure returns early; the event below
    // is restored either way.
    DropUnbalancedLevels(event.type);
    m_Scale = 1.0f;
    // The previous position was stored as position minus delta, so this difference gives back the
    // incoming delta, for a scroll wheel as well.
    event.delta = m_AbsoluteMouse - m_AbsolutePreviousMouse;
    event.mousePosition = m_AbsoluteMouse;
    // Pixel snapping only holds inside a pass, whose repaint sets its target.
    SetGUIScreenSize(0.0f, 0.0f);
}

void GUIClipState::Push(InputEvent& event, const Rectf& rect, const Vector2f& scrollOffset,
                        const Vector2f& renderOffset, bool resetOffset)
{
    // Without a parent the rect is taken as it stands. With one it is moved into the parent's
    // space and cut to it, so the stored rects already hold the sum of all levels below.
    Vector2f scroll = scrollOffset;
    float left = rect.x;
    float top = rect.y;
    float right = rect.x + rect.width;
    float bottom = rect.y + rect.height;
    Vector2f parentAbsoluteScroll(0.0f, 0.0f);
    Vector2f parentRender(0.0f, 0.0f);
    if (!m_Stack.empty())
    {
        const GUIClipEntry& parent = m_Stack.back();
        // An overhang left or above the parent is cut off and taken from the scroll, so content stays put.
        left = parent.rect.x + parent.scrollOffset.x + rect.x;
        // For a parent at x = 100 and a pushed x of -30, left starts at 70. The scroll drops by 30
        // and left becomes 100, so content at local x = 30 still lands on 100.
        if (parent.rect.x > left)
        {
            scroll.x += left - parent.rect.x;
            left = parent.rect.x;
        }
        top = parent.rect.y + parent.scrollOffset.y + rect.y;
        if (top < parent.rect.y)
        {
            scroll.y += top - parent.rect.y;
            top = parent.rect.y;
        }
        // An overhang on the right or bottom is only cut; the scroll stays, as the content's
        // origin does not move.
        right = std::min(rect.x + rect.width + parent.rect.x + parent.scrollOffset.x, parent.rect.x + parent.rect.width);
        bottom =
            std::min(rect.y + rect.height + parent.rect.y + parent.scrollOffset.y, parent.rect.y + parent.rect.height);
        // A child wholly beyond the parent's edge would come out negative. With left at 450 and
        // the parent ending at 400, right is raised to 450 and the width is 0.
        right = std::max(left, right);
        bottom = std::max(top, bottom);
        parentAbsoluteScroll = parent.absoluteScrollOffset;
        parentRender = parent.renderOffset;
    }
    const float width = right - left;
    const float height = bottom - top;

    GUIClipEntry entry;
    // Keeps the rect as the caller gave it, before any cutting.
    entry.pushedRect = rect;
    if (!resetOffset)
    {
        entry.rect = Rectf(left, top, width, height);
        entry.scrollOffset = scroll;
        entry.renderOffset = renderOffset + parentRender;
    }
    else
    {
        // The level undoes the user matrix's scale and translation.
        const float kx = 1.0f / (m_UserMatrix.Get(0, 0) + 0.000001f);
        // The small addend keeps a scale of 0 from dividing by zero; the factor is then about
        // 1,000,000.
        const float ky = 1.0f / (m_UserMatrix.Get(1, 1) + 0.000001f);
        entry.scrollOffset = Vector2f(m_UserMatrix.Get(0, 3) * kx, m_UserMatrix.Get(1, 3) * ky);
        // Shrinks or grows the rect about its own centre. At scale 2 the factor is about 0.5, so a
        // rect from 0 to 100 becomes one from 25 to 75.
        entry.rect = Rectf(left + width * (1.0f - kx) * 0.5f, top + height * (1.0f - ky) * 0.5f, width * kx, height * ky);
        // The parent's render offset is not added here, unlike in the branch above.
        entry.renderOffset = Vector2f(entry.scrollOffset.x + entry.rect.x + renderOffset.x,
                                      entry.scrollOffset.y + entry.rect.y + renderOffset.y);
    }
    // Each level stores its own running sum, so Pop can drop an entry without undoing anything.
    entry.absoluteScrollOffset = entry.scrollOffset + parentAbsoluteScroll;
    m_Stack.push_back(entry);
    Apply(event);
}

void GUIClipState::Pop(InputEvent& event)
{
    QUARN_FAIL_RETURN_VOID_IF(m_Stack.empty(), "Invalid GUIClip stack popping");
    m_Stack.pop_back();
    Apply(event);
}

void GUIClipState::SetUserMatrix(InputEvent& event, const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    // The inverse goes into a local first, so a matrix that cannot be inverted leaves the previous
    // matrix and inverse in force.
    QUARN_FAIL_RETURN_VOID_IF(!InvertMatrix4x4Full(matrix, &inverse),
                              "Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. "
                              "Did you scale by 0 on Z-axis?");
    m_UserMatrix = matrix;
    m_UserInverse = inverse;
    Apply(event);
}

Vector2f GUIClipState::UnclipPoint(const Vector2f& absolute) const
{
    Vector2f local = GUIClipCpp::MapPoint(m_UserInverse, absolute);
    if (!m_Stack.empty())
    {
        // Looking at the top level is enough because its rect is already in the user matrix's
        // space. With an identity matrix, a rect at (100, 50) and a scroll of (0, -20), the point
        // (130, 80) becomes (30, 50).
        const GUIClipEntry& top = m_Stack.back();
        local.x -= top.rect.x + top.scrollOffset.x;
        local.y -= top.rect.y + top.scrollOffset.y;
    }
    return local;
}

void GUIClipState::Apply(InputEvent& event)
{
    using namespace GUIClipCpp;
    // The effective matrix holds the user matrix alone; the clip level's offsets are applied
    // separately below and in SetUpDevice.
    m_EffectiveMatrix = m_UserMatrix;
    if (!InvertMatrix4x4Full(m_EffectiveMatrix, &m_EffectiveInverse))
        m_EffectiveInverse = m_UserInverse;
    // The mean of the x and y scales: 2 and 4 give 3.
    m_Scale = (ColumnLength(m_EffectiveMatrix, 0) + ColumnLength(m_EffectiveMatrix, 1)) * 0.5f;

    // The topmost rect taken back through the inverse, which bounds what can be seen before any
    // level cuts it.
    const Rectf covered = MapRectBounds(m_EffectiveInverse, kGUITopmostRect);
    if (m_Stack.empty())
        m_VisibleRect = covered;
    else
    {
        const GUIClipEntry& top = m_Stack.back();
        if (top.rect.width <= kMinExtent || covered.width <= kMinExtent || covered.height <= kMinExtent ||
            top.rect.height <= kMinExtent)
            m_VisibleRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        else
        {
            // Shifts the covered area into the level's local coordinates, then intersects it with
            // the level. For a width of 200 and a scroll of -30, the level itself spans 30 to 230
            // locally.
            const float x0 = covered.x - (top.rect.x + top.scrollOffset.x);
            const float y0 = covered.y - (top.rect.y + top.scrollOffset.y);
            const float x = std::max(x0, -top.scrollOffset.x);
            const float y = std::max(y0, -top.scrollOffset.y);
            const float right = std::min(x0 + covered.width, top.rect.width - top.scrollOffset.x);
            const float bottom = std::min(y0 + covered.height, -top.scrollOffset.y + top.rect.height);
            m_VisibleRect = Rectf(x, y, right - x, bottom - y);
        }
    }

    // Computed from the saved absolute position and not from the event's current one, so repeated
    // calls in a pass do not add up.
    event.mousePosition = UnclipPoint(m_AbsoluteMouse);
    // Mapped by the matrix only, without the level's offsets, because it is compared with the
    // stored rect, which is in that same space.
    const Vector2f mouse = MapPoint(m_EffectiveInverse, m_AbsoluteMouse);
    bool inside = false;
    if (!m_Stack.empty())
        inside = Contains(m_Stack.back().rect, mouse);
    else if (!Overlaps(m_VisibleRect, kGUITopmostRect))
        inside = Contains(m_VisibleRect, mouse);
    else
        inside = Contains(Union(m_VisibleRect, kGUITopmostRect), mouse);
    m_MouseInside = inside ? kGUIMouseInside : kGUIMouseOutside;
    // A scroll wheel's delta is in wheel steps, not positions.
    if (event.type != InputEventType::ScrollWheel)
        event.delta = UnclipPoint(m_AbsoluteMouse) - UnclipPoint(m_AbsolutePreviousMouse);
    // Other event types need just the input side, so the device is left untouched for them.
    if (event.type == InputEventType::Repaint)
        SetUpDevice(event);
}

void GUIClipState::SetUpDevice(const InputEvent& event)
{
    using namespace GUIClipCpp;
    if (!IsGfxDevice())
        return;
    // With no level pushed, a default entry stands in, so the computation below needs no second
    // path.
    const GUIClipEntry& level = m_Stack.empty() ? kGUIDefaultClipEntry : m_Stack.back();
    float targetWidth = 0.0f, targetHeight = 0.0f;
    // An active render texture takes precedence over the event's display. With neither, the size
    // stays 0 and the function returns after recording it.
    if (const RenderTexture* target = RenderTexture::GetActive())
    {
        targetWidth = static_cast<float>(target->GetWidth());
        targetHeight = static_cast<float>(target->GetHeight());
    }
    else if (const ScreenManager* screen = GetScreenManagerPtr())
    {
        const Rectf display = screen->GetDisplayRect(event.displayIndex);
        targetWidth = display.width;
        targetHeight = display.height;
    }
    SetGUIScreenSize(targetWidth, targetHeight);
    // Nothing can land on an empty target, and its size would divide below.
    if (!(targetWidth > 0.0f && targetHeight > 0.0f))
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(RectInt{0, 0, static_cast<int32_t>(targetWidth), static_cast<int32_t>(targetHeight)});

    // The level's share of the target per axis, with a negative extent treated as 0: a level 400
    // wide on a target of 800 gives 0.5.
    const float sx = std::max(level.rect.width, 0.0f) / targetWidth;
    const float sy = std::max(level.rect.height, 0.0f) / targetHeight;
    const Vector2f p = MapPoint(m_EffectiveMatrix, Vector2f(level.rect.x - level.renderOffset.x,
                                                              level.rect.y - level.renderOffset.y));
    const Vector2f q = MapPoint(m_EffectiveMatrix, Vector2f(-level.scrollOffset.x, -level.scrollOffset.y));
    Matrix4x4f translate, scale, scaled, levelMatrix;
    translate.SetTranslate(Vector3f(sx * p.x, sy * p.y, 0.0f));
    scale.SetScale(Vector3f(sx, sy, 1.0f));
    // Points are multiplied on the right, so the scale acts before the translation, and the
    // effective matrix below acts before both.
    MultiplyMatrices4x4(translate, scale, &scaled);
    MultiplyMatrices4x4(scaled, m_EffectiveMatrix, &levelMatrix);

    const float left = sx * q.x;
    const float top = sy * q.y;
    Matrix4x4f ortho, projection, inverse;
    // The larger y is passed as the bottom, so y grows downwards. Dividing by the pixels per point
    // turns pixels into points: a level 800 wide at 2 pixels per point spans 400 units.
    ortho.SetOrtho(left, left + level.rect.width / m_PixelsPerPoint, top + level.rect.height / m_PixelsPerPoint, top,
                   -1.0f, 100.0f);
    // The level's transform is folded into the projection, which is why the view matrix below can
    // be identity.
    MultiplyMatrices4x4(ortho, levelMatrix, &projection);
    // A level with no extent makes the projection singular; an identity then replaces the unusable
    // inverse.
    if (!InvertMatrix4x4Full(projection, &inverse))
        inverse.SetIdentity();
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::Identity);
    // GUI vertices are written in the level's coordinates: no object transform of a renderer applies.
    device.SetWorldMatrix(Matrix4x4f::Identity);
    SetGUIMatrices(projection, inverse);

    // The visible rect is in the same local coordinates as the vertices, so the shader can look up
    // the clip texture directly from a vertex position.
    device.SetBuiltinParamMatrix(kShaderMatGUIClipTexture, ClipTextureMatrix(m_VisibleRect));
}

Matrix4x4f GUIClipState::ClipTextureMatrix(const Rectf& rect)
{
    // Snapped before the matrix is built, so the clip edges follow the pixel grid that
    // SetGUIScreenSize established.
    const Rectf snapped = SnapRectToPixels(rect);
    // One texel on each side of the clip texture is border. For a texture of N texels, the rect's
    // start maps to 1 / N and its end to (N - 1) / N, so points outside the rect fall into the
    // border.
    const float inner = static_cast<float>(kGUIClipTextureSize - 2) / static_cast<float>(kGUIClipTextureSize);
    const float border = 1.0f / static_cast<float>(kGUIClipTextureSize);
    Matrix4x4f matrix;
    matrix.SetIdentity();
    // An empty side sends every point to coordinate 0, a border texel: an infinite scale would give
    // NaN at position 0, which samples anything.
    const auto axis = [&](int32_t row, float start, float extent)
    {
        matrix.Get(row, row) = extent > 0.0f ? inner / extent : 0.0f;
        matrix.Get(row, 3) = extent > 0.0f ? border - start * matrix.Get(row, row) : 0.0f;
    };
    axis(0, snapped.x, snapped.width);
    axis(1, snapped.y, snapped.height);
    // Together with the next line this makes the third output 1 for any z.
    matrix.Get(2, 2) = 0.0f;
    matrix.Get(2, 3) = 1.0f;
    matrix.Get(3, 3) = 1.0f;
    return matrix;
}
