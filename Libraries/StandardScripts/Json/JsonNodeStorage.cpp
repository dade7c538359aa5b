// The document tree's binary form moved to and from streams, files and Base64 text: the JsonNode
// operations that open something close it again before any error leaves them.
#include "Libraries/StandardScripts/Json/JsonNode.h"

#include "StandIns/ScriptRuntime/BinaryReader.h"
#include "StandIns/ScriptRuntime/BinaryWriter.h"
#include "StandIns/ScriptRuntime/Convert.h"
#include "StandIns/ScriptRuntime/Directory.h"
#include "StandIns/ScriptRuntime/Encoding.h"
#include "StandIns/ScriptRuntime/File.h"
#include "StandIns/ScriptRuntime/FileStream.h"
#include "StandIns/ScriptRuntime/Path.h"
#include "StandIns/ScriptRuntime/Stream.h"

namespace Ostrevan
{
namespace JsonNodeStorageCpp
{
using ScriptRuntime::New;

// Runs body, then closes what it opened, also when body raises.
template <class Body> auto ClosingAfter(System::IDisposable* opened, Body body)
{
    try
    {
        if constexpr (std::is_void_v<decltype(body())>)
        {
            body();
            opened->Dispose();
        }
        else
        {
            auto result = body();
            opened->Dispose();
            return result;
        }
    }
    catch (...)
    {
        opened->Dispose();
        throw;
    }
}
} // namespace JsonNodeStorageCpp

using namespace JsonNodeStorageCpp;

void JsonNode::SaveToStream(Ref<System::IO::Stream> stream)
{
    // The writer's default encoding raises on unpaired surrogates rather than saving U+FFFD; it keeps no
    // buffer, so nothing is left to flush and the stream is left open for the caller.
    Ref<System::IO::BinaryWriter> writer = New<System::IO::BinaryWriter>(stream);
    SerializeBinary(writer);
}

void JsonNode::SaveToFile(Ref<System::String> path)
{
    System::IO::Directory::CreateDirectory(System::IO::Path::GetDirectoryName(path));
    Ref<System::IO::FileStream> file =
        New<System::IO::FileStream>(path, System::IO::FileMode::OpenOrCreate, System::IO::FileAccess::Write);
    ClosingAfter(file.Get(), [&] { SaveToStream(file); });
}

Ref<System::String> JsonNode::SaveToBase64()
{
    Ref<System::IO::MemoryStream> buffer = New<System::IO::MemoryStream>();
    return ClosingAfter(buffer.Get(), [&] {
        SaveToStream(buffer);
        buffer->set_Position(0);
        return System::Convert::ToBase64String(buffer->ToArray());
    });
}

Ref<JsonNode> JsonNode::LoadFromStream(Ref<System::IO::Stream> stream)
{
    Ref<System::IO::BinaryReader> reader = New<System::IO::BinaryReader>(stream, System::Text::Encoding::get_UTF8());
    return ClosingAfter(reader.Get(), [&] { return Deserialize(reader); });
}

Ref<JsonNode> JsonNode::LoadFromFile(Ref<System::String> path)
{
    Ref<System::IO::FileStream> file = System::IO::File::OpenRead(path);
    return ClosingAfter(file.Get(), [&] { return LoadFromStream(file); });
}

Ref<JsonNode> JsonNode::LoadFromBase64(Ref<System::String> text)
{
    Ref<System::IO::MemoryStream> stream = New<System::IO::MemoryStream>(System::Convert::FromBase64String(text));
    stream->set_Position(0);
    return LoadFromStream(stream);
}
} // namespace Ostrevan
