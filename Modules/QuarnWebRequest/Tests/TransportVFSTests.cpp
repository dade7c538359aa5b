/*
 * Exercises how file URLs are recognised and read, from the URL text up to what a download handler
 * receives. The fixture writes real files into a per-process temporary folder, sends a request for
 * them and copies the outcome into a plain struct before the request goes away. A recording
 * handler notes the announced length and the size of each block before passing both on to the
 * buffer handler, so tests can check the transport's calls as well as the final bytes. A test that
 * asks to keep that handler owns a reference and must release it.
 */
#include "Modules/QuarnWebRequest/Tests/WebRequestTestSupport.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace TransportVFSTestsCpp
{
// A folder of its own under the system's temporary folder, removed at the end.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        // The process id keeps test programs running side by side apart. Within one process the
        // path is the same each time, so two of these folders must not be alive together: the
        // first one destroyed would remove the other's files.
        m_Path = std::filesystem::temp_directory_path() / ("QuarnWebRequestTests-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_Path);
    }
    ~TemporaryFolder() { std::filesystem::remove_all(m_Path); }
    std::string Write(const char* name, const std::string& bytes) const
    {
        const std::filesystem::path file = m_Path / name;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed out.
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }
    std::string Path(const char* name) const { return (m_Path / name).string(); }

private:
    std::filesystem::path m_Path;
};

// Counts what the transport hands the download handler.
class RecordingHandler : public DownloadHandlerBuffer
{
public:
    size_t ReceiveData(const void* bytes, size_t length) override
    {
        // Counted before the callback runs, so a callback that aborts still leaves its own block
        // in the record.
        blocks.push_back(length);
        if (onBlock)
            onBlock();
        return DownloadHandlerBuffer::ReceiveData(bytes, length);
    }
    void ReceiveContentLengthHeader(uint64_t length) override
    {
        lengths.push_back(length);
        DownloadHandlerBuffer::ReceiveContentLengthHeader(length);
    }
    std::vector<size_t> blocks;
    std::vector<uint64_t> lengths;
    std::function<void()> onBlock;
};

struct Finished
{
    QuarnWebRequestError result;
    WebRequestState state;
    uint64_t responseCode;
    std::string body;
};

class TransportVFSFixture : public WebRequestFixture
{
protected:
    // Sends one request and waits for its end. When kept is given, the handler outlives the
    // request and the caller must release it.
    Finished Fetch(const std::string& url, uint32_t method = 0, RecordingHandler** kept = nullptr)
    {
        QuarnWebRequest* request = QuarnWebRequest::Create();
        request->SetUrl(core::string(url.c_str()));
        request->SetMethod(method);
        auto* handler = NewWebRequestObject<RecordingHandler>();
        if (kept != nullptr)
        {
            handler->AddReference();
            *kept = handler;
        }
        request->SetDownloadHandler(handler);
        // From here the request's reference keeps the handler alive, which is why the body is read
        // before the request is released.
        handler->Release();
        CountingCompletion completion;
        EXPECT_TRUE(SendAndWait(*request, completion));
        // The body is copied out of the handler's buffer here; the pointer from GetData is not
        // used after the release below.
        Finished finished{request->GetError(), request->GetState(), request->GetResponseCode(),
                          std::string(reinterpret_cast<const char*>(handler->GetData()), handler->GetDataLength())};
        request->Release();
        return finished;
    }
    TemporaryFolder folder;
};
} // namespace TransportVFSTestsCpp

using namespace TransportVFSTestsCpp;

TEST(TransportVFS, IsLocalFileUrlPicksThisMachineWhenTheHostIsEmptyOrLocal)
{
    struct Case
    {
        const char* url;
        bool local;
        const char* path;
    };
    const Case cases[] = {
        {"file:///p", true, "/p"},
        {"FILE:///p", true, "/p"},
        {"file://localhost/p", true, "/p"},
        {"file://LOCALHOST/p", true, "/p"},
        {"file://127.0.0.1/p", true, "/p"},
        {"file://otherhost/p", false, nullptr},
        {"file:////p", false, nullptr},
        {"file://localhost.evil/p", false, nullptr},
        {"file://localhost../etc/p", false, nullptr},
        {"file://127.0.0.10/p", false, nullptr},
        {"file://localhost", false, nullptr},
        {"http://h/p", false, nullptr},
        {"file:///a/%2e%2e/b", true, "/a/%2e%2e/b"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.url);
        EXPECT_EQ(IsLocalFileUrl(test.url), test.local);
        // Refused URLs carry no path in the table, so LocalFilePath is checked for the local ones
        // alone.
        if (test.path != nullptr)
        {
            EXPECT_STREQ(LocalFilePath(test.url).c_str(), test.path);
        }
    }
    EXPECT_FALSE(IsLocalFileUrl(core::string("file:///a\0/b", 12)));
    EXPECT_STREQ(LocalFilePath("relative/p").c_str(), "relative/p");
}

TEST_F(TransportVFSFixture, SendReadsTheFileWhenTheUrlNamesThisMachine)
{
    const std::string path = folder.Write("same.bin", "same bytes");
    // The path starts with a slash, so the first form has three slashes in a row, meaning an empty
    // host.
    for (const std::string& url : {"file://" + path, "file://LOCALHOST" + path, "file://127.0.0.1" + path})
    {
        SCOPED_TRACE(url);
        const Finished finished = Fetch(url);
        EXPECT_EQ(finished.result, QuarnWebRequestError::OK);
        EXPECT_EQ(finished.state, WebRequestState::Done);
        EXPECT_EQ(finished.responseCode, 200u);
        EXPECT_EQ(finished.body, "same bytes");
    }
    // Another machine's files go to the URL session, which carries http and https only.
    const Finished other = Fetch("file://otherhost" + path);
    EXPECT_EQ(other.result, QuarnWebRequestError::MalformattedUrl);
    // Three slashes plus the path's own make four, the form IsLocalFileUrl refuses.
    const Finished fourSlashes = Fetch("file:///" + path);
    EXPECT_EQ(fourSlashes.result, QuarnWebRequestError::MalformattedUrl);
}

TEST_F(TransportVFSFixture, SendAnswersTheFailureWhenTheMethodOrFileIsWrong)
{
    const std::string path = folder.Write("there.txt", "x");
    const Finished head = Fetch("file://" + path, static_cast<uint32_t>(WebRequestMethod::Head));
    EXPECT_EQ(head.result, QuarnWebRequestError::InvalidMethod);
    EXPECT_EQ(head.state, WebRequestState::DoneWithNetworkError);
    const Finished missing = Fetch("file://" + folder.Path("missing.txt"));
    EXPECT_EQ(missing.result, QuarnWebRequestError::GenericHttpError);
    EXPECT_EQ(missing.state, WebRequestState::DoneWithHttpError);
    EXPECT_EQ(missing.responseCode, 404u);
    // Percent escapes are not decoded: the escaped name is another file.
    const Finished escaped = Fetch("file://" + folder.Path("there%2etxt"));
    EXPECT_EQ(escaped.responseCode, 404u);
}

TEST_F(TransportVFSFixture, SendPassesBlocksOfAtMost32768BytesWhenTheFileIsRead)
{
    RecordingHandler* empty = nullptr;
    const Finished none = Fetch("file://" + folder.Write("empty", ""), 0, &empty);
    EXPECT_EQ(none.result, QuarnWebRequestError::OK);
    EXPECT_EQ(none.responseCode, 200u);
    // An empty file still announces its length once, as 0, but yields no block at all.
    EXPECT_EQ(empty->lengths, std::vector<uint64_t>{0});
    EXPECT_TRUE(empty->blocks.empty());
    empty->Release();

    std::string bytes(32768 * 2 + 16384, 'a');
    // The 26 letter cycle does not divide 32768 (the remainder is 8), so the three blocks start
    // with 'a', 'i' and 'q'. Blocks swapped or repeated would change the body.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>('a' + i % 26);
    RecordingHandler* large = nullptr;
    const Finished read = Fetch("file://" + folder.Write("large", bytes), 0, &large);
    EXPECT_EQ(read.result, QuarnWebRequestError::OK);
    EXPECT_EQ(read.body, bytes);
    EXPECT_EQ(large->lengths, std::vector<uint64_t>{bytes.size()});
    // 81920 bytes are two full blocks and a rest of 16384. The outer parentheses stop the macro
    // from splitting the list at its commas.
    EXPECT_EQ(large->blocks, (std::vector<size_t>{32768, 32768, 16384}));
    large->Release();
}

TEST_F(TransportVFSFixture, AbortDuringTheReadEndsWithAbortedWhenBlocksRemain)
{
    // Three blocks long, so two are still unread when the first one triggers the abort.
    const std::string path = folder.Write("abort", std::string(32768 * 3, 'z'));
    QuarnWebRequest* request = QuarnWebRequest::Create();
    request->SetUrl(core::string(("file://" + path).c_str()));
    auto* handler = NewWebRequestObject<RecordingHandler>();
    handler->onBlock = [request] { request->Abort(); };
    request->SetDownloadHandler(handler);
    CountingCompletion completion;
    ASSERT_TRUE(SendAndWait(*request, completion));
    EXPECT_EQ(request->GetError(), QuarnWebRequestError::Aborted);
    EXPECT_EQ(request->GetState(), WebRequestState::DoneWithNetworkError);
    // The test kept its creation reference, so the handler can still be read here. One entry shows
    // that no block followed the abort.
    EXPECT_EQ(handler->blocks.size(), 1u);
    handler->Release();
    request->Release();
}
