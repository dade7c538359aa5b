/*
 * Calls Resources::Load with the stored path and type on each read.
 */
#include "ScriptAPI/ResourceRequest.h"

#include "ScriptAPI/Resources.h"

namespace QuarnEngine
{
ScriptRuntime::Ref<QuarnEngine::Object> ResourceRequest::get_asset()
{
    return Resources::Load(m_Path, m_Type);
}
} // namespace QuarnEngine
