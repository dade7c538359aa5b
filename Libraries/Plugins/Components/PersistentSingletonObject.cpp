/*
 * Settles in Awake, through one static flag, which object persists: the first caller sets the
 * flag, and later ones destroy their object and return.
 */
#include "Libraries/Plugins/Components/PersistentSingletonObject.h"

#include "ScriptAPI/Core/GameObject.h"

namespace OstrevanPlugins
{
void PersistentSingletonObject::Awake()
{
    if (alreadyCreated)
    {
        QuarnEngine::Object::Destroy(ScriptRuntime::Ref<QuarnEngine::Object>(get_gameObject()), 0.0f);
        return;
    }
    QuarnEngine::Object::DontDestroyOnLoad(ScriptRuntime::Ref<QuarnEngine::Object>(get_gameObject()));
    alreadyCreated = true;
}
} // namespace OstrevanPlugins
