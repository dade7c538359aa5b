/*
 * Handles both ends of a reload: ShowOverlay creates the overlay and keeps it in a field, and
 * Teardown removes that same instance before any restart work.
 */
#include "Game/Options/SaveConflict/ReloadHandler.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
void ReloadHandler::ShowOverlay()
{
    overlay = QuarnEngine::Object::Instantiate(overlayPrefab);
}

Ref<System::Collections::IEnumerator> ReloadHandler::Teardown(int32_t mode, bool restart)
{
    // Removed at once, so the object search below does not find the overlay.
    QuarnEngine::Object::DestroyImmediate(overlay);
    if (mode == kRestartMode && restart)
    {
        QuarnEngine::Debug::Log(System::String::FromUtf8("Reload: restarting from the first scene"));
        Ref<System::Array<QuarnEngine::Object>> objects =
            QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<QuarnEngine::GameObject>());
        for (const Ref<QuarnEngine::Object>& found : *objects)
        {
            Ref<QuarnEngine::GameObject> go = ScriptRuntime::Cast<QuarnEngine::GameObject>(found);
            if (!go)
                continue;
            // The root's name decides, so a child of the persistent root is kept whatever its own
            // name is.
            if (go->get_transform()->get_root()->get_name()->ToUtf8() != kPersistentRootName)
                QuarnEngine::Object::Destroy(go);
            else
                QuarnEngine::Debug::Log(System::String::FromUtf8("Reload: keeping " + go->get_name()->ToUtf8()));
        }
        QuarnEngine::SceneManagement::SceneManager::LoadScene(0);
    }
    // Teardown never yields; it finishes in a single step.
    co_return;
}
} // namespace Brenvik
