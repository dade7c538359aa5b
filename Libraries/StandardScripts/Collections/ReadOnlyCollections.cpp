/*
 * Keeps the raise out of line, so the view templates share one message.
 */
#include "Libraries/StandardScripts/Collections/ReadOnlyCollections.h"

namespace Ostrevan
{
void ReadOnlyCollections::ThrowReadOnly()
{
    ScriptRuntime::ThrowNotSupported("The collection is read-only.");
}
} // namespace Ostrevan
