/*
 * Converts positions between world, screen and rectangle space. WorldToCanvasPoint scales a
 * viewport fraction by the canvas size, ToLocalPointOf goes through screen space and corrects for
 * both pivots with PivotOffset, and ScreenCenter averages two opposite corners before projecting.
 * The functions keep no state and do not move the rectangles.
 */
#include "Libraries/StandardScripts/Utilities/RectTransformExtensions.h"

#include "ScriptAPI/UIModule/RectTransformUtility.h"

namespace Ostrevan
{
namespace
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

Vector2 PivotOffset(const Ref<QuarnEngine::RectTransform>& rect)
{
    QuarnEngine::Rect local = rect->get_rect();
    Vector2 pivot = rect->get_pivot();
    // The pivot's place in the rectangle's own coordinates: width 200, pivot 0.25 and xMin -50
    // give x = 0, while xMin -30 gives 20.
    return Vector2{local.get_width() * pivot.x + local.get_xMin(), local.get_height() * pivot.y + local.get_yMin()};
}
} // namespace

Vector2 RectTransformExtensions::WorldToCanvasPoint(Ref<QuarnEngine::Component> component, Ref<QuarnEngine::Camera> camera,
                                                    Ref<QuarnEngine::RectTransform> canvasRect, Vector3 worldPoint)
{
    if (!camera)
        camera = QuarnEngine::Camera::get_main();
    // The component is used only here, so it may be null when a canvas rectangle is given.
    if (!canvasRect)
        canvasRect = component->GetComponent<QuarnEngine::RectTransform>();
    Vector3 viewport = camera->WorldToViewportPoint(worldPoint);
    QuarnEngine::Rect size = canvasRect->get_rect();
    // Measured from the rectangle's lower left corner, not its pivot: viewport x 0.5 on a width of
    // 800 gives 400. Depth is dropped.
    return Vector2{viewport.x * size.get_width(), viewport.y * size.get_height()};
}

Vector2 RectTransformExtensions::ToLocalPointOf(Ref<QuarnEngine::RectTransform> source, Ref<QuarnEngine::RectTransform> target)
{
    Vector2 sourceOffset = PivotOffset(source);
    Vector2 screen = QuarnEngine::RectTransformUtility::WorldToScreenPoint({}, source->get_position());
    // The source's offset is added in screen space, before the conversion; the target's is
    // subtracted afterwards, in the target's local space.
    screen = Vector2{screen.x + sourceOffset.x, screen.y + sourceOffset.y};
    Vector2 local;
    QuarnEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(target, screen, {}, local);
    Vector2 targetOffset = PivotOffset(target);
    return Vector2{local.x - targetOffset.x, local.y - targetOffset.y};
}

Vector3 RectTransformExtensions::ScreenCenter(Ref<QuarnEngine::RectTransform> rect, Ref<QuarnEngine::Camera> camera)
{
    // GetWorldCorners fills an array of four that the caller provides.
    Ref<System::Array<Vector3>> corners = System::Array<Vector3>::New(4);
    rect->GetWorldCorners(corners);
    // Corners 0 and 2 are diagonal, so their midpoint is the centre even when the rectangle is
    // rotated.
    Vector3 centre{((*corners)[0].x + (*corners)[2].x) / 2.0f, ((*corners)[0].y + (*corners)[2].y) / 2.0f,
                   ((*corners)[0].z + (*corners)[2].z) / 2.0f};
    // Projected after averaging, because under perspective the midpoint of two projected corners
    // can differ from the projected centre.
    Vector2 screen = QuarnEngine::RectTransformUtility::WorldToScreenPoint(camera, centre);
    return Vector3{screen.x, screen.y, 0.0f};
}
} // namespace Ostrevan
