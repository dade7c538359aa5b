/*
 * Gets the asset by calling Resources::Load with the stored path and type.
 */
#include "ScriptAPI/Core/ResourceRequest.h"

#include "ScriptAPI/Core/Resources.h"

namespace QuarnEngine
{
ScriptRuntime::Ref<QuarnEngine::Object> ResourceRequest::get_asset()
{
    return Resources::Load(m_Path, m_Type);
}
} // namespace QuarnEngine
