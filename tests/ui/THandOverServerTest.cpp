// The running copy's end of the hand-over: paths sent by a second start arrive as one signal;
// garbage, oversize announcements and silent connections are dropped and the server goes on.
#include "UiTestSupport.h"

#include "platform/THandOver.h"
#include "support/TestSupport.h"
#include "ui/THandOverServer.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <future>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::THandOverResult;

class THandOverServerTest : public ::testing::Test
{
protected:
    THandOverServerTest()
    {
        chmod(m_dir.Path().c_str(), 0700);
        m_socket = m_dir / "s";
    }

    // Sends from another thread (the sender waits for the answer that the event loop here
    // gives) and spins the event loop until it is done.
    THandOverResult Send(const std::vector<std::string>& paths, const std::string& token = {})
    {
        auto result =
            std::async(std::launch::async, [&]
                       { return platform::SendHandOver(m_socket, paths, 20s, geteuid(), token); });
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return result.wait_for(0ms) == std::future_status::ready; }, 30000));
        return result.get();
    }

    // Connects with a raw socket, writes the bytes and reports whether the server closed the
    // connection without answering.
    bool ClosedWithoutAnswer(const QByteArray& bytes)
    {
        QLocalSocket raw;
        raw.connectToServer(QString::fromStdString(m_socket.string()));
        EXPECT_TRUE(raw.waitForConnected(5000));
        raw.write(bytes);
        raw.flush();
        const bool closed =
            QTest::qWaitFor([&] { return raw.state() == QLocalSocket::UnconnectedState; }, 15000);
        return closed && raw.readAll().isEmpty();
    }

    testsupport::TTempDir m_dir;
    fs::path m_socket;
};

TEST_F(THandOverServerTest, PathsAndTokenArriveInOrderAndTheSenderHearsTaken)
{
    ui::THandOverServer server;
    ASSERT_TRUE(server.Listen(m_socket));
    QSignalSpy arrived(&server, &ui::THandOverServer::PathsArrived);
    const std::vector<std::string> paths = {"/p/b.jpg", "/p/\xb2\xe2.png", "/p/folder"};
    EXPECT_EQ(Send(paths, "token-1"), THandOverResult::Taken);
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.count() == 1; }, 5000));
    EXPECT_EQ(arrived.at(0).at(0).value<std::vector<fs::path>>(),
              (std::vector<fs::path>(paths.begin(), paths.end())));
    EXPECT_EQ(arrived.at(0).at(1).toByteArray(), QByteArray("token-1"));
}

TEST_F(THandOverServerTest, BadMessagesAreDroppedAndTheServerGoesOn)
{
    ui::THandOverServer server;
    ASSERT_TRUE(server.Listen(m_socket));
    QSignalSpy arrived(&server, &ui::THandOverServer::PathsArrived);
    const QByteArray oversize = QByteArray("VLMHAND1") + QByteArray::fromHex("0000000100100001");
    for (const QByteArray& bad :
         {QByteArray("GET / HTTP/1.0\r\n\r\n"), oversize,
          QByteArray("VLMHAND1", 8) + QByteArray::fromHex("00000001000000035858") + '\0'})
        EXPECT_TRUE(ClosedWithoutAnswer(bad)) << bad.toHex().toStdString();
    // A connection that says nothing is closed after the server's patience runs out.
    EXPECT_TRUE(ClosedWithoutAnswer(QByteArray()));
    EXPECT_EQ(arrived.count(), 0);
    EXPECT_EQ(Send({"/still/works.png"}), THandOverResult::Taken);
    EXPECT_TRUE(QTest::qWaitFor([&] { return arrived.count() == 1; }, 5000));
}

TEST_F(THandOverServerTest, ClosingTheServerRemovesItsSocket)
{
    {
        ui::THandOverServer server;
        ASSERT_TRUE(server.Listen(m_socket));
        EXPECT_TRUE(fs::exists(m_socket));
    }
    EXPECT_FALSE(fs::exists(m_socket));
    EXPECT_EQ(platform::SendHandOver(m_socket, {"/a"}, 2s, geteuid()), THandOverResult::NoListener);
}

} // namespace
