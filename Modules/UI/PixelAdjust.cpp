/*
 * Moves points from an element's local space into a canvas's space, rounds x and y there, and
 * moves them back. Both entry points first pick the canvas to snap in and return their input when
 * there is none; otherwise they build one Snapper, which holds the matrices for the round trip.
 */
#include "Modules/UI/PixelAdjust.h"

#include "Modules/UI/Canvas.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/Math/Vector4f.h"

#include <cmath>

namespace PixelAdjustCpp
{
constexpr float kMinW = 0.0000001f;

// The canvas whose space the snapping happens in; null when nothing is snapped.
Canvas* SnappingCanvas(Transform* element, Canvas* canvas)
{
    if (canvas == nullptr || element == nullptr || canvas->GetEffectiveRenderMode() == CanvasRenderMode::WorldSpace ||
        canvas->GetScaleFactor() == 0.0f || !canvas->GetPixelPerfect())
        return nullptr;
    // The climb stops at the first parent that is not pixel perfect, even if a canvas further up
    // is.
    Canvas* outer = canvas;
    while (outer->GetParentCanvas() != nullptr && outer->GetParentCanvas()->GetPixelPerfect())
        outer = outer->GetParentCanvas();
    // Snapper dereferences this rect transform, so a canvas without one has to count as no
    // snapping.
    return outer->GetRectTransform() != nullptr ? outer : nullptr;
}

// The matrix is stored by columns: elements 12 to 14 hold the translation, which applies in full
// when w is 1.
Vector4f Multiply(const Matrix4x4f& m, const Vector4f& v)
{
    const float* d = m.m_Data;
    return Vector4f(d[0] * v.x + d[4] * v.y + d[8] * v.z + d[12] * v.w, d[1] * v.x + d[5] * v.y + d[9] * v.z + d[13] * v.w,
                    d[2] * v.x + d[6] * v.y + d[10] * v.z + d[14] * v.w, d[3] * v.x + d[7] * v.y + d[11] * v.z + d[15] * v.w);
}

Vector3f Projected(const Vector4f& v)
{
    // A w this close to zero cannot be divided by, so the result falls back to the origin.
    if (std::fabs(v.w) > kMinW)
        return Vector3f(v.x / v.w, v.y / v.w, v.z / v.w);
    return Vector3f(0.0f, 0.0f, 0.0f);
}

struct Snapper
{
    Matrix4x4f toCanvas;
    Matrix4x4f fromCanvas;
    Vector2f origin;
    float scale = 1.0f;

    Snapper(Canvas& canvas, Transform& element)
    {
        RectTransform& rect = *canvas.GetRectTransform();
        // Read right to left: element space to world, then world to canvas space.
        MultiplyMatrices4x4(rect.GetWorldToLocalMatrix(), element.GetLocalToWorldMatrix(), &toCanvas);
        InvertMatrix4x4Full(toCanvas, &fromCanvas);
        const Rectf r = rect.GetRect();
        origin = Vector2f(r.x, r.y);
        scale = canvas.GetScaleFactor();
    }

    Vector3f Snap(const Vector3f& point) const
    {
        Vector3f q = Projected(Multiply(toCanvas, Vector4f(point.x, point.y, point.z, 1.0f)));
        // Adding 0.5 before the floor rounds halves upward, also below zero. With origin -400 and
        // scale 2, 10.3 becomes 410.3, then 820.6 pixels, 821 after rounding, 410.5 units, and
        // finally 10.5.
        q.x = origin.x + std::floor((q.x - origin.x) * scale + 0.5f) / scale;
        q.y = origin.y + std::floor((q.y - origin.y) * scale + 0.5f) / scale;
        return Projected(Multiply(fromCanvas, Vector4f(q.x, q.y, q.z, 1.0f)));
    }
};
} // namespace PixelAdjustCpp

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas)
{
    Canvas* snapping = PixelAdjustCpp::SnappingCanvas(element, canvas);
    if (snapping == nullptr)
        return point;
    const Vector3f snapped = PixelAdjustCpp::Snapper(*snapping, *element).Snap(Vector3f(point.x, point.y, 0.0f));
    return Vector2f(snapped.x, snapped.y);
}

Rectf PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas)
{
    if (rectTransform == nullptr)
        return Rectf();
    const Rectf r = rectTransform->GetRect();
    Canvas* snapping = PixelAdjustCpp::SnappingCanvas(rectTransform, canvas);
    if (snapping == nullptr)
        return r;
    const PixelAdjustCpp::Snapper snapper(*snapping, *rectTransform);
    // Each edge is snapped through its midpoint, and only the coordinate across that edge is used.
    // The size comes from the snapped edges: at scale 1 with matching spaces and origin 0, x 0.6
    // and width 10.2 give edges 1 and 11, so width 10.
    const Vector3f left = snapper.Snap(Vector3f(r.x, r.y + r.height * 0.5f, 0.0f));
    const Vector3f bottom = snapper.Snap(Vector3f(r.x + r.width * 0.5f, r.y, 0.0f));
    const Vector3f right = snapper.Snap(Vector3f(r.x + r.width, r.y + r.height * 0.5f, 0.0f));
    const Vector3f top = snapper.Snap(Vector3f(r.x + r.width * 0.5f, r.y + r.height, 0.0f));
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}
