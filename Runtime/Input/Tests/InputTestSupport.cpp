#include "Runtime/Input/Tests/InputTestSupport.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

#include <gtest/gtest.h>

namespace InputTestSupportCpp
{
double s_Now = 0.0;

double ReadFakeClock()
{
    return s_Now;
}

// The object model (the engine's classes, the managers among them) and the converting reader's
// conversions, once per test process.
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel));
        GetMessageHandler().ResolveCallbacks();
        InitializeSafeBinaryReadConversions();
    }
};

const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace InputTestSupportCpp

FakeEngineClock::FakeEngineClock()
{
    InputTestSupportCpp::s_Now = 1000.0;
    m_Previous = SetEngineClockSource(&InputTestSupportCpp::ReadFakeClock);
}

FakeEngineClock::~FakeEngineClock()
{
    SetEngineClockSource(m_Previous);
}

void FakeEngineClock::Advance(double seconds)
{
    InputTestSupportCpp::s_Now += seconds;
}

double FakeEngineClock::Now() const
{
    return InputTestSupportCpp::s_Now;
}

void WriteObject(Object& object, ByteBuffer& bytes)
{
    StreamedBinaryWrite write(0);
    MemoryCacheWriter sink(bytes);
    write.GetCachedWriter().InitWrite(sink);
    object.TransferWrite(write);
    write.GetCachedWriter().CompleteWriting();
}

size_t ReadObject(Object& object, const ByteBuffer& bytes)
{
    StreamedBinaryRead read(0, object.GetMemoryLabel());
    MemoryCacheReader source(bytes);
    read.GetCachedReader().InitRead(source, 0, bytes.size());
    object.TransferRead(read);
    return read.GetCachedReader().End();
}

void GenerateObjectTree(Object& object, TypeTree& tree)
{
    GenerateTypeTree generate(tree, 0, &object, static_cast<uint32_t>(object.GetTypeRecord()->instanceSize));
    object.TransferTypeTree(generate);
}

size_t SafeReadObject(Object& object, const TypeTree& stored, const ByteBuffer& bytes)
{
    SafeBinaryRead read;
    CachedReader& reader = read.InitSafeRead(stored.Root(), 0, bytes.size(), 0, object.GetMemoryLabel());
    MemoryCacheReader source(bytes);
    reader.InitRead(source, 0, bytes.size());
    object.TransferSafeRead(read);
    return reader.End();
}
