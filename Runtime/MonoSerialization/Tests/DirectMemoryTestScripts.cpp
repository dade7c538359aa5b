/*
 * Allocates the style data behind a test GUIStyle when it has none, and frees it with the object.
 */
#include "Runtime/MonoSerialization/Tests/DirectMemoryTestScripts.h"

#include "Runtime/Allocator/AllocationFunctions.h"

namespace DirectMemoryTests
{
void GUIStyle::Ctor()
{
    System::Object::Ctor();
    if (m_Ptr == nullptr)
        m_Ptr = QUARN_NEW(GUIStyleData, kMemTest);
}

GUIStyle::~GUIStyle()
{
    QUARN_DELETE(GetNative(), kMemTest);
}
} // namespace DirectMemoryTests
