/*
 * Compares two streamed regions by path, byte offset and byte size.
 */
#include "Runtime/File/StreamedResource.h"

bool operator==(const StreamedResource& a, const StreamedResource& b)
{
    return a.m_Source == b.m_Source && a.m_Offset == b.m_Offset && a.m_Size == b.m_Size;
}
