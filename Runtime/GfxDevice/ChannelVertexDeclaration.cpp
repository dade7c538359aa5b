/*
 * Keeps a copy of the layout in each declaration and lists each one made, so that the cache can
 * delete them itself.
 */
#include "Runtime/GfxDevice/ChannelVertexDeclaration.h"

#include "Runtime/Allocator/AllocationFunctions.h"

ChannelVertexDeclaration::ChannelVertexDeclaration(const VertexChannelsInfo& channels)
    : VertexDeclaration(channels), m_Channels(channels)
{
}

ChannelVertexDeclarationCache::~ChannelVertexDeclarationCache()
{
    DestroyAll();
}

// Runs from this class's destructor because in the base destructor m_Made is already gone and
// virtual calls no longer reach the overrides here.
void ChannelVertexDeclarationCache::DestroyAll()
{
    Clear();
    for (VertexDeclaration* declaration : m_Made)
        DestroyVertexDeclaration(declaration);
    m_Made.clear_dealloc();
}

// Under the double cache's writer lock when the cache is concurrent, so the list needs no lock.
VertexDeclaration* ChannelVertexDeclarationCache::CreateVertexDeclaration(const VertexChannelsInfo& channels)
{
    ChannelVertexDeclaration* declaration = QUARN_NEW_ARGS(ChannelVertexDeclaration, kMemGfxDevice, channels);
    m_Made.push_back(declaration);
    return declaration;
}

void ChannelVertexDeclarationCache::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    if (declaration != nullptr)
        QUARN_DELETE(declaration, kMemGfxDevice);
}
