// The shared mesh registry: one copy per key made on first request (a copy of the configured mesh, not
// the mesh itself), an unregistered key logged and answered with null, and the applier putting the
// copy on its filters.
#include "Game/Bridge/SharedMeshes/SharedMeshApplier.h"
#include "Game/Bridge/SharedMeshes/SharedMeshRegistry.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"

namespace GameTests
{
using QuarnEngine::Vector3;

namespace
{
class SharedMeshRegistryTest : public SimulationSceneFixture
{
public:
    // A registry on an inactive object holding one entry per key, each over a mesh of that many vertices.
    Ref<Brenvik::SharedMeshRegistry> MakeRegistry(Ref<QuarnEngine::GameObject> host,
                                                  std::initializer_list<std::pair<const char*, int32_t>> keys)
    {
        Ref<Brenvik::SharedMeshRegistry> registry = host->AddComponent<Brenvik::SharedMeshRegistry>();
        for (const auto& [key, count] : keys)
        {
            Ref<QuarnEngine::Mesh> mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
            Keep(&GetNativeOfScriptObject<::Mesh>(mesh.Get()));
            mesh->set_vertices(System::Array<Vector3>::New(count));
            Ref<Brenvik::SharedMeshEntry> entry = ScriptRuntime::New<Brenvik::SharedMeshEntry>();
            entry->key = System::String::FromUtf8(key);
            entry->mesh = mesh;
            registry->entries->Add(entry);
        }
        return registry;
    }
    Ref<QuarnEngine::Mesh> Kept(Ref<QuarnEngine::Mesh> mesh)
    {
        if (mesh)
            Keep(&GetNativeOfScriptObject<::Mesh>(mesh.Get()));
        return mesh;
    }
    static Ref<System::String> Text(const char* text) { return System::String::FromUtf8(text); }
};
} // namespace

TEST_F(SharedMeshRegistryTest, EachKeyHandsOutOneCopyOfItsMesh)
{
    Ref<QuarnEngine::GameObject> host = Make("registry");
    host->SetActive(false); // its entries are set before it wakes, as scene data would be
    Ref<Brenvik::SharedMeshRegistry> registry = MakeRegistry(host, {{"beam", 4}, {"rope", 6}});
    host->SetActive(true);
    RunFrame();
    ASSERT_TRUE(registry->initialized) << "the lookup is built at initialisation";
    Ref<QuarnEngine::Mesh> beam = Kept(registry->GetMesh(Text("beam")));
    ASSERT_TRUE(beam);
    EXPECT_NE(beam.Get(), (*registry->entries)[0]->mesh.Get()) << "a copy, not the configured mesh";
    EXPECT_EQ(beam->get_vertexCount(), 4);
    EXPECT_EQ(registry->GetMesh(Text("beam")).Get(), beam.Get()) << "the same copy every time";
    Ref<QuarnEngine::Mesh> rope = Kept(registry->GetMesh(Text("rope")));
    EXPECT_EQ(rope->get_vertexCount(), 6);
    EXPECT_EQ(m_Log.GetEntries().size(), 0u);
}

TEST_F(SharedMeshRegistryTest, AnUnregisteredKeyLogsOneErrorAndGivesNull)
{
    Ref<QuarnEngine::GameObject> host = Make("registry");
    host->SetActive(false);
    Ref<Brenvik::SharedMeshRegistry> registry = MakeRegistry(host, {{"beam", 4}});
    host->SetActive(true);
    EXPECT_FALSE(registry->GetMesh(Text("plank")));
    ASSERT_EQ(m_Log.GetEntries().size(), 1u);
    EXPECT_TRUE(m_Log.HasEntryContaining("No shared mesh is registered under the key plank"));
    EXPECT_EQ(m_Log.GetEntries()[0].type, LogType::Error);
}

TEST_F(SharedMeshRegistryTest, TheApplierPutsTheKeysCopyOnItsFilters)
{
    Ref<QuarnEngine::GameObject> host = Make("registry");
    host->SetActive(false);
    Ref<Brenvik::SharedMeshRegistry> registry = MakeRegistry(host, {{"link", 3}});
    Ref<QuarnEngine::GameObject> child = Make("shown", host);
    Ref<QuarnEngine::MeshFilter> filter = child->AddComponent<QuarnEngine::MeshFilter>();
    Ref<Brenvik::SharedMeshApplier> applier = child->AddComponent<Brenvik::SharedMeshApplier>();
    applier->meshFilters->Add(filter);
    host->SetActive(true);
    RunFrame(); // the applier starts
    EXPECT_EQ(applier->registry.Get(), registry.Get()) << "found in the parents";
    Ref<QuarnEngine::Mesh> copy = Kept(registry->GetMesh(Text("link")));
    ASSERT_TRUE(copy);
    EXPECT_EQ(filter->get_sharedMesh().Get(), copy.Get());
}
} // namespace GameTests
