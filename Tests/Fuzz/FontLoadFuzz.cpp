// Fonts loaded from stored data: the stored fields come from outside and are read through the
// streamed reader, then through the converting reader against the font's own type tree at a stored
// version the input picks (1 to 5: line spacing, descent and character-grid upgrades); each font is
// awakened and asked for characters. Checks that nothing crashes or touches freed memory, that the
// lookup holds no two entries of one key, and that no object is left behind.
//
// Input: a version byte, then the stored fields from m_Name on.
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "StandIns/CoreText/CoreText.h"
#include "Tests/Fuzz/StoredObjectStreams.h"

namespace FontLoadFuzz
{
void StartOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    RunStartup(StartupStage::ObjectModel);
    // Dynamic fonts search installed fonts: none, so runs do not depend on the host.
    CoreText::SetFontFolders({"/nonexistent/fonts"});
}

void AskAndCheck(TextRendering::Font& font)
{
    font.AwakeFromLoad(AwakeFromLoadMode::Default);
    TextRendering::FontImpl& impl = font.GetImpl();
    const auto& lookup = impl.GetCharacterLookup();
    for (size_t i = 1; i < lookup.size(); ++i)
        FUZZ_CHECK(TextRendering::CharacterInfoKeyLess(lookup[i - 1], lookup[i]));
    const uint16_t text[] = {'A', 'a', 0xE9, 0x141, ' ', 0};
    font.GetCharacterIndexAtWidth(text, 6, 0, 0, 100.0f);
    for (uint16_t c : text)
    {
        uint32_t flags = 0;
        impl.HasCharacterInTexture(c, 0, 1, &flags, 1.0f);
        font.HasCharacter(c);
    }
}
} // namespace FontLoadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace FontLoadFuzz;
    StartOnce();
    const size_t objectsBefore = GetLiveObjectCount();
    FuzzInput input(data, size);
    const int16_t version = static_cast<int16_t>(1 + input.Below(5));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    while (!input.IsEmpty())
        bytes.push_back(input.Byte());

    TextRendering::Font* streamed = Object::Produce<TextRendering::Font>(0, kMemFont, ObjectCreationMode::Default);
    streamed->Reset();
    StoredObjectStreams::ReadStoredFields(*streamed, bytes);
    AskAndCheck(*streamed);

    TextRendering::Font* safe = Object::Produce<TextRendering::Font>(0, kMemFont, ObjectCreationMode::Default);
    safe->Reset();
    TypeTree tree(kMemTypeTree);
    {
        GenerateTypeTree generate(tree, 0, safe, static_cast<uint32_t>(safe->GetTypeRecord()->instanceSize));
        safe->TransferTypeTree(generate);
    }
    tree.GetData().m_Nodes[0].m_Version = version;
    {
        SafeBinaryRead read;
        CachedReader& reader = read.InitSafeRead(tree.Root(), 0, bytes.size(), 0, safe->GetMemoryLabel());
        MemoryCacheReader source(bytes);
        reader.InitRead(source, 0, bytes.size());
        safe->TransferSafeRead(read);
        reader.End();
    }
    AskAndCheck(*safe);

    DestroySingleObject(streamed);
    DestroySingleObject(safe);
    FUZZ_CHECK(GetLiveObjectCount() == objectsBefore);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

int main(int argc, char** argv)
{
    using namespace FontLoadFuzz;
    using namespace SerializeFuzzSeeds;
    LLVMFuzzerInitialize(&argc, &argv);
    StartOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    TextRendering::Font* font = Object::Produce<TextRendering::Font>(0, kMemFont, ObjectCreationMode::Default);
    font->Reset();
    auto withVersion = [](uint8_t version, const std::vector<uint8_t>& fields) {
        Bytes out{version};
        out.insert(out.end(), fields.begin(), fields.end());
        return out;
    };
    bool ok = WriteSeed(folder, "seed-empty", withVersion(4, StoredObjectStreams::WriteStoredFields(*font)));
    font->SetName("Seed");
    font->m_FontSize = 16;
    font->m_LineSpacing = 18.0f;
    TextRendering::FontImpl& impl = font->GetImpl();
    for (uint32_t index : {65u, 66u, 65u, ~0u})
    {
        TextRendering::CharacterInfo info;
        info.index = index;
        info.uv = Rectf(0.1f, 0.2f, 0.05f, -0.05f);
        info.vert = Rectf(0.0f, 12.0f, 8.0f, -13.0f);
        info.advance = 9.0f;
        impl.m_CharacterRects.push_back(info);
    }
    impl.m_KerningValues.push_back({{65, 86}, -1.0f});
    impl.m_FontNames.push_back(core::string("Seed Family", kMemFont));
    impl.m_Ascent = 14.0f;
    const std::vector<uint8_t> full = StoredObjectStreams::WriteStoredFields(*font);
    ok = WriteSeed(folder, "seed-fixed", withVersion(4, full)) && ok;
    ok = WriteSeed(folder, "seed-fixed-version-1", withVersion(0, full)) && ok;
    ok = WriteSeed(folder, "seed-fixed-version-3", withVersion(2, full)) && ok;
    ok = WriteSeed(folder, "seed-cut-in-half", withVersion(4, std::vector<uint8_t>(full.begin(), full.begin() + full.size() / 2))) && ok;
    impl.m_ConvertCase = TextRendering::kFontConvertCaseDynamic;
    ok = WriteSeed(folder, "seed-dynamic", withVersion(4, StoredObjectStreams::WriteStoredFields(*font))) && ok;
    DestroySingleObject(font);
    return ok ? 0 : 1;
}
#endif
