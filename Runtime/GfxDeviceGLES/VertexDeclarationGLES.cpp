/*
 * Makes vertex declarations from channel records and keeps a pointer to each one made in m_Made,
 * which DestroyAll walks to delete them. The destructor calls the same DestroyAll, so teardown
 * takes one path.
 */
#include "Runtime/GfxDeviceGLES/VertexDeclarationGLES.h"

#include "Runtime/Allocator/AllocationFunctions.h"

VertexDeclarationGLES::VertexDeclarationGLES(const VertexChannelsInfo& channels)
    : VertexDeclaration(channels), m_Channels(channels)
{
}

VertexDeclarationCacheGLES::~VertexDeclarationCacheGLES()
{
    DestroyAll();
}

void VertexDeclarationCacheGLES::DestroyAll()
{
    Clear();
    for (VertexDeclaration* declaration : m_Made)
        DestroyVertexDeclaration(declaration);
    // Emptying the list lets DestroyAll run again, as from the destructor, without deleting a
    // declaration twice.
    m_Made.clear_dealloc();
}

// Under the double cache's writer lock when the cache is concurrent, so the list needs no lock.
VertexDeclaration* VertexDeclarationCacheGLES::CreateVertexDeclaration(const VertexChannelsInfo& channels)
{
    VertexDeclarationGLES* declaration = QUARN_NEW_ARGS(VertexDeclarationGLES, kMemGfxDevice, channels);
    m_Made.push_back(declaration);
    return declaration;
}

void VertexDeclarationCacheGLES::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    if (declaration != nullptr)
        QUARN_DELETE(declaration, kMemGfxDevice);
}
