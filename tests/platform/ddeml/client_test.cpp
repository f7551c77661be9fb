// The client half: conversations opened with DdeConnect and DdeConnectList, against a
// test server in this process and servers in other processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <cctype>

#include <cstring>
#include <memory>
#include <set>

#include "dde_fixture.h"
#include "ddeml/transport.h"
#include "win16/user.h"

using namespace ddetest;

namespace {

// Holds a server and a client instance in one process, each with a log of the transactions its
// callback received. Tests act through one side and read the other side's log, waiting with
// WaitFor where the news arrives without a reply to wait for. The server is declared first, so it
// exists before the client and outlives it.
class Client : public ::testing::Test {
protected:
    Client() : server(UniqueService()) {}

    // Text travels with its terminating zero, so "42" is sent as 3 bytes. Empty data becomes a
    // null pointer with length 0, and a null item becomes handle 0. The caller frees the data
    // handle that a successful request returns; for the other types the result only says whether
    // the transaction was done.
    HDDEDATA Transact(HCONV conv, UINT type, const char* item, const std::string& data = {}, UINT format = CF_TEXT,
                      DWORD timeout = 5000, DWORD* result = nullptr) {
        return DdeClientTransaction(data.empty() ? nullptr : data.c_str(),
                                    data.empty() ? 0 : static_cast<DWORD>(data.size() + 1), conv,
                                    item ? client.String(item) : 0, format, type, timeout, result);
    }
    void PostAdvise(const char* topic, const char* item) {
        // String handles belong to the instance that made them, so these are made in the server's
        // instance, for which the advise is posted, and freed there.
        HSZ t = DdeCreateStringHandle(server.instance, topic, CP_WINANSI);
        HSZ i = DdeCreateStringHandle(server.instance, item, CP_WINANSI);
        DdePostAdvise(server.instance, t, i);
        DdeFreeStringHandle(server.instance, t);
        DdeFreeStringHandle(server.instance, i);
    }
    std::string Topic(HCONV conv) {
        // The first member must hold the structure's size before the call, which returns that size
        // again on success.
        CONVINFO info{sizeof(CONVINFO), 0, 0, 0, 0};
        EXPECT_EQ(DdeQueryConvInfo(conv, 0xFFFFFFFF, &info), sizeof(CONVINFO));
        return QueryString(client.instance, info.hszTopic);
    }

    TestServer server;
    TestClient client;
};

TEST_F(Client, ConnectsToTheServerThatAcceptsTheTopic) {
    // Service and topic must both match, but the case of letters does not count: "sheet1" reaches
    // Sheet1, while one added letter in the service name finds no server.
    struct Case {
        std::string service;
        std::string topic;
        bool connects;
    } cases[] = {
        {server.serviceText, "Sheet1", true},  {server.serviceText, "sheet1", true},
        {server.serviceText, "Sheet2", false}, {server.serviceText + "X", "Sheet1", false},
        {server.serviceText, "", true},  // any topic: the first pair the server names
    };
    for (const Case& c : cases) {
        HCONV conv = client.Connect(c.service, c.topic);
        EXPECT_EQ(conv != 0, c.connects) << c.service << "!" << c.topic;
        if (conv) {
            // Compared without regard to case, because the conversation may name the topic in the
            // server's spelling or in the caller's.
            EXPECT_EQ(strcasecmp(Topic(conv).c_str(), c.topic.empty() ? "System" : c.topic.c_str()), 0);
            EXPECT_TRUE(DdeDisconnect(conv));
        } else {
            EXPECT_EQ(DdeGetLastError(client.instance), static_cast<UINT>(DMLERR_NO_CONV_ESTABLISHED));
        }
    }
}

TEST_F(Client, TransactionsGiveTheServersAnswers) {
    HCONV conv = client.Connect(server.serviceText, "Sheet1");
    ASSERT_NE(conv, 0u);
    struct Case {
        UINT type;
        const char* item;
        std::string data;
        bool done;
        const char* text;  // what a request gives
    } cases[] = {
        {XTYP_REQUEST, "Total", "", true, "103.48"},        {XTYP_REQUEST, "time", "", true, "01:02:05"},
        {XTYP_REQUEST, "Nothing", "", false, nullptr},      {XTYP_EXECUTE, nullptr, "[ok]", true, nullptr},
        {XTYP_EXECUTE, nullptr, "[Close]", false, nullptr}, {XTYP_POKE, "Sink", "42", true, nullptr},
        {XTYP_POKE, "Total", "42", false, nullptr},         {XTYP_ADVSTART, "Nothing", "", false, nullptr},
        {XTYP_ADVSTOP, "Total", "", false, nullptr},  // no such link
    };
    for (const Case& c : cases) {
        // A starting value that is neither DDE_FACK nor 0 shows that the call sets the result on
        // failure too, and does not just leave it alone.
        DWORD result = 0xDEAD;
        HDDEDATA reply = Transact(conv, c.type, c.item, c.data, CF_TEXT, 5000, &result);
        EXPECT_EQ(reply != 0, c.done) << std::hex << c.type << " " << (c.item ? c.item : c.data);
        EXPECT_EQ(result, c.done ? static_cast<DWORD>(DDE_FACK) : 0u);
        // The last error is checked only after a failure, where it must say that the server was
        // reached and declined.
        if (!c.done) {
            EXPECT_EQ(DdeGetLastError(client.instance), static_cast<UINT>(DMLERR_NOTPROCESSED));
        }
        if (c.text) {
            // With no buffer the call only reports the size, which includes the terminating zero:
            // 7 for "103.48".
            EXPECT_EQ(DdeGetData(reply, nullptr, 0, 0), std::strlen(c.text) + 1);
            EXPECT_EQ(DataText(reply), c.text);
            EXPECT_TRUE(DdeFreeDataHandle(reply));
        }
    }
    // The explicit length 3 keeps the terminating zero in the expected string. The first poke
    // logged is the one to Sink, as the refused poke to Total came later.
    EXPECT_EQ(server.Of(XTYP_POKE).at(0).data, std::string("42", 3));
    EXPECT_EQ(server.Of(XTYP_EXECUTE).at(0).data, std::string("[ok]", 5));
}

TEST_F(Client, WhatNoServerWouldTakeIsNotSent) {
    HCONV conv = client.Connect(server.serviceText, "Sheet1");
    // Each case breaks one rule and is otherwise a plausible call. The long data is 65536
    // characters, so 65537 bytes go into the call once Transact has counted the terminating zero.
    struct Case {
        const char* what;
        UINT type;
        std::string item;
        std::string data;
        UINT format;
        DWORD timeout;
    } cases[] = {
        {"long item", XTYP_REQUEST, std::string(1025, 'i'), "", CF_TEXT, 5000},
        {"long data", XTYP_POKE, "Sink", std::string(64 * 1024, 'd'), CF_TEXT, 5000},  // with its zero byte
        {"no item", XTYP_REQUEST, "", "", CF_TEXT, 5000},
        {"format without a name", XTYP_REQUEST, "Total", "", 0x1234, 5000},
        {"asynchronous", XTYP_REQUEST, "Total", "", CF_TEXT, TIMEOUT_ASYNC},
        {"not a transaction", XTYP_CONNECT, "Total", "", CF_TEXT, 5000},
        {"warm request", XTYP_REQUEST | XTYPF_NODATA, "Total", "", CF_TEXT, 5000},
    };
    for (const Case& c : cases) {
        // Connecting has already filled the log. Emptied here, it must stay empty, which shows
        // that the refusal comes from the client's side without asking the server.
        server.log.clear();
        EXPECT_EQ(Transact(conv, c.type, c.item.empty() ? nullptr : c.item.c_str(), c.data, c.format, c.timeout), 0u)
            << c.what;
        EXPECT_EQ(DdeGetLastError(client.instance), static_cast<UINT>(DMLERR_INVALIDPARAMETER)) << c.what;
        EXPECT_TRUE(server.log.empty()) << c.what;
    }
    // A handle that Connect did not return is refused as well.
    EXPECT_EQ(DdeClientTransaction(nullptr, 0, conv + 1000, 0, CF_TEXT, XTYP_REQUEST, 5000, nullptr), 0u);
}

// The server's callback asks the same server again before it answers: the inner call
// is served while the outer one waits, on the server's connection and on the client's.
TEST_F(Client, ACallbackMayCallTheServerItIsAnswering) {
    // Two conversations are needed, because the outer one is still waiting for its answer when the
    // nested request is made.
    HCONV outer = client.Connect(server.serviceText, "Sheet1");
    HCONV inner = client.Connect(server.serviceText, "Sheet1");
    ASSERT_TRUE(outer && inner);
    std::string heard;
    // The request for "Outer" enters this function, which sends "Inner" on the other conversation
    // and so enters it a second time. That inner call returns "7" at once, the nested request
    // completes, and only then is "outer" returned. Were the inner call held back until the outer
    // one ended, each would wait for the other until the timeout.
    server.answers[XTYP_REQUEST] = [&](const Transaction& t) -> HDDEDATA {
        if (t.hsz2 != "Outer") return DdeCreateDataHandle(server.instance, "7", 2, 0, t.h2, CF_TEXT, 0);
        HDDEDATA nested = Transact(inner, XTYP_REQUEST, "Inner");
        // The text is copied out before the handle is freed on the next line.
        heard = DataText(nested);
        DdeFreeDataHandle(nested);
        return DdeCreateDataHandle(server.instance, "outer", 6, 0, t.h2, CF_TEXT, 0);
    };
    HDDEDATA reply = Transact(outer, XTYP_REQUEST, "Outer");
    EXPECT_EQ(DataText(reply), "outer");
    EXPECT_EQ(heard, "7");
    DdeFreeDataHandle(reply);
}

TEST_F(Client, AdviseDataReachesTheCallback) {
    HCONV conv = client.Connect(server.serviceText, "Sheet1");
    ASSERT_TRUE(Transact(conv, XTYP_ADVSTART, "Total"));
    // XTYPF_NODATA makes this a warm link: the client is told that Time changed but is not sent
    // its value. The link to Total above is hot and brings the data along.
    ASSERT_TRUE(Transact(conv, XTYP_ADVSTART | XTYPF_NODATA, "Time"));
    PostAdvise("Sheet1", "Total");
    PostAdvise("Sheet1", "Time");
    // Advises reach the client after PostAdvise has returned, so both are waited for before the
    // log is indexed.
    ASSERT_TRUE(WaitFor([&] { return client.Count(XTYP_ADVDATA) == 2; }));
    const Transaction& hot = client.log[0];
    EXPECT_EQ(hot.conv, conv);
    EXPECT_EQ(hot.format, static_cast<UINT>(CF_TEXT));
    EXPECT_EQ(hot.hsz1, "Sheet1");
    EXPECT_EQ(hot.hsz2, "Total");
    EXPECT_EQ(hot.data, std::string("103.48", 7));
    const Transaction& warm = client.log[1];
    EXPECT_EQ(warm.hsz2, "Time");
    EXPECT_EQ(warm.data, "");  // no data handle: the client requests when it wants the value

    // Time, still linked and advised after, is the marker that Total would have come by now.
    ASSERT_TRUE(Transact(conv, XTYP_ADVSTOP, "Total"));
    client.log.clear();
    PostAdvise("Sheet1", "Total");
    PostAdvise("Sheet1", "Time");
    ASSERT_TRUE(WaitFor([&] { return !client.log.empty(); }));
    ASSERT_EQ(client.log.size(), 1u);
    EXPECT_EQ(client.log[0].hsz2, "Time");
}

TEST_F(Client, SignalsFromAnyoneButThePartnerAreIgnored) {
    HCONV conv = client.Connect(server.serviceText, "Sheet1");
    ASSERT_TRUE(Transact(conv, XTYP_ADVSTART, "Total"));
    // This is the server's own number for the conversation, which the forged signals below carry.
    // With the number right, only the sender tells them from real ones.
    qulonglong serverConv = server.Of(XTYP_CONNECT_CONFIRM).at(0).conv;
    BusClient stranger;
    // If accepted, this would log an advise with the value 666 and the next signal would log a
    // disconnect. The single entry with 103.48 at the end rules out both.
    stranger.Broadcast("Advise", {QVariant::fromValue(serverConv), QString("Total"), QString("TEXT"), Bytes("666")});
    stranger.Broadcast("Disconnected", {QVariant::fromValue(serverConv)});
    // The stranger's call returns once the bus has passed its signals on; the partner's
    // advise, sent after, is the marker that they have arrived.
    EXPECT_NE(
        stranger.Connect(QString::fromStdString(win16::dde::ServiceBusName(server.serviceText, getpid())), "Sheet1"),
        0u);
    PostAdvise("Sheet1", "Total");
    ASSERT_TRUE(WaitFor([&] { return !client.log.empty(); }));
    ASSERT_EQ(client.log.size(), 1u);
    EXPECT_EQ(client.log[0].type, static_cast<UINT>(XTYP_ADVDATA));
    EXPECT_EQ(client.log[0].data, std::string("103.48", 7));
}

TEST_F(Client, DisconnectingEndsTheConversationOnBothSides) {
    HCONV conv = client.Connect(server.serviceText, "Sheet1");
    ASSERT_TRUE(DdeDisconnect(conv));
    ASSERT_TRUE(WaitFor([&] { return server.Count(XTYP_DISCONNECT) == 1; }));
    EXPECT_EQ(Transact(conv, XTYP_REQUEST, "Total"), 0u);
    // The handle is dead after the first disconnect, so a second one fails, as the request just
    // before it does.
    EXPECT_FALSE(DdeDisconnect(conv));
    EXPECT_TRUE(client.log.empty());  // the side that disconnects is not told

    HCONV second = client.Connect(server.serviceText, "Sheet1");
    // Now the server ends the conversation, using its own handle. The last confirmation in its log
    // belongs to the second connection; the first is already over.
    ASSERT_TRUE(DdeDisconnect(static_cast<HCONV>(server.Of(XTYP_CONNECT_CONFIRM).back().conv)));
    ASSERT_TRUE(WaitFor([&] { return client.Count(XTYP_DISCONNECT) == 1; }));
    EXPECT_EQ(client.log[0].conv, second);
    EXPECT_EQ(client.log[0].hsz1, "Sheet1");
    EXPECT_EQ(Transact(second, XTYP_REQUEST, "Total"), 0u);

    client.Connect(server.serviceText, "System");
    ASSERT_TRUE(DdeUninitialize(client.instance));
    // The count of 2 is the client's first disconnect and the one caused by DdeUninitialize, which
    // ends the conversation still open. The disconnect the server made itself is not in its log.
    ASSERT_TRUE(WaitFor([&] { return server.Count(XTYP_DISCONNECT) == 2; }));
}

TEST(ClientNames, ServicesWithOddCharactersAreReachable) {
    const std::string pid = std::to_string(getpid());
    // The element is the service name in upper case, with characters other than letters and digits
    // written as an underscore and two hex digits, byte by byte: a space becomes _20, and the two
    // UTF-8 bytes of the umlaut become _C3_84. A digit stays as it is except at the start, where
    // D-Bus allows none, so "1st" becomes _31ST.
    struct Case {
        std::string service;
        std::string element;  // of the bus name
    } cases[] = {
        {"My Service" + pid, "MY_20SERVICE" + pid},
        {"kbx.v2-" + pid, "KBX_2EV2_2D" + pid},
        {"1st" + pid, "_31ST" + pid},
        {"\xC3\x84rger" + pid, "_C3_84RGER" + pid},
    };
    for (const Case& c : cases) {
        TestServer server(c.service);
        // The process id at the end gives each program its own bus name, so that several can offer
        // one service.
        QString busName = QString::fromStdString("org.kobaltix.DDE." + c.element + ".instance" + pid);
        EXPECT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered(busName).value()) << c.element;
        TestClient client;
        std::string asked = c.service;
        // Asking in lower case shows that the lookup ignores case. The cast is needed because
        // tolower is undefined for negative values, which the bytes of the umlaut may be where
        // char is signed.
        for (char& ch : asked) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        HCONV conv = client.Connect(asked, "Sheet1");
        ASSERT_NE(conv, 0u) << c.service;
        CONVINFO info{sizeof(CONVINFO), 0, 0, 0, 0};
        DdeQueryConvInfo(conv, 0xFFFFFFFF, &info);
        EXPECT_EQ(strcasecmp(QueryString(client.instance, info.hszSvcPartner).c_str(), asked.c_str()), 0);
    }
}

// Adds a second server for the same service and for Sheet1, run in another process, whose Total is
// "from afar" where the one here gives 103.48. The base class is built first, so the service name
// is ready to be passed to the peer.
class OtherServer : public Client {
protected:
    OtherServer() : peer(PeerProgram(), {"serve", QString::fromStdString(server.serviceText), "Sheet1", "from afar"}) {}
    // A connection attempted before the peer has registered would miss it, so no test starts until
    // it reports ready.
    void SetUp() override { ASSERT_TRUE(peer.WaitForOutput("ready")) << peer.Errors(); }
    // Connects to every server of Sheet1 and returns the conversation with the peer's.
    HCONV ConnectToPeer(HCONVLIST& list) {
        list = DdeConnectList(client.instance, client.String(server.serviceText), client.String("Sheet1"), 0, nullptr);
        HCONV afar = 0;
        // Passing 0 gives the first conversation and passing a conversation gives the next, until
        // 0 ends the list.
        for (HCONV conv = DdeQueryNextServer(list, 0); conv; conv = DdeQueryNextServer(list, conv)) {
            HDDEDATA data = Transact(conv, XTYP_REQUEST, "Total");
            // Both servers have the same service and topic, so only the answer tells them apart.
            // If the peer is not found the result stays 0, which the callers check.
            if (DataText(data) == "from afar") afar = conv;
            DdeFreeDataHandle(data);
        }
        return afar;
    }
    Process peer;
};

TEST_F(OtherServer, ServersOfOneServiceStandSideBySide) {
    // With no topic given, every pair the servers name is joined: Sheet1 and System here, and
    // Sheet1 at the peer.
    HCONVLIST list = DdeConnectList(client.instance, client.String(server.serviceText), 0, 0, nullptr);
    ASSERT_NE(list, 0u);
    // The order of the servers is not fixed, so the answers are compared as a sorted collection
    // that would still show a duplicate.
    std::multiset<std::string> answers;
    std::set<HCONV> seen;
    for (HCONV conv = DdeQueryNextServer(list, 0); conv; conv = DdeQueryNextServer(list, conv)) {
        EXPECT_TRUE(seen.insert(conv).second);
        CONVINFO info{sizeof(CONVINFO), 0, 0, 0, 0};
        ASSERT_EQ(DdeQueryConvInfo(conv, 0xFFFFFFFF, &info), sizeof(CONVINFO));
        EXPECT_EQ(QueryString(client.instance, info.hszSvcPartner), server.serviceText);
        HDDEDATA data = Transact(conv, XTYP_REQUEST, "Total");
        answers.insert(Topic(conv) + "=" + (data ? DataText(data) : "none"));
        DdeFreeDataHandle(data);
    }
    EXPECT_EQ(answers, (std::multiset<std::string>{"Sheet1=103.48", "Sheet1=from afar", "System=103.48"}));

    // Asked again with the old list, the servers already held are not joined twice.
    EXPECT_EQ(DdeConnectList(client.instance, client.String(server.serviceText), 0, list, nullptr), list);
    size_t count = 0;
    for (HCONV conv = DdeQueryNextServer(list, 0); conv; conv = DdeQueryNextServer(list, conv)) ++count;
    EXPECT_EQ(count, 3u);

    EXPECT_TRUE(DdeDisconnectList(list));
    // Of the three conversations, two are with the server in this process. The peer's disconnect
    // goes to its own process and does not show in this log.
    ASSERT_TRUE(WaitFor([&] { return server.Count(XTYP_DISCONNECT) == 2; }));
    EXPECT_EQ(DdeQueryNextServer(list, 0), 0u);
}

TEST_F(OtherServer, AServerThatGoesDisconnectsItsClients) {
    HCONVLIST list = 0;
    const HCONV afar = ConnectToPeer(list);
    ASSERT_NE(afar, 0u);
    ASSERT_TRUE(Transact(afar, XTYP_ADVSTART, "Total"));
    peer.Write("advise Total");
    ASSERT_TRUE(WaitFor([&] { return client.Count(XTYP_ADVDATA) == 1; }));
    EXPECT_EQ(client.log[0].data, std::string("from afar", 10));
    // A killed peer cannot announce that it is going, so the client has to learn of it from the
    // bus. The next test covers a peer that leaves in good order.
    peer.Kill();
    ASSERT_TRUE(WaitFor([&] { return client.Count(XTYP_DISCONNECT) == 1; }));
    EXPECT_EQ(client.log.back().conv, afar);
    EXPECT_EQ(Transact(afar, XTYP_REQUEST, "Total"), 0u);
    // The list itself stays valid and can still be walked after one of its conversations has
    // ended.
    for (HCONV conv = DdeQueryNextServer(list, 0); conv; conv = DdeQueryNextServer(list, conv))
        EXPECT_NE(conv, afar) << "the ended conversation is still listed";
}

TEST_F(OtherServer, AServerEndingItsInstanceDisconnectsItsClients) {
    HCONVLIST list =
        DdeConnectList(client.instance, client.String(server.serviceText), client.String("Sheet1"), 0, nullptr);
    ASSERT_NE(list, 0u);
    peer.Write("quit");
    ASSERT_TRUE(peer.WaitForOutput("done"));
    ASSERT_TRUE(WaitFor([&] { return client.Count(XTYP_DISCONNECT) == 1; }));
    // Told once, though signal and leaving both say so. Once the bus no longer lists the
    // peer, its leaving is on the way to us; a call of ours that returns after it is the
    // marker that it has arrived.
    const QString peerName = QString::fromStdString(win16::dde::ServiceBusName(server.serviceText, peer.Pid()));
    ASSERT_TRUE(WaitFor([&] { return !QDBusConnection::sessionBus().interface()->isServiceRegistered(peerName); }));
    EXPECT_NE(client.Connect(server.serviceText, "Sheet1"), 0u);
    // Delivers whatever is still queued, so that a second disconnect would be counted by the check
    // below.
    QCoreApplication::processEvents();
    EXPECT_EQ(client.Count(XTYP_DISCONNECT), 1u);
}

TEST_F(OtherServer, AServerThatDoesNotAnswerTimesOut) {
    HCONVLIST list = 0;
    const HCONV afar = ConnectToPeer(list);
    ASSERT_NE(afar, 0u);
    // A stopped process keeps its place on the bus but answers nothing, so the client sees a
    // timeout and not a disconnect.
    peer.Signal(SIGSTOP);
    struct Case {
        UINT type;
        const char* item;
        std::string data;
        UINT error;
    } cases[] = {
        {XTYP_REQUEST, "Total", "", DMLERR_DATAACKTIMEOUT},
        {XTYP_ADVSTART, "Total", "", DMLERR_ADVACKTIMEOUT},
        {XTYP_EXECUTE, nullptr, "[ok]", DMLERR_EXECACKTIMEOUT},
        {XTYP_POKE, "Sink", "1", DMLERR_POKEACKTIMEOUT},
    };
    for (const Case& c : cases) {
        // The short timeout of 200 milliseconds keeps the four waits brief.
        EXPECT_EQ(Transact(afar, c.type, c.item, c.data, CF_TEXT, 200), 0u);
        EXPECT_EQ(DdeGetLastError(client.instance), c.error);
    }
    peer.Signal(SIGCONT);
    // This request has the default 5 seconds, which gives the peer time to resume and get through
    // calls that piled up while it was stopped.
    HDDEDATA data = Transact(afar, XTYP_REQUEST, "Total");  // the conversation survives a timeout
    EXPECT_EQ(DataText(data), "from afar");
    DdeFreeDataHandle(data);
}

}  // namespace
