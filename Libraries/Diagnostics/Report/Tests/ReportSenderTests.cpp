// The report upload against a report server on 127.0.0.1 that the test runs: the exchange's lines and
// every file's Base64 decoded back to the header and the file's bytes (with and without the header, empty
// files, a missing attachment skipped), and how a send ends: the reply line as status, a server closing
// without a reply, one that never answers (the 5000 ms receive time-out), a refused connection, an
// unparsable port.
#include "Libraries/Diagnostics/Report/ReportConnection.h"
#include "Libraries/Diagnostics/Report/ReportSender.h"
#include "Libraries/Diagnostics/Report/Tests/ReportServer.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "StandIns/ScriptRuntime/Convert.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ReportSenderTests
{
using OstrevanDiagnostics::LogFiles;
using OstrevanDiagnostics::ReportAttachment;
using OstrevanDiagnostics::ReportSender;
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using ReportServerSupport::ClosedPort;
using ReportServerSupport::Reply;
using ReportServerSupport::ReportServer;

namespace
{
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start))
    {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string Decoded(const std::string& base64)
{
    Ref<System::Array<uint8_t>> bytes = System::Convert::FromBase64String(System::String::FromUtf8(base64));
    return std::string(reinterpret_cast<const char*>(bytes->Data()), static_cast<size_t>(bytes->Length()));
}

Ref<System::String> Text(const std::string& text)
{
    return System::String::FromUtf8(text);
}
} // namespace

class ReportSenderTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixtures::ScriptAPIFixture::SetUp();
        LogFiles::ResetForTests();
        m_Folder = TestFolders::MakeFolderIn(TestFolders::TemporaryFolder(), "report-sender");
        ASSERT_FALSE(m_Folder.empty());
        std::filesystem::create_directories(m_Folder + "/RunLogs");
        LogFiles::Init(Text(m_Folder));
        m_Sender = New<ReportSender>();
        m_Sender->attachments = New<System::Collections::Generic::List<ReportAttachment>>();
    }
    void TearDown() override
    {
        m_Sender = nullptr;
        LogFiles::ResetForTests();
        std::filesystem::remove_all(m_Folder);
        ScriptAPIFixtures::ScriptAPIFixture::TearDown();
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = m_Folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    void Attach(const std::string& path, bool withHeader, const char* label)
    {
        Ref<ReportAttachment> attachment = New<ReportAttachment>(Text(path));
        EXPECT_FALSE(attachment->withHeader);
        EXPECT_EQ(attachment->label->ToUtf8(), "");
        attachment->withHeader = withHeader;
        attachment->label = Text(label);
        m_Sender->attachments->Add(attachment);
    }
    void Send(uint16_t port) { SendTo(std::to_string(port)); }
    void SendTo(const std::string& port) { m_Sender->Send(Text("127.0.0.1"), Text(port), Text("tester"), Text("build 7")); }

    std::string m_Folder;
    Ref<ReportSender> m_Sender;
};

TEST_F(ReportSenderTest, EveryFileGoesAsFiveLinesWithItsBytesInBase64AndTheReplyBecomesTheStatus)
{
    Write("RunLogs/previous-run.log", "old run\n");
    Write("RunLogs/current-run.log", "\xEF\xBB\xBFthis run \xC3\xA9\n");
    Attach(Write("shot.png", std::string("\x89PNG\0\x01", 6)), true, "screen");
    Attach(m_Folder + "/missing.bin", true, "gone");
    Attach(Write("empty-plain.txt", ""), false, "plain");
    Attach(Write("empty-headed.txt", ""), true, "headed");
    ReportServer server(Reply::Line, "\xEF\xBB\xBFStored as 12\r\nignored\n");
    ASSERT_NE(server.Port(), 0);
    Send(server.Port());
    EXPECT_EQ(m_Sender->get_Status()->ToUtf8(), "Stored as 12");

    const std::string received = server.Received();
    ASSERT_EQ(received.compare(0, 3, "\xEF\xBB\xBF"), 0) << "the writer's byte-order mark first";
    const std::vector<std::string> lines = Lines(received.substr(3));
    ASSERT_EQ(lines.size(), 2u + 5u * 5u);
    EXPECT_EQ(lines.front(), "QUARN-REPORT 1");
    EXPECT_EQ(lines.back(), "END-OF-REPORT");
    Ref<System::String> header;
    m_Sender->BuildHeader(ScriptRuntime::Out(header));
    const std::string headerText = header->ToUtf8();
    EXPECT_EQ(headerText.rfind("User: tester\nTag: build 7\nCounter: 0\nModel: ", 0), 0u) << headerText;
    EXPECT_NE(headerText.find("\n\nMachine: "), std::string::npos) << headerText;

    struct Record
    {
        const char* label;
        const char* name;
        std::string bytes; // as decoded
    };
    const Record records[] = {
        {"", "previous-run.log", headerText + "old run\n"},
        {"", "current-run.log", headerText + "\xEF\xBB\xBFthis run \xC3\xA9\n"},
        {"screen", "shot.png", headerText + std::string("\x89PNG\0\x01", 6)},
        {"plain", "empty-plain.txt", ""},
        {"headed", "empty-headed.txt", headerText},
    };
    for (size_t i = 0; i < std::size(records); ++i)
    {
        SCOPED_TRACE(records[i].name);
        const size_t at = 1 + 5 * i;
        EXPECT_EQ(lines[at], "tester");
        EXPECT_EQ(lines[at + 1], "build 7");
        EXPECT_EQ(lines[at + 2], records[i].label);
        EXPECT_EQ(lines[at + 3], records[i].name);
        EXPECT_EQ(Decoded(lines[at + 4]), records[i].bytes);
    }
    EXPECT_EQ(lines[1 + 5 * 3 + 4], "") << "an empty file without the header gives an empty fifth line";
}

TEST_F(ReportSenderTest, HowASendEnds)
{
    Write("RunLogs/previous-run.log", "");
    Write("RunLogs/current-run.log", "");
    {
        ReportServer server(Reply::CloseSilently, "");
        Send(server.Port());
        EXPECT_EQ(m_Sender->get_Status()->ToUtf8(), "") << "closed without a reply";
        EXPECT_FALSE(server.Received().empty());
    }
    Send(ClosedPort());
    EXPECT_EQ(m_Sender->get_Status()->ToUtf8(), "Send failed") << "refused";
    for (const char* port : {"x1", "", "70000000000", "12 3"})
    {
        SendTo(port);
        EXPECT_EQ(m_Sender->get_Status()->ToUtf8(), "Send failed") << "port \"" << port << "\"";
    }
    EXPECT_EQ(ReportSender::ParsePort(Text(" +4711 \t")), 4711);
    {
        ReportServer server(Reply::Never, "");
        Send(server.Port());
        EXPECT_EQ(m_Sender->get_Status()->ToUtf8(), "Send failed") << "no reply within the receive time-out";
    }
}
} // namespace ReportSenderTests
