// The input settings as stored data: an input manager's axis list read through the converting
// reader from a stored type tree and data that both come from outside, then driven through a few
// frames of keys, joysticks, mouse movement and axis queries. Checks that nothing crashes, hangs or
// reads outside the data; that the axis list is no longer than the data could store (plus the
// Submit and Cancel axes older settings gain); and that every axis key is a valid key code and
// every name hash matches its name, so the name queries find what was read.
//
// Input: options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the
// blob, the settings data's byte count (UInt32), the data, then the frame script to the end.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Input/InputManager.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cstdint>
#include <cstring>

namespace InputSettingsFuzz
{
// The default list: 15 axes, then Submit, Submit, Cancel.
constexpr size_t kDefaultAxisCount = 18;
constexpr size_t kSubmitCancelCount = 3;

void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    InitializeSafeBinaryReadConversions();
}

void CheckAxes(const InputManager& input, size_t dataBytes)
{
    const dynamic_array<InputAxis>& axes = input.GetAxes();
    FUZZ_CHECK(axes.size() <= (dataBytes > kDefaultAxisCount ? dataBytes : kDefaultAxisCount) + kSubmitCancelCount);
    for (const InputAxis& axis : axes)
    {
        FUZZ_CHECK(axis.GetNameHash() == HashAxisName(axis.GetName().c_str()));
        for (int key = 0; key < 4; ++key)
            FUZZ_CHECK(axis.GetKey(key) >= 0 && axis.GetKey(key) < kKeyCodeCount);
    }
}

void RunFrames(InputManager& input, FuzzInput& script)
{
    for (int step = 0; step < 64 && !script.IsEmpty(); ++step)
    {
        switch (script.Below(6))
        {
        case 0:
            input.SetKeyState(static_cast<int32_t>(script.U16()) - 8, script.Bool());
            break;
        case 1:
            input.SetJoystickPosition(static_cast<int32_t>(script.Below(20)) - 1,
                                      static_cast<int32_t>(script.Below(32)) - 1, script.Float());
            break;
        case 2:
            input.SetMouseDelta(Vector2f(script.Float(), script.Float()));
            input.SetMouseScrollDelta(Vector2f(script.Float(), script.Float()));
            break;
        case 3:
            input.UpdateAxes(script.Float());
            break;
        case 4:
            input.InputEndFrame();
            break;
        default:
        {
            const dynamic_array<InputAxis>& axes = input.GetAxes();
            if (axes.empty())
                break;
            const char* name = axes[script.Below(static_cast<uint32_t>(axes.size()))].GetName().c_str();
            input.GetAxis(name);
            input.GetAxisRaw(name);
            input.GetButton(name);
            input.GetButtonDown(name);
            input.GetButtonUp(name);
            break;
        }
        }
    }
    input.GetAnyKey();
    input.ResetInputAxes();
}
} // namespace InputSettingsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace InputSettingsFuzz;
    InitializeOnce();
    if (size < 1)
        return 0;
    StoredObjectFuzz::StoredInput stored;
    StoredObjectFuzz::TakeStoredInput(data, size, stored);
    if (!stored.hasTree)
        return 0;

    InputManager* input = Object::Produce<InputManager>();
    StoredObjectFuzz::SafeReadInto(*input, stored);
    CheckAxes(*input, stored.bytes.size());
    FuzzInput script(stored.rest, stored.restSize);
    RunFrames(*input, script);
    DestroySingleObject(input);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Tests/Fuzz/SerializeFuzzSeeds.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

int main(int argc, char** argv)
{
    using namespace InputSettingsFuzz;
    using namespace SerializeFuzzSeeds;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    InputManager* input = Object::Produce<InputManager>();
    input->GetAxes().resize(4); // the first four default axes: keys, snap, an alternative key
    TypeTree tree;
    Bytes data;
    StoredObjectFuzz::DescribeAndWrite(*input, tree, data);
    // Frames: press "right", update by 0.1 s, query, release, update, end the frame.
    const Bytes frames = {0, 275 & 0xFF, 275 >> 8,   1,        3, 0xCD, 0xCC, 0xCC, 0x3D, 5,    0,
                          0, 0,          275 & 0xFF, 275 >> 8, 0, 3,    0xCD, 0xCC, 0xCC, 0x3D, 4};
    const auto seed = [&](const TypeTree& stored, const Bytes& bytes)
    { return StoredObjectFuzz::MakeSeed(stored, bytes, frames); };
    bool ok = WriteSeed(folder, "seed-four-axes", seed(tree, data));
    TypeTree old = tree;
    old.GetData().m_Nodes[0].m_Version = 1; // settings from before Submit and Cancel
    ok = WriteSeed(folder, "seed-version-1", seed(old, data)) && ok;
    ok = WriteSeed(folder, "seed-cut-in-half", seed(tree, Bytes(data.begin(), data.begin() + data.size() / 2))) && ok;

    // 20 axes whose stored elements the reader cannot find (the element node under another name):
    // the list grows by new, unread axes past the 18 defaults, whose name hash must still be the
    // empty name's.
    input->GetAxes().resize(20);
    TypeTree renamed;
    Bytes twenty;
    StoredObjectFuzz::DescribeAndWrite(*input, renamed, twenty);
    TypeTreeData& nodes = renamed.GetData();
    for (TypeTreeNode& node : nodes.m_Nodes)
    {
        if (std::strcmp(TypeTree_GetString(nodes, node.m_TypeStrOffset), "InputAxis") == 0)
            TypeTree_SetNodeName(nodes, node, "item");
    }
    ok = WriteSeed(folder, "seed-axes-unread", seed(renamed, twenty)) && ok;
    DestroySingleObject(input);
    return ok ? 0 : 1;
}
#endif
