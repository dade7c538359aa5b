#include "Runtime/Misc/Tests/SettingsTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Misc/Tests/MiscTestClasses.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

#include <gtest/gtest.h>

#include <cstring>

namespace SettingsTestSupportCpp
{
// The object model (the engine's classes, the settings among them, with their class callbacks, and
// the test components of this binary) and the converting reader's conversions, once per test process.
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        StartupOptions options;
        options.registerExtraClasses = &RegisterMiscTestClasses;
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, options));
        GetMessageHandler().ResolveCallbacks();
        InitializeSafeBinaryReadConversions();
    }
};

const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace SettingsTestSupportCpp

void SetSettingsInSlot(int32_t slot, Object* object)
{
    SetManagerInContext(slot, object);
}

void WriteSettings(Object& object, SettingsBytes& bytes)
{
    StreamedBinaryWrite write(0);
    MemoryCacheWriter sink(bytes);
    write.GetCachedWriter().InitWrite(sink);
    object.TransferWrite(write);
    write.GetCachedWriter().CompleteWriting();
}

size_t ReadSettings(Object& object, const SettingsBytes& bytes)
{
    StreamedBinaryRead read(0, object.GetMemoryLabel());
    MemoryCacheReader source(bytes);
    read.GetCachedReader().InitRead(source, 0, bytes.size());
    object.TransferRead(read);
    return read.GetCachedReader().End();
}

void GenerateSettingsTree(Object& object, TypeTree& tree)
{
    GenerateTypeTree generate(tree, 0, &object, static_cast<uint32_t>(object.GetTypeRecord()->instanceSize));
    object.TransferTypeTree(generate);
}

size_t SafeReadSettings(Object& object, const TypeTree& stored, const SettingsBytes& bytes)
{
    SafeBinaryRead read;
    CachedReader& reader = read.InitSafeRead(stored.Root(), 0, bytes.size(), 0, object.GetMemoryLabel());
    MemoryCacheReader source(bytes);
    reader.InitRead(source, 0, bytes.size());
    object.TransferSafeRead(read);
    return reader.End();
}

TypeTreeIterator FindChildNamed(const TypeTreeIterator& parent, const char* name)
{
    for (TypeTreeIterator child = parent.Children(); !child.IsNull(); child = child.Next())
        if (strcmp(child.Name(), name) == 0)
            return child;
    return TypeTreeIterator();
}
