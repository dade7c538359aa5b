/*
 * Gives the connection controls one null-tolerant way to get from a source to its element, so
 * callers test only the result.
 */
#include "Game/EditorControls/Connections/ConnectionControlSupport.h"

#include "Game/Highlights/IHighlightElement.h"
#include "Game/Highlights/IHighlightElementSource.h"

namespace Brenvik
{
using ConnectionControlSupport::ElementOf;

Ref<IHighlightElement> ConnectionControlSupport::ElementOf(const Ref<IHighlightElementSource>& source)
{
    return source ? source->get_Element() : Ref<IHighlightElement>();
}
} // namespace Brenvik
