// The save file written and read (serialise, LZF, Adler-32) by SaveDataSerializer, against the classes
// protoc generates from the same messages with the same LZF coder and checksum, in the same binary: save
// data of 100 level records with 3 saved bridges of 200 segments each. Goal: within 2x each way.
// - BM_WriteSaveOurs / BM_WriteSavePeer: the root to the file's bytes.
// - BM_ReadSaveOurs / BM_ReadSavePeer: the file's bytes to a new root (all checks included).
#include "Game/Saves/SaveDataSerializer.h"
#include "Libraries/LevelModel/Tests/Peer/level_model_peer.pb.h"
#include "Libraries/StandardScripts/Codecs/Checksum.h"
#include "Libraries/StandardScripts/Codecs/LzfCodec.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "bench/CheckResult.h"
#include "bench/GameBenchEngine.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace SaveDataBench
{
using namespace KolvaneProtocolBuffersModel;
using Brenvik::ModelFileResult;
using Brenvik::SaveDataSerializer;
using ScriptRuntime::Out;
using ScriptRuntime::Ref;

// Builds one set of save data in two forms, script objects for SaveDataSerializer and protoc
// messages for the peer, and times writing and reading each. Shared makes both forms from the same
// names and random words on first use, and the four benchmarks read that one instance without
// changing it. WritePeer and ReadPeer stand in for the serializer on the peer's side: a counted
// header, then a compressed body with its checksum. After its loop each benchmark checks the
// outcome, so a side that fails or loses levels cannot pass for a fast one.
constexpr int32_t kLevels = 100;
constexpr int32_t kBridgesPerLevel = 3;
constexpr int32_t kSegmentsPerBridge = 200;

// The two trees must describe the same data, or the pairs would time different work. The file
// holds the bytes of ours: it is the input of BM_ReadSaveOurs and the length BM_WriteSaveOurs must
// reach.
struct SaveData
{
    Ref<ModelRootMessage> ours;
    levelmodelpeer::ModelRootMessage peer;
    Ref<System::Array<uint8_t>> file;
};

// The static's initialiser runs on the first call only, and the data is never freed. The engine is
// started before the first script object is made.
SaveData& Shared()
{
    static SaveData* s_Data = [] {
        GameBenchEngine::Start();
        SaveData* data = new SaveData();
        data->ours = ScriptRuntime::New<ModelRootMessage>();
        // The fixed seed gives the same data in every run, so times from different runs compare.
        std::mt19937_64 random(55);
        int32_t key = 0;
        for (int32_t l = 0; l < kLevels; ++l)
        {
            const std::string name = "level-" + std::to_string(l);
            Ref<LevelProgressMessage> level = ScriptRuntime::New<LevelProgressMessage>(System::String::FromUtf8(name));
            level->State = LevelProgressState::State2;
            levelmodelpeer::LevelProgressMessage* peerLevel = data->peer.add_levels();
            peerLevel->set_name(name);
            peerLevel->set_state(levelmodelpeer::STATE_2);
            for (int32_t b = 0; b < kBridgesPerLevel; ++b)
            {
                const std::string bridgeName = "bridge-" + std::to_string(b);
                Ref<SavedBridgeMessage> bridge = ScriptRuntime::New<SavedBridgeMessage>(System::String::FromUtf8(bridgeName));
                bridge->Bridge = ScriptRuntime::New<BridgeModelMessage>();
                // The constant has its top bit set, so the signed value is negative. The peer
                // copies the stored value further down instead of drawing again, which would give
                // it another number.
                bridge->SavedAt = static_cast<int64_t>(0x88D0000000000000ull + random() % 1000000);
                levelmodelpeer::NetObjectWrapper* wrapper = peerLevel->add_saved_bridges();
                // Keys run on across the levels and are never reused: the first level's bridges
                // get 1 to 3, the second's 4 to 6, up to 300.
                wrapper->set_new_key(++key);
                levelmodelpeer::SavedBridgeMessage* peerBridge = wrapper->mutable_object();
                peerBridge->set_name(bridgeName);
                peerBridge->set_saved_at(bridge->SavedAt);
                levelmodelpeer::BridgeModelMessage* peerModel = peerBridge->mutable_bridge();
                for (int32_t s = 0; s < kSegmentsPerBridge; ++s)
                {
                    // Words as a bridge packs them: nearby grid points, so the body compresses as a real one.
                    const uint64_t word = (random() & 0x0FFFFFF0FFFFFFFull) | (uint64_t{8192} << 14);
                    // The word is drawn once and given to both sides. Bit 27 is set in all of them
                    // (8192 << 14), while bits 28 to 31 and those above 55 stay zero.
                    Ref<PackedSegment> segment = ScriptRuntime::New<PackedSegment>();
                    segment->Word = word;
                    bridge->Bridge->Segments->Add(segment);
                    peerModel->add_segments()->set_word(word);
                }
                level->SavedBridges->Add(bridge);
            }
            data->ours->Levels->Add(level);
        }
        // The peer writes the settings' empty texts as ours does.
        levelmodelpeer::SettingsMessage* settings = data->peer.mutable_settings();
        settings->set_text1(std::string());
        settings->set_text2(std::string());
        settings->set_text3(std::string());
        settings->set_text4(std::string());
        // Calling the mutable accessor is enough to mark a message as present, so it is written
        // even though it is empty.
        data->peer.mutable_statistics();
        data->peer.mutable_names();
        data->peer.mutable_properties();
        // Comes last, once the tree is full, because the file is not updated afterwards.
        SaveDataSerializer::Serialize(data->ours, Out(data->file));
        return data;
    }();
    return *s_Data;
}

// Puts the message's size in front as four bytes, lowest first, not counting the four themselves:
// 300 bytes gives 2C 01 00 00. ReadPeer copies them straight into an integer, which relies on a
// little-endian machine.
std::string WithCount(const std::string& message)
{
    std::string counted(4, '\0');
    for (int i = 0; i < 4; ++i)
        counted[i] = static_cast<char>(message.size() >> (8 * i));
    return counted + message;
}

// The peer's save file: the same layout, the same LZF coder and checksum.
std::string WritePeer(const levelmodelpeer::ModelRootMessage& root)
{
    // The root is counted before compression, so its count lies inside the compressed body and can
    // be read only after decompressing.
    const std::string body = WithCount(root.SerializeAsString());
    std::vector<uint8_t> compressed(body.size() * 2 + 16);
    const size_t length = Ostrevan::LzfCodec::CompressBytes(reinterpret_cast<const uint8_t*>(body.data()), body.size(),
                                                            compressed.data(), compressed.size());
    // The version is not set here although ReadPeer insists on SAVE_VERSION_4, so the field's
    // default has to be that value.
    levelmodelpeer::SaveFileHeaderMessage header;
    header.set_body_length(static_cast<int32_t>(length));
    // The checksum covers the compressed bytes, which lets a reader check them before
    // decompressing. It is stored signed, so ReadPeer casts it back to unsigned to compare.
    header.set_body_checksum(static_cast<int32_t>(Ostrevan::Checksum::Adler32Of(compressed.data(), length, 1)));
    return WithCount(header.SerializeAsString()) + std::string(reinterpret_cast<const char*>(compressed.data()), length);
}

bool ReadPeer(const std::string& file, levelmodelpeer::ModelRootMessage& root)
{
    uint32_t headerLength = 0;
    std::memcpy(&headerLength, file.data(), 4);
    levelmodelpeer::SaveFileHeaderMessage header;
    if (!header.ParseFromArray(file.data() + 4, static_cast<int>(headerLength)) || header.version() != levelmodelpeer::SAVE_VERSION_4)
        return false;
    const uint8_t* body = reinterpret_cast<const uint8_t*>(file.data()) + 4 + headerLength;
    const size_t bodyLength = static_cast<size_t>(header.body_length());
    // The size is tested before the checksum reads that many bytes. An empty body must be turned
    // away here too: the buffer below would start at size 0, and doubling would never make it
    // grow.
    if (bodyLength == 0 || 4 + headerLength + bodyLength > file.size() ||
        Ostrevan::Checksum::Adler32Of(body, bodyLength, 1) != static_cast<uint32_t>(header.body_checksum()))
        return false;
    // The same doubling buffer as the library's decompressor.
    std::vector<uint8_t> inner(bodyLength * 2);
    for (;;)
    {
        // Every try starts again from the body's first byte. A 1000-byte body that expands to 7000
        // is tried at 2000, 4000 and 8000, then the buffer is cut to 7000.
        const Ostrevan::LzfDecodeResult result = Ostrevan::LzfCodec::DecompressBytes(body, bodyLength, inner.data(), inner.size());
        if (result.status == Ostrevan::LzfDecodeStatus::kDone)
        {
            inner.resize(result.written);
            break;
        }
        // Only a buffer that is too small is worth another try; any other status means the body
        // cannot be decoded, and retrying would not end.
        if (result.status != Ostrevan::LzfDecodeStatus::kOutputTooSmall)
            return false;
        inner.resize(inner.size() * 2);
    }
    uint32_t rootLength = 0;
    std::memcpy(&rootLength, inner.data(), 4);
    return root.ParseFromArray(inner.data() + 4, static_cast<int>(rootLength));
}

void BM_WriteSaveOurs(benchmark::State& state)
{
    SaveData& data = Shared();
    int32_t written = 0;
    for (auto _ : state)
    {
        Ref<System::Array<uint8_t>> bytes;
        SaveDataSerializer::Serialize(data.ours, Out(bytes));
        written = bytes ? bytes->Length() : 0;
        benchmark::DoNotOptimize(std::as_const(written));
        // The reference has to go before the safe point, or the array would still be in use there.
        // Both lie inside the timing, as the peer's freeing of its string does.
        bytes = Ref<System::Array<uint8_t>>();
        ScriptingReachSafePoint();
    }
    // Compares the length only, and only that of the last iteration.
    CheckResult(written == data.file->Length(), "the save file written is not the whole save data");
}
BENCHMARK(BM_WriteSaveOurs)->Unit(benchmark::kMicrosecond);

void BM_WriteSavePeer(benchmark::State& state)
{
    SaveData& data = Shared();
    std::string last;
    for (auto _ : state)
    {
        std::string bytes = WritePeer(data.peer);
        benchmark::DoNotOptimize(bytes.data());
        // Sizes differ in the first round only, so one file is kept for the check below and later
        // rounds pay just for the comparison.
        if (bytes.size() != last.size())
            last = std::move(bytes); // its size settles after the first round
    }
    levelmodelpeer::ModelRootMessage root;
    CheckResult(ReadPeer(last, root) && root.levels_size() == kLevels, "the peer's file does not read back whole");
}
BENCHMARK(BM_WriteSavePeer)->Unit(benchmark::kMicrosecond);

void BM_ReadSaveOurs(benchmark::State& state)
{
    SaveData& data = Shared();
    bool read = true;
    int32_t levels = 0;
    for (auto _ : state)
    {
        Ref<ModelRootMessage> root;
        // The call stands before the && so that it still runs after an earlier failure; the other
        // way round, later iterations would time nothing.
        read = SaveDataSerializer::Deserialize(data.file, Out(root)) == ModelFileResult::Ok && read;
        benchmark::DoNotOptimize(root.GetObject());
        // A failed read may leave no root, which counts as zero levels and fails the check below.
        levels = root ? root->Levels->Count() : 0;
        root = Ref<ModelRootMessage>();
        ScriptingReachSafePoint();
    }
    CheckResult(read, "the save file did not read");
    CheckResult(levels == kLevels, "the save data read does not hold every level");
}
BENCHMARK(BM_ReadSaveOurs)->Unit(benchmark::kMicrosecond);

void BM_ReadSavePeer(benchmark::State& state)
{
    SaveData& data = Shared();
    // Written once before the loop, so only reading is timed.
    const std::string file = WritePeer(data.peer);
    bool read = true;
    int levels = 0;
    for (auto _ : state)
    {
        // Made anew in each iteration, so building and freeing the tree are both timed, as on our
        // side.
        levelmodelpeer::ModelRootMessage root;
        read = ReadPeer(file, root) && read;
        levels = root.levels_size();
        benchmark::DoNotOptimize(std::as_const(levels));
    }
    CheckResult(read, "the peer's save file did not read");
    CheckResult(levels == kLevels, "the peer's save data read does not hold every level");
}
BENCHMARK(BM_ReadSavePeer)->Unit(benchmark::kMicrosecond);
} // namespace SaveDataBench

int main(int argc, char** argv)
{
    PinToOneCore();
    // The names are plain strings and must match the registered functions; renaming a benchmark
    // means changing its pair here. 2.0 is the most our side may take relative to the peer.
    return RunBenchmarksOrGoals(
        argc, argv, {{"BM_WriteSaveOurs", "BM_WriteSavePeer", 2.0}, {"BM_ReadSaveOurs", "BM_ReadSavePeer", 2.0}});
}
