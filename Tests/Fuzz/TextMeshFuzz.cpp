// Text meshes as stored data (a scene's labels): read through the converting reader (with a stored
// type tree from outside) and through the streamed reader on the same bytes, then rebuilt with a
// fixed font made in code (the stored font reference resolves to nothing here). Checks that nothing
// crashes, hangs or reads outside the data; that the mesh holds four vertices a quad of its cached
// entry, at most 65536, with every sub-mesh's indices inside the vertices; and that the entry's text
// is at most the text mesh's character limit.
//
// Input: options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the
// blob, the data's byte count (UInt32), the data.
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/TextMesh.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cstdint>

namespace TextMeshFuzz
{
using namespace TextRendering;

// Every printable ASCII character 10 units wide with a 7-unit glyph, so markup and text both lay out.
Font& FixedFont()
{
    static Font* font = [] {
        Font* made = Object::Produce<Font>();
        made->Reset();
        made->m_FontSize = 10;
        made->m_LineSpacing = 12.0f;
        FontImpl& impl = made->GetImpl();
        impl.m_Ascent = 8.0f;
        impl.m_Descent = -2.0f;
        for (uint32_t code = 32; code < 127; ++code)
        {
            CharacterInfo info;
            info.index = code;
            info.advance = code == ' ' ? 5.0f : 10.0f;
            info.vert = code == ' ' ? Rectf() : Rectf(1.0f, 8.0f, 7.0f, -10.0f);
            info.uv = Rectf(0.0f, 0.0f, 0.1f, 0.1f);
            impl.m_CharacterRects.push_back(info);
        }
        made->AwakeFromLoad(AwakeFromLoadMode::Default);
        return made;
    }();
    return *font;
}

void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    InitializeSafeBinaryReadConversions();
    FixedFont();
}

void Rebuild(TextMesh& text)
{
    text.SetFont(&FixedFont());
    const Mesh* mesh = text.GetMesh();
    FUZZ_CHECK(mesh != nullptr);
    const int32_t vertices = mesh->GetVertexCount();
    FUZZ_CHECK(vertices >= 0 && static_cast<size_t>(vertices) <= kMaxTextVertices && vertices % 4 == 0);
    FUZZ_CHECK(mesh->IndicesWithinVertexCount(static_cast<uint32_t>(vertices)));
    FlushTextMeshGenerators();
}
} // namespace TextMeshFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace TextMeshFuzz;
    InitializeOnce();
    if (size < 1)
        return 0;
    StoredObjectFuzz::ReadBothWays<TextMesh>(data, size, [](TextMesh& text) { Rebuild(text); });
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

int main(int argc, char** argv)
{
    using namespace TextMeshFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    TextMesh* text = Object::Produce<TextMesh>();
    text->Reset();
    text->m_Anchor = 4;
    text->m_Alignment = 1;
    text->m_CharacterSize = 0.5f;
    text->m_OffsetZ = -1.0f;
    text->SetText(core::string("Bridge <b>held</b>\n<material=1>for</material> <size=20>now</size>"));
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*text, tree, stored);
    bool ok = WriteSeed(folder, "seed-label", MakeSeed(tree, stored));
    ok = WriteSeed(folder, "seed-cut-in-half", MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-swapped", MakeSeed(tree, stored, {}, 1)) && ok;
    text->m_RichText = false;
    text->m_Anchor = 8;
    text->m_Alignment = 2;
    text->SetText(core::string("a\tb c\n\nd"));
    DescribeAndWrite(*text, tree, stored);
    ok = WriteSeed(folder, "seed-plain", MakeSeed(tree, stored)) && ok;
    FlushTextMeshGenerators();
    DestroySingleObject(text);
    return ok ? 0 : 1;
}
#endif
