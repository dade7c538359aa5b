/*
 * Gives the derived fit tools their common start, the level root, and the one formula that turns a
 * level's extent into a view size.
 */
#include "Game/EditorTools/FitTools/LevelFitTool.h"

#include "Game/EditorTools/FitTools/LevelFitToolsDetail.h"
#include "Game/LevelLoading/LevelObjectLoader.h"

#include <algorithm>

namespace Brenvik
{
using QuarnEngine::GameObject;

Ref<GameObject> LevelFitTool::FindRoot()
{
    if (!LevelObjectLoader::get_Instance())
        LevelObjectLoader::set_Instance(QuarnEngine::Object::FindObjectOfType<LevelObjectLoader>());
    Ref<LevelObjectLoader> loader = LevelObjectLoader::get_Instance();
    if (loader.IsNull())
        ScriptRuntime::ThrowNullReference();
    Ref<GameObject> root = loader->root;
    if (!root)
    {
        LevelFitToolsDetail::Log(kNoRoot, true);
        return Ref<GameObject>();
    }
    return root;
}

float LevelFitTool::FittedSize(float width, float height, float factor)
{
    // A level 177 wide and 80 high compares 177 / 1.77 = 100 with 80, so a factor of 1.15 gives
    // 100 * 0.5 * 1.15 = 57.5.
    return std::max(width / kWidthToHeight, height) * 0.5f * factor;
}
} // namespace Brenvik
