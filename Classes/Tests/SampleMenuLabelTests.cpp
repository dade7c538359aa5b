// The sample menu's text mesh labels in the player, end to end in child processes: once the list
// builder has added the level item and a frame has rebuilt the canvases, the item's three labels (its
// title, its toggle's and its start button's) are awake on the DejaVu Sans font asset, white, and each
// canvas renderer holds the label's mesh: four vertices (a quad off the origin) for every visible
// character, as the label's first mesh buffer holds them, and the unused quads at the origin. Two runs
// write the same vertices.
#include "Classes/PlayerShell.h"
#include "Classes/QuarnAppController.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Packages/Veldtype/components/VeldtypeTextUI.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "Tests/TestFolders.h"
#include "Tools/PlayerDataBuilder/SampleFont.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace SampleMenuLabelTests
{
using namespace PlayerStartupTests;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

std::string g_Folder;
std::string g_VerticesFile;

[[noreturn]] void Finish(int status, const char* why = nullptr)
{
    if (why != nullptr)
        fprintf(stderr, "sample menu labels: %s\n", why);
    RunCommand("rm -rf '" + g_Folder + "'");
    std::_Exit(status);
}

Vector3 PositionAt(const VertexData& vertices, uint32_t index)
{
    Vector3 p;
    std::memcpy(&p, vertices.GetData() + vertices.GetChannelOffset(0) + index * vertices.GetChannelStride(0), sizeof p);
    return p;
}

// The label's drawn quads against its buffer and its visible characters; the vertices written to the file.
void CheckLabel(FILE* out, const Ref<Veldtype::VeldtypeTextUI>& label)
{
    if (!label->m_isAwake || label->m_fontAsset.IsNull() ||
        label->m_fontAsset->get_name()->ToUtf8() != SampleFont::kAssetName)
        Finish(3, "a label is not awake on the sample's font asset");
    if (label->get_color() != (QuarnEngine::Color{1.0f, 1.0f, 1.0f, 1.0f}))
        Finish(4, "a label is not white");
    const SharedMeshData* data =
        static_cast<::CanvasRenderer*>(label->get_canvasRenderer()->GetCachedPtr())->GetMeshData();
    if (data == nullptr)
        Finish(5, "a label's canvas renderer holds no mesh");
    const VertexData& vertices = data->m_VertexData;
    const Veldtype::VLD_TextInfo& info = *label->m_textInfo;
    int32_t visible = 0;
    for (int32_t i = 0; i < info.characterCount; ++i)
        visible += info.characterInfo[static_cast<size_t>(i)].isVisible ? 1 : 0;
    // The renderer holds the label's first mesh buffer as it is: the visible characters' quads, then
    // the unused quads at the origin.
    const Veldtype::VLD_MeshInfo& buffer = info.meshInfo[0];
    if (static_cast<int32_t>(vertices.GetVertexCount()) != buffer.positions->Length())
        Finish(6, "the canvas renderer's mesh is not the label's buffer");
    int32_t drawn = 0;
    for (uint32_t quad = 0; quad < vertices.GetVertexCount(); quad += 4)
    {
        bool atOrigin = true;
        for (uint32_t k = quad; k < quad + 4; ++k)
        {
            const Vector3 p = PositionAt(vertices, k);
            if (p != (*buffer.positions)[static_cast<int32_t>(k)])
                Finish(6, "the canvas renderer's mesh is not the label's buffer");
            atOrigin = atOrigin && p == (Vector3{0.0f, 0.0f, 0.0f});
        }
        drawn += atOrigin ? 0 : 1;
    }
    if (drawn != visible)
        Finish(7, "the mesh does not draw one quad for each visible character");
    if (visible == 0)
        Finish(8, "a label draws no character");
    fprintf(out, "%s %d", label->get_text()->ToUtf8().c_str(), visible);
    for (uint32_t index = 0; index < static_cast<uint32_t>(4 * visible); ++index)
    {
        const Vector3 p = PositionAt(vertices, index);
        fprintf(out, " %.4f,%.4f", static_cast<double>(p.x), static_cast<double>(p.y));
    }
    fprintf(out, "\n");
}

void CheckTheLabelsAndExit()
{
    LoadFirstScene();
    FakeLoopClock clock;
    auto frame = [&clock]
    {
        clock.Advance(1.0 / 60.0);
        PlayerLoop();
    };
    for (int i = 0; i < 300 && FindGameObjectNamed("sample") == nullptr; ++i)
        frame();
    frame();
    GameObject* item = FindGameObjectNamed("sample");
    if (item == nullptr)
        Finish(2, "the list builder added no level item");
    Ref<QuarnEngine::GameObject> itemObject = ScriptRuntime::As<QuarnEngine::GameObject>(GetOrCreateScriptingWrapper(item));
    Ref<System::Array<Veldtype::VeldtypeTextUI>> labels = itemObject->GetComponentsInChildren<Veldtype::VeldtypeTextUI>();
    if (labels.IsNull() || labels->Length() != 3)
        Finish(9, "the level item does not carry three text mesh labels");
    FILE* out = fopen(g_VerticesFile.c_str(), "w");
    if (out == nullptr)
        Finish(10, "the vertices file cannot be written");
    for (const auto& label : *labels)
        CheckLabel(out, label);
    fclose(out);
    Finish(0);
}

void RunTheMenu()
{
    g_Folder = MakeTemporaryFolder();
    if (mkdir((g_Folder + "/Data").c_str(), 0755) != 0 || !WriteDataFolder(g_Folder + "/Data"))
        Finish(100, "the data builder failed");
    PlayerShellCalls calls = PlayerShellCalls::Default();
    calls.loadFirstScene = &CheckTheLabelsAndExit;
    QuarnAppController controller(g_Folder.c_str(), calls);
    Finish(RunApplicationMain(controller) == 0 ? 101 : 102, "the player ended before the test did");
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string VerticesFile(int run)
{
    return TestFolders::ScratchFolder() + "/sample-menu-label-vertices-" + std::to_string(run) + ".txt";
}

TEST(SampleMenuLabels, DrawFourVerticesForEachVisibleCharacterOfTheSampleFontAndEqualOnTwoRuns)
{
    std::string runs[2];
    for (int run = 0; run < 2; ++run)
    {
        EXPECT_EXIT(
            {
                g_VerticesFile = VerticesFile(run);
                RunTheMenu();
            },
            testing::ExitedWithCode(0), "");
        runs[run] = ReadText(VerticesFile(run));
        std::remove(VerticesFile(run).c_str());
    }
    EXPECT_NE(runs[0].find("1 The Gap"), std::string::npos) << runs[0];
    EXPECT_NE(runs[0].find("Start 5"), std::string::npos) << runs[0];
    EXPECT_EQ(runs[0], runs[1]);
}
} // namespace SampleMenuLabelTests
