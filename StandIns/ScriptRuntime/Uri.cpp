/*
 * Builds the object by turning away a null string first, then keeping the reference without
 * checking its text.
 */
#include "StandIns/ScriptRuntime/Uri.h"

#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/String.h"

namespace System
{
void Uri::Ctor(ScriptRuntime::Ref<String> uriString)
{
    if (uriString.IsNull())
        ScriptRuntime::ThrowArgumentNull("uriString");
    Object::Ctor();
    m_OriginalString = uriString;
}
} // namespace System
