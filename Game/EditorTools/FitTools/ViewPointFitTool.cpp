/*
 * Picks one camera view point out of those in the scene, then centres it on the level and sizes it
 * with the base tool's FittedSize. The choice and its warnings come before the root lookup, so
 * they are logged even when there is no level to fit to.
 */
#include "Game/EditorTools/FitTools/ViewPointFitTool.h"

#include "Game/Camera/CameraViewPoint.h"
#include "Game/EditorTools/FitTools/LevelFitToolsDetail.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using QuarnEngine::GameObject;
using QuarnEngine::Vector3;

void ViewPointFitTool::FitViewPoints()
{
    Ref<System::Array<QuarnEngine::Object>> found = LevelFitToolsDetail::FindAll<CameraViewPoint>();
    if (found->Length() == 0)
    {
        LevelFitToolsDetail::Log(kNoViewPoint, false);
        return;
    }
    Ref<CameraViewPoint> kept = ScriptRuntime::Cast<CameraViewPoint>((*found)[0].Get());
    for (int32_t i = 1; i < found->Length(); ++i)
    {
        Ref<CameraViewPoint> point = ScriptRuntime::Cast<CameraViewPoint>((*found)[i].Get());
        // The strict comparison keeps the earlier of equal ids: ids 2, 5, 5 keep the second
        // element.
        if (point->viewId > kept->viewId)
            kept = point;
    }
    // The kept view point's object goes along as the log's context.
    if (found->Length() > 1)
        LevelFitToolsDetail::Log(kSeveral, false, Ref<QuarnEngine::Object>(kept->get_gameObject()));
    Ref<GameObject> root = FindRoot();
    LevelFitToolsDetail::LevelRectangle level;
    if (!root || !LevelFitToolsDetail::TryGetRectangle(root, level))
        return;
    kept->get_transform()->set_position(Vector3{level.CentreX(), level.CentreY(), 0.0f});
    kept->baseSize = FittedSize(level.Width(), level.Height(), sizeFactor);
}
} // namespace Brenvik
