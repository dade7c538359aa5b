// The rigid body and the box, sphere, capsule and mesh colliders through the serialized-file writer and the
// player's loading, with and without type trees: every stored field comes back, the collider's
// material reference included.
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/CapsuleCollider.h"
#include "Modules/Physics/Public/MeshCollider.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Public/SphereCollider.h"
#include "Modules/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Tests/TestFolders.h"
#include "Tools/SerializedFileWriter/ObjectFileBuilder.h"
#include "Tools/SerializedFileWriter/TypedFileBuilder.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace PhysicsTests
{
namespace
{
// Builds physics objects in memory, writes them to a file in a temporary folder, loads them back
// by path ID and compares the loaded fields with the values set on the originals. Each test does
// this twice, first in the plain format and then with type trees. Write returns a path, and Load
// turns that path and an ID into a live object. Path IDs follow the order of the vector given to
// Write, so the IDs passed to Load must match it. Load also records instance IDs, which TearDown
// uses to destroy the objects before the persistent manager goes.
class ComponentFileTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        RegisterManager();
        // mkdtemp replaces the six trailing X characters in place, so the pattern has to be a
        // writable string that ends in them.
        std::string pattern = TestFolders::TemporaryFolder() + "/quarn-physics-XXXXXX";
        const char* folder = mkdtemp(pattern.data());
        // mkdtemp returns null on failure, and building a std::string from null is undefined, so
        // this check comes before the assignment.
        ASSERT_NE(folder, nullptr);
        m_Folder = folder;
        InitializeAsyncReadManager();
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        // Instance IDs are kept instead of pointers, so an ID whose object is already gone, or was
        // never made, is skipped.
        for (int32_t id : m_Loaded)
            if (Object* object = FindLiveObject(id))
                DestroySingleObject(object);
        CleanupPersistentManager();
        CleanupAsyncReadManager();
        // With an error_code, remove_all reports a failure through it and does not throw out of
        // the teardown.
        std::error_code error;
        std::filesystem::remove_all(m_Folder, error);
        PhysicsTest::TearDown();
    }

    // Writes the objects (path IDs 1, 2, ...) and returns the file's path; with type trees the
    // player reads them through the converting reader.
    std::string Write(const std::vector<Object*>& objects, bool typeTrees)
    {
        // The counter goes up on each call, so the two passes of a test get "/plain0" and
        // "/typed1" and no path is reused within a test.
        const std::string path = m_Folder + (typeTrees ? "/typed" : "/plain") + std::to_string(m_Files++);
        if (!typeTrees)
        {
            ObjectFileBuilder file;
            for (Object* object : objects)
                file.Add(*object);
            EXPECT_TRUE(file.WriteTo(path));
            return path;
        }
        // The table is filled for all objects before the first Add, so a reference resolves
        // whatever the order of the two objects. With the ice material first in the vector, the
        // box's material is written as path ID 1.
        ReferenceTable references;
        for (size_t i = 0; i < objects.size(); ++i)
            references[objects[i]->GetInstanceID()] = {0, static_cast<int64_t>(i + 1)};
        TypedFileBuilder file;
        for (size_t i = 0; i < objects.size(); ++i)
            file.Add(*objects[i], static_cast<int64_t>(i + 1), references);
        std::string error;
        EXPECT_TRUE(file.WriteTo(path, &error)) << error;
        return path;
    }
    template <class T> T* Load(const std::string& path, int64_t pathID)
    {
        const int32_t id = GetPersistentManager().GetInstanceIDFromPathAndFileID(path.c_str(), pathID);
        // Recorded before the object is resolved, so TearDown covers it even if a later assertion
        // ends the test.
        m_Loaded.push_back(id);
        // The conversion from PPtr to T* resolves the ID. The tests assert that the result is not
        // null before they use it.
        return PPtr<T>(id);
    }

    std::string m_Folder;
    std::vector<int32_t> m_Loaded;
    int m_Files = 0;
};
} // namespace

TEST_F(ComponentFileTest, BodyReadsBackEveryStoredField)
{
    Rigidbody& body = MakeReset<Rigidbody>();
    body.SetMass(7.5f);
    body.SetDrag(0.25f);
    body.SetAngularDrag(3.0f);
    body.SetUseGravity(false);
    body.SetIsKinematic(true);
    body.SetInterpolation(RigidbodyInterpolationMode::Extrapolate);
    // Two flags on different axes, so the comparison below covers a combined mask and not just a
    // single bit.
    body.SetConstraints(RigidbodyConstraints::kFreezePositionX | RigidbodyConstraints::kFreezeRotationY);
    body.SetCollisionDetectionMode(3);
    for (const bool typeTrees : {false, true})
    {
        SCOPED_TRACE(typeTrees);
        // The file holds one object, hence path ID 1.
        Rigidbody* read = Load<Rigidbody>(Write({&body}, typeTrees), 1);
        ASSERT_NE(read, nullptr);
        EXPECT_FLOAT_EQ(read->GetMass(), 7.5f);
        EXPECT_FLOAT_EQ(read->GetDrag(), 0.25f);
        EXPECT_FLOAT_EQ(read->GetAngularDrag(), 3.0f);
        EXPECT_FALSE(read->GetUseGravity());
        EXPECT_TRUE(read->GetIsKinematic());
        EXPECT_EQ(read->GetInterpolation(), RigidbodyInterpolationMode::Extrapolate);
        EXPECT_EQ(read->GetConstraints(), RigidbodyConstraints::kFreezePositionX | RigidbodyConstraints::kFreezeRotationY);
        EXPECT_EQ(read->GetCollisionDetectionMode(), 3);
        ASSERT_NE(read->GetActor(), nullptr) << "a loaded body without a game object keeps an actor outside any scene";
        EXPECT_FALSE(read->IsInScene());
        // Asks the actor itself, which shows that the loaded mass reached the simulation object as
        // well as the component's field.
        EXPECT_FLOAT_EQ(read->GetActor()->getMass(), 7.5f);
    }
}

TEST_F(ComponentFileTest, CollidersReadBackTheirShapeFieldsAndTheBaseSettings)
{
    PhysicMaterial& ice = MakeReset<PhysicMaterial>();
    ice.SetName("Ice");
    BoxCollider& box = MakeReset<BoxCollider>();
    box.SetSize(Vector3f(1, 2, 4));
    box.SetCenter(Vector3f(0, -1, 0.5f));
    box.SetMaterial(&ice);
    // The box alone is made a trigger and disabled. The sphere is left as it was reset, and the
    // checks below expect it enabled and not a trigger, so settings spilling from one object to
    // the next would show.
    box.SetIsTrigger(true);
    box.SetEnabled(false);
    SphereCollider& sphere = MakeReset<SphereCollider>();
    sphere.SetRadius(2.25f);
    sphere.SetCenter(Vector3f(3, 0, 0));
    CapsuleCollider& capsule = MakeReset<CapsuleCollider>();
    capsule.SetRadius(0.75f);
    capsule.SetHeight(5.0f);
    capsule.SetDirection(2);
    capsule.SetCenter(Vector3f(0, 0, -2));
    for (const bool typeTrees : {false, true})
    {
        SCOPED_TRACE(typeTrees);
        const std::string path = Write({&ice, &box, &sphere, &capsule}, typeTrees);
        PhysicMaterial* readIce = Load<PhysicMaterial>(path, 1);
        BoxCollider* readBox = Load<BoxCollider>(path, 2);
        SphereCollider* readSphere = Load<SphereCollider>(path, 3);
        CapsuleCollider* readCapsule = Load<CapsuleCollider>(path, 4);
        ASSERT_TRUE(readIce != nullptr && readBox != nullptr && readSphere != nullptr && readCapsule != nullptr);
        EXPECT_EQ(readBox->GetSize(), Vector3f(1, 2, 4));
        EXPECT_EQ(readBox->GetCenter(), Vector3f(0, -1, 0.5f));
        // Compared with the material loaded from the same file, not with the original ice, so the
        // reference must have gone through the path ID.
        EXPECT_EQ(static_cast<PhysicMaterial*>(readBox->GetMaterial()), readIce);
        EXPECT_TRUE(readBox->GetIsTrigger());
        EXPECT_FALSE(readBox->GetEnabled());
        EXPECT_FLOAT_EQ(readSphere->GetRadius(), 2.25f);
        EXPECT_EQ(readSphere->GetCenter(), Vector3f(3, 0, 0));
        EXPECT_FALSE(readSphere->GetIsTrigger());
        EXPECT_TRUE(readSphere->GetEnabled());
        EXPECT_FLOAT_EQ(readCapsule->GetRadius(), 0.75f);
        EXPECT_FLOAT_EQ(readCapsule->GetHeight(), 5.0f);
        EXPECT_EQ(readCapsule->GetDirection(), 2);
        EXPECT_EQ(readCapsule->GetCenter(), Vector3f(0, 0, -2));
        EXPECT_EQ(readCapsule->GetShape(), nullptr) << "no game object, no shape";
    }
}
TEST_F(ComponentFileTest, MeshCollidersReadBackTheirKindOptionsAndMesh)
{
    Mesh& mesh = MakeReset<Mesh>();
    mesh.SetName("Hull");
    MeshCollider& collider = MakeReset<MeshCollider>();
    // Convex has to come before the trigger flag, because a concave mesh collider refuses to
    // become a trigger.
    collider.SetConvex(true);
    // A newly added mesh collider has 14 here, so a 6 after loading can't be a leftover default.
    collider.SetCookingOptions(6);
    collider.SetSharedMesh(&mesh);
    collider.SetIsTrigger(true);
    for (const bool typeTrees : {false, true})
    {
        SCOPED_TRACE(typeTrees);
        // The mesh is first in the vector, so it is path ID 1 and the collider is 2.
        const std::string path = Write({&mesh, &collider}, typeTrees);
        Mesh* readMesh = Load<Mesh>(path, 1);
        MeshCollider* read = Load<MeshCollider>(path, 2);
        ASSERT_TRUE(readMesh != nullptr && read != nullptr);
        EXPECT_TRUE(read->GetConvex());
        EXPECT_EQ(read->GetCookingOptions(), 6);
        EXPECT_EQ(static_cast<Mesh*>(read->GetSharedMesh()), readMesh);
        EXPECT_TRUE(read->GetIsTrigger());
        EXPECT_EQ(read->GetShape(), nullptr) << "no game object, no shape";
    }
}
} // namespace PhysicsTests
