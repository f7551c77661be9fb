// The server half, seen from the bus: a test callback behind a registered service, and
// clients that speak the protocol by hand.
#include <gtest/gtest.h>
#include <strings.h>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <memory>

#include "dde_fixture.h"
#include "ddeml/formats.h"
#include "ddeml/instance.h"
#include "ddeml/transport.h"
#include "win16/user.h"

using namespace ddetest;

namespace {

// Compared whole with ErrorOf, which is empty for a reply that is not an error. An empty error in
// the case tables below therefore means that the call must succeed.
const QString kRefused = "org.kobaltix.DDE.Error.Refused";
const QString kNoData = "org.kobaltix.DDE.Error.NoData";
const QString kNotProcessed = "org.kobaltix.DDE.Error.NotProcessed";
// One answer covers a number that was never given out, a conversation that has ended and one that
// another connection opened, so a caller can't tell these apart.
const QString kNoConversation = "org.kobaltix.DDE.Error.NoConversation";
// Comes from the server before the callback runs. The limit tests rely on this when they expect an
// empty log.
const QString kLimit = "org.kobaltix.DDE.Error.LimitExceeded";

// Holds the number as qulonglong, which Qt sends as a uint64. A plain int would travel as another
// D-Bus type and the call would not match the method's signature.
QVariant Conv(qulonglong conv) { return QVariant::fromValue(conv); }

// Gives each test a fresh in-process server under its own service name, and the bus name that
// clients call it by. Tests send raw calls through BusClient, then compare two things: the reply,
// and what the server's callback wrote to its log. Many clear the log before a step so that the
// counts after it belong to that step alone.
class Server : public ::testing::Test {
protected:
    Server()
        : server(UniqueService()),
          name(QString::fromStdString(win16::dde::ServiceBusName(server.serviceText, getpid()))) {}

    // Returns the raw reply, which may be an error. Tests look at ErrorOf first, or read argument
    // 0 directly where they count on success.
    QDBusMessage Request(BusClient& client, qulonglong conv, const QString& item, const QString& format = "TEXT") {
        return client.Call(name, "Request", {Conv(conv), item, format});
    }
    // With warm false the Advise signal carries the item's data. With warm true it only tells of
    // the change, and its data argument is empty.
    QDBusMessage AdviseStart(BusClient& client, qulonglong conv, const QString& item, bool warm = false) {
        return client.Call(name, "AdviseStart", {Conv(conv), item, QString("TEXT"), warm});
    }
    // Creates both handles for this one call and frees them afterwards. DdePostAdvise is expected
    // to succeed even when no link matches. The callback's XTYP_ADVREQ calls are over when this
    // returns, so tests count them at once, while the signals reach clients later and need
    // WaitFor.
    void PostAdvise(const char* topic, const char* item) {
        HSZ t = DdeCreateStringHandle(server.instance, topic, CP_WINANSI);
        HSZ i = DdeCreateStringHandle(server.instance, item, CP_WINANSI);
        EXPECT_TRUE(DdePostAdvise(server.instance, t, i));
        DdeFreeStringHandle(server.instance, t);
        DdeFreeStringHandle(server.instance, i);
    }
    // Asks the bus itself rather than the server, so it shows whether the name is really owned at
    // that moment.
    bool OnBus(const QString& busName) {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(busName).value();
    }

    // Must stay declared before name: members are initialised in declaration order, and name is
    // built from server.serviceText.
    TestServer server;
    QString name;
};

TEST_F(Server, ConnectsToServedTopicsInAnyLetterCase) {
    // An empty topic is no wildcard in Connect. It still reaches the callback once, like the
    // unknown Sheet2, and is refused.
    struct Case {
        const char* topic;
        bool accepted;
    } cases[] = {{"Sheet1", true}, {"SHEET1", true}, {"system", true}, {"Sheet2", false}, {"", false}};
    BusClient client;
    for (const Case& c : cases) {
        server.log.clear();
        QDBusMessage reply = client.Call(name, "Connect", {QString(c.topic)});
        ASSERT_EQ(server.Count(XTYP_CONNECT), 1u) << c.topic;
        const Transaction& connect = server.log.front();
        // Letter case is ignored here because the handle may give back another spelling of the
        // name than the one the client sent.
        EXPECT_EQ(strcasecmp(connect.hsz1.c_str(), c.topic), 0) << connect.hsz1;
        EXPECT_EQ(connect.hsz2, server.serviceText);
        if (c.accepted) {
            ASSERT_EQ(ErrorOf(reply), "") << c.topic;
            ASSERT_EQ(server.Count(XTYP_CONNECT_CONFIRM), 1u);
            // The number the client receives is the same handle the callback sees, so later tests
            // can compare the two directly or pass one to the DDEML functions.
            EXPECT_EQ(server.log.back().conv, reply.arguments().at(0).toULongLong());
            EXPECT_EQ(strcasecmp(server.log.back().hsz1.c_str(), c.topic), 0);
        } else {
            EXPECT_EQ(ErrorOf(reply), kRefused) << c.topic;
            EXPECT_EQ(server.Count(XTYP_CONNECT_CONFIRM), 0u);
        }
    }
}

TEST_F(Server, WildConnectGivesTheServedPairs) {
    const std::string s = server.serviceText;
    // An empty service or topic matches everything. The third row swaps the first four letters,
    // the TEST base of UniqueService, for lower case, so it checks that services match in any
    // letter case. A pair that matches nothing gives an empty list, not an error.
    struct Case {
        std::string service;
        std::string topic;
        std::vector<std::pair<std::string, std::string>> pairs;
    } cases[] = {
        {"", "", {{s, "System"}, {s, "Sheet1"}}},
        {"", "SHEET1", {{s, "Sheet1"}}},
        {"test" + s.substr(4), "", {{s, "System"}, {s, "Sheet1"}}},
        {"OTHER", "", {}},
        {"", "Sheet2", {}},
    };
    BusClient client;
    for (const Case& c : cases) {
        server.log.clear();
        QDBusMessage reply =
            client.Call(name, "WildConnect", {QString::fromStdString(c.service), QString::fromStdString(c.topic)});
        ASSERT_EQ(ErrorOf(reply), "");
        ASSERT_EQ(reply.signature(), "a(ss)");
        // Must be const: QDBusArgument overloads beginStructure and endStructure, and only the
        // const versions read. Each struct has to be opened and closed around its two strings, or
        // the next read starts in the wrong place.
        const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
        std::vector<std::pair<std::string, std::string>> pairs;
        list.beginArray();
        while (!list.atEnd()) {
            QString service, topic;
            list.beginStructure();
            list >> service >> topic;
            list.endStructure();
            pairs.emplace_back(service.toStdString(), topic.toStdString());
        }
        list.endArray();
        EXPECT_EQ(pairs, c.pairs) << c.service << "/" << c.topic;
        // Even a service name that is not ours is put to the callback, which decides by itself
        // that nothing matches.
        ASSERT_EQ(server.Count(XTYP_WILDCONNECT), 1u);
        EXPECT_EQ(server.log[0].h1 == 0, c.topic.empty());  // "" reaches the callback as handle 0
        EXPECT_EQ(server.log[0].h2 == 0, c.service.empty());
    }
}

TEST_F(Server, RequestsGiveTheItemsDataOrNoData) {
    BusClient client;
    qulonglong conv = client.Connect(name, "Sheet1");
    ASSERT_NE(conv, 0u);
    // NoData has two sources here. For Nothing and BITMAP the callback was asked and had no
    // answer; for a format name that is not registered the server replies without asking.
    struct Case {
        const char* item;
        const char* format;
        bool reachesCallback;
        const char* data;  // nullptr: no data
    } cases[] = {
        {"Total", "TEXT", true, "103.48"},
        {"TIME", "text", true, "01:02:05"},
        {"Nothing", "TEXT", true, nullptr},
        {"Total", "BITMAP", true, nullptr},
        {"Total", "NeverRegistered", false, nullptr},  // no program can offer a format no one registered
    };
    for (const Case& c : cases) {
        server.log.clear();
        QDBusMessage reply = Request(client, conv, c.item, c.format);
        ASSERT_EQ(server.Count(XTYP_REQUEST), c.reachesCallback ? 1u : 0u) << c.item;
        if (c.reachesCallback) {
            EXPECT_EQ(server.log[0].conv, conv);
            EXPECT_EQ(server.log[0].hsz1, "Sheet1");
            EXPECT_EQ(server.log[0].hsz2, c.item);
            // The format travels as a name and is looked up in any letter case, so the row with
            // "text" must give the callback the same number as "TEXT".
            EXPECT_EQ(server.log[0].format, win16::dde::FindFormat(c.format));
        }
        if (c.data) {
            ASSERT_EQ(ErrorOf(reply), "") << c.item;
            // Data includes its zero byte: "103.48" has six characters and arrives as seven bytes.
            EXPECT_EQ(reply.arguments().at(0).toByteArray(), Bytes(c.data));
        } else {
            EXPECT_EQ(ErrorOf(reply), kNoData) << c.item << " " << c.format;
        }
    }
}

TEST_F(Server, RegisteredFormatsTravelByTheirName) {
    // Registration has to come before the request, since a request for an unknown format name
    // never reaches the callback.
    UINT custom = win16::dde::RegisterFormat("Kobaltix Figures");
    server.answers[XTYP_REQUEST] = [&](const Transaction& t) -> HDDEDATA {
        if (t.format != custom) return 0;
        // Two bytes without a closing zero, to show that the length given here is what travels and
        // that nothing is added for a format other than text.
        return DdeCreateDataHandle(server.instance, "\x01\x02", 2, 0, 0, custom, 0);
    };
    BusClient client;
    qulonglong conv = client.Connect(name, "Sheet1");
    QDBusMessage reply = Request(client, conv, "Total", "KOBALTIX FIGURES");
    ASSERT_EQ(ErrorOf(reply), "");
    EXPECT_EQ(reply.arguments().at(0).toByteArray(), QByteArray("\x01\x02", 2));
    EXPECT_EQ(ErrorOf(Request(client, conv, "Total", "TEXT")), kNoData);
}

TEST_F(Server, TheDataACallbackRepliesWithIsTakenOverUnlessTheProgramKeepsIt) {
    // Without HDATA_APPOWNED the reply uses the handle up, and the program must not touch it
    // again. With the flag the program still owns it and has to free it.
    struct Case {
        UINT flags;
        bool stays;
    } cases[] = {{0, false}, {HDATA_APPOWNED, true}};
    BusClient client;
    qulonglong conv = client.Connect(name, "Sheet1");
    for (const Case& c : cases) {
        HDDEDATA kept = DdeCreateDataHandle(server.instance, "7", 2, 0, 0, CF_TEXT, c.flags);
        // Refers to this round's kept, which is gone when the round ends. The answer has to be
        // replaced before another request is made, as the next round and the last step do.
        server.answers[XTYP_REQUEST] = [&](const Transaction&) { return kept; };
        // An owned handle is served twice, to show that the first reply did not free it. The other
        // kind is good for one reply only.
        for (int i = 0; i < (c.stays ? 2 : 1); ++i)
            EXPECT_EQ(Request(client, conv, "Total").arguments().at(0).toByteArray(), Bytes("7"));
        // With no buffer DdeGetData returns the size: 2 for "7" and its zero byte while the handle
        // lives, 0 once it is gone. Freeing it then succeeds or fails to match.
        EXPECT_EQ(DdeGetData(kept, nullptr, 0, 0), c.stays ? 2u : 0u);
        EXPECT_EQ(DdeFreeDataHandle(kept), c.stays ? TRUE : FALSE);
    }
    // A handle that is not the instance's own is no data.
    server.answers[XTYP_REQUEST] = [](const Transaction&) -> HDDEDATA { return 0xBADu; };
    EXPECT_EQ(ErrorOf(Request(client, conv, "Total")), kNoData);
}

TEST_F(Server, ExecuteAndPokeAreAnsweredAsTheCallbackDecides) {
    BusClient client;
    qulonglong conv = client.Connect(name, "Sheet1");
    // The expected data counts the zero byte that Bytes adds: "[ok]" is 5 bytes, "[Open(x)]" 10
    // and "12" 3. An execute has no item, so its second string is empty.
    struct Case {
        const char* member;
        QList<QVariant> args;
        UINT type;
        const char* item;
        std::string data;
        QString error;
    } cases[] = {
        {"Execute", {Conv(conv), Bytes("[ok]")}, XTYP_EXECUTE, "", std::string("[ok]", 5), ""},
        {"Execute", {Conv(conv), Bytes("[Open(x)]")}, XTYP_EXECUTE, "", std::string("[Open(x)]", 10), kNotProcessed},
        {"Poke",
         {Conv(conv), QString("Sink"), QString("TEXT"), Bytes("12")},
         XTYP_POKE,
         "Sink",
         std::string("12", 3),
         ""},
        {"Poke",
         {Conv(conv), QString("Total"), QString("TEXT"), Bytes("12")},
         XTYP_POKE,
         "Total",
         std::string("12", 3),
         kNotProcessed},
    };
    for (const Case& c : cases) {
        server.log.clear();
        EXPECT_EQ(ErrorOf(client.Call(name, c.member, c.args)), c.error) << c.member << " " << c.data;
        // The callback sees the transaction whether or not it processes it. NotProcessed is its
        // own verdict, not a check made ahead of it.
        ASSERT_EQ(server.Count(c.type), 1u);
        EXPECT_EQ(server.log[0].hsz1, "Sheet1");
        EXPECT_EQ(server.log[0].hsz2, c.item);
        EXPECT_EQ(server.log[0].data, c.data);
    }
}

TEST_F(Server, AdviseGoesToTheLinkedClientOnly) {
    BusClient linked, other;
    qulonglong conv = linked.Connect(name, "Sheet1");
    qulonglong otherConv = other.Connect(name, "Sheet1");
    // The link is made as "total" but advised and stopped as "Total", and the topic is advised as
    // "SHEET1", so links must match in any letter case.
    ASSERT_EQ(ErrorOf(AdviseStart(linked, conv, "total")), "");
    ASSERT_EQ(server.Count(XTYP_ADVSTART), 1u);
    ASSERT_EQ(ErrorOf(AdviseStart(linked, conv, "Time")), "");  // advised after Total, as a marker
    EXPECT_EQ(server.Of(XTYP_ADVSTART)[0].format, static_cast<UINT>(CF_TEXT));

    PostAdvise("SHEET1", "Total");
    ASSERT_TRUE(WaitFor([&] { return !linked.received.empty(); }));
    ASSERT_EQ(linked.received.size(), 1u);
    const BusClient::Signal& advise = linked.received[0];
    EXPECT_EQ(advise.member, "Advise");
    EXPECT_EQ(advise.args.at(0).toULongLong(), conv);
    EXPECT_EQ(advise.args.at(1).toString().toLower(), "total");
    EXPECT_EQ(advise.args.at(2).toString(), "TEXT");
    EXPECT_EQ(advise.args.at(3).toByteArray(), Bytes("103.48"));

    ASSERT_EQ(ErrorOf(linked.Call(name, "AdviseStop", {Conv(conv), QString("Total"), QString("TEXT")})), "");
    EXPECT_EQ(server.Count(XTYP_ADVSTOP), 1u);
    // The first stop removed the link, so a second finds none and is an error, although the
    // conversation itself is still open.
    EXPECT_EQ(ErrorOf(linked.Call(name, "AdviseStop", {Conv(conv), QString("Total"), QString("TEXT")})), kNotProcessed);
    server.log.clear();
    // Total goes first on purpose. D-Bus keeps the order of messages from one sender, so once the
    // signal for Time is in, one for Total would have arrived before it. That makes the count of
    // two a real proof that the stopped link is silent.
    PostAdvise("Sheet1", "Total");
    PostAdvise("Sheet1", "Time");
    ASSERT_TRUE(WaitFor([&] { return linked.received.size() >= 2; }));
    ASSERT_EQ(server.Count(XTYP_ADVREQ), 1u);
    EXPECT_EQ(server.Of(XTYP_ADVREQ)[0].hsz2, "Time");
    ASSERT_EQ(linked.received.size(), 2u);
    EXPECT_EQ(linked.received[1].args.at(1).toString(), "Time");
    // This client has a conversation on the same topic but no link, so sharing a topic alone must
    // not bring it any signal.
    EXPECT_TRUE(other.received.empty());
    EXPECT_NE(otherConv, 0u);
}

TEST_F(Server, AdviseStartIsRefusedWhenTheCallbackRefuses) {
    BusClient client;
    qulonglong conv = client.Connect(name, "Sheet1");
    EXPECT_EQ(ErrorOf(AdviseStart(client, conv, "Nothing")), kRefused);
    // A known item in a format the callback does not offer is refused the same way as an unknown
    // item.
    EXPECT_EQ(ErrorOf(client.Call(name, "AdviseStart", {Conv(conv), QString("Total"), QString("BITMAP"), false})),
              kRefused);
    server.log.clear();
    // A refused start must leave no link behind, or the callback would be asked for data here.
    PostAdvise("Sheet1", "Nothing");
    EXPECT_EQ(server.Count(XTYP_ADVREQ), 0u);
}

TEST_F(Server, WarmLinksAreToldOfChangesWithoutData) {
    BusClient client;
    qulonglong conv = client.Connect(name, "Sheet1");
    ASSERT_EQ(ErrorOf(AdviseStart(client, conv, "Time", true)), "");
    PostAdvise("Sheet1", "Time");
    ASSERT_TRUE(WaitFor([&] { return !client.received.empty(); }));
    EXPECT_EQ(client.received[0].args.at(1).toString(), "Time");
    // The data argument is still there, only empty, so hot and warm signals have the same shape.
    EXPECT_TRUE(client.received[0].args.at(3).toByteArray().isEmpty());
}

TEST_F(Server, PostAdviseRendersOnceForEachLink) {
    BusClient a, b;
    // Three links match the advise below: a1 and b1 hot, a2 warm. Of the rest, b1 also links
    // another item and bSystem the same item under another topic, and neither may count.
    qulonglong a1 = a.Connect(name, "Sheet1"), a2 = a.Connect(name, "Sheet1"), b1 = b.Connect(name, "Sheet1");
    qulonglong bSystem = b.Connect(name, "System");
    ASSERT_EQ(ErrorOf(AdviseStart(a, a1, "Total")), "");
    ASSERT_EQ(ErrorOf(AdviseStart(a, a1, "Total")), "");  // the same link again: still one
    ASSERT_EQ(ErrorOf(AdviseStart(a, a2, "Total", true)), "");
    ASSERT_EQ(ErrorOf(AdviseStart(b, b1, "Total")), "");
    ASSERT_EQ(ErrorOf(AdviseStart(b, b1, "Time")), "");
    ASSERT_EQ(ErrorOf(AdviseStart(b, bSystem, "Total")), "");
    server.log.clear();
    PostAdvise("Sheet1", "Total");
    std::vector<Transaction> requests = server.Of(XTYP_ADVREQ);
    // The warm link is included, so the callback is asked for it too, even though its client gets
    // no data.
    ASSERT_EQ(requests.size(), 3u);
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].hsz1, "Sheet1");
        EXPECT_EQ(requests[i].hsz2, "Total");
        // With three links data1 runs 2, 1, 0, and a program can take 0 as the last call of the
        // round.
        EXPECT_EQ(requests[i].data1, 2 - i);  // how many are still to come
    }
    ASSERT_TRUE(WaitFor([&] { return a.received.size() == 2 && b.received.size() == 1; }));
    for (const BusClient::Signal& s : b.received) EXPECT_EQ(s.args.at(0).toULongLong(), b1);
}

TEST_F(Server, ClientDisconnectReachesTheCallback) {
    BusClient client;
    qulonglong conv = client.Connect(name, "Sheet1");
    ASSERT_EQ(ErrorOf(AdviseStart(client, conv, "Total")), "");
    ASSERT_EQ(ErrorOf(client.Call(name, "Disconnect", {Conv(conv)})), "");
    // No wait is needed: the callback has been told before the client's Disconnect is answered.
    ASSERT_EQ(server.Count(XTYP_DISCONNECT), 1u);
    EXPECT_EQ(server.Of(XTYP_DISCONNECT)[0].conv, conv);
    EXPECT_EQ(server.Of(XTYP_DISCONNECT)[0].hsz1, "Sheet1");
    EXPECT_EQ(ErrorOf(Request(client, conv, "Total")), kNoConversation);
    EXPECT_EQ(ErrorOf(client.Call(name, "Disconnect", {Conv(conv)})), kNoConversation);
    server.log.clear();
    // The link was never stopped by itself. It has to end with its conversation, or this would
    // still ask for data.
    PostAdvise("Sheet1", "Total");
    EXPECT_EQ(server.Count(XTYP_ADVREQ), 0u);
}

TEST_F(Server, ServerDisconnectTellsTheClient) {
    BusClient client;
    qulonglong conv = client.Connect(name, "Sheet1");
    // The bus carries 64-bit numbers while DDEML works with HCONV, hence the cast.
    ASSERT_TRUE(DdeDisconnect(static_cast<HCONV>(conv)));
    ASSERT_TRUE(WaitFor([&] { return !client.received.empty(); }));
    EXPECT_EQ(client.received[0].member, "Disconnected");
    EXPECT_EQ(client.received[0].args.at(0).toULongLong(), conv);
    EXPECT_EQ(server.Count(XTYP_DISCONNECT), 0u);  // the side that disconnects is not told
    EXPECT_EQ(ErrorOf(Request(client, conv, "Total")), kNoConversation);
    EXPECT_FALSE(DdeDisconnect(static_cast<HCONV>(conv)));
}

TEST_F(Server, AConversationBelongsToTheConnectionThatOpenedIt) {
    BusClient owner, stranger;
    qulonglong conv = owner.Connect(name, "Sheet1");
    ASSERT_EQ(ErrorOf(AdviseStart(owner, conv, "Total")), "");
    server.log.clear();
    // The third number equals conv in its low 32 bits: for conv 5 it would be 0x100000005. If the
    // server cut the number down to a handle before checking it, that would pass for the real
    // conversation.
    for (qulonglong target : {conv, qulonglong(123456), qulonglong(0x100000000ull + conv)}) {
        // Apart from the conversation number the arguments are ones the owner could use, so
        // NoConversation can only come from the number.
        QList<std::pair<QString, QList<QVariant>>> calls = {
            {"Request", {Conv(target), QString("Total"), QString("TEXT")}},
            {"AdviseStart", {Conv(target), QString("Time"), QString("TEXT"), false}},
            {"AdviseStop", {Conv(target), QString("Total"), QString("TEXT")}},
            {"Execute", {Conv(target), Bytes("[ok]")}},
            {"Poke", {Conv(target), QString("Sink"), QString("TEXT"), Bytes("1")}},
            {"Disconnect", {Conv(target)}},
        };
        for (const auto& [member, args] : calls)
            EXPECT_EQ(ErrorOf(stranger.Call(name, member, args)), kNoConversation) << member.toStdString();
    }
    EXPECT_TRUE(server.log.empty());
    // The stranger's Disconnect and AdviseStop were among the calls, so this shows that the
    // owner's conversation is still open.
    EXPECT_EQ(Request(owner, conv, "Total").arguments().at(0).toByteArray(), Bytes("103.48"));
}

TEST_F(Server, AClientLeavingTheBusIsDisconnected) {
    auto client = std::make_unique<BusClient>();
    qulonglong conv = client->Connect(name, "Sheet1");
    ASSERT_EQ(ErrorOf(AdviseStart(*client, conv, "Total")), "");
    // The test sends no Disconnect. The server has to notice that the connection has left the bus
    // and tell the callback in its place.
    client.reset();
    ASSERT_TRUE(WaitFor([&] { return server.Count(XTYP_DISCONNECT) == 1; }));
    EXPECT_EQ(server.Of(XTYP_DISCONNECT)[0].conv, conv);
}

TEST_F(Server, AClientKilledMidLinkIsDisconnected) {
    Process peer(PeerProgram(), {"hold", QString::fromStdString(server.serviceText), "Sheet1", "Total"});
    // The peer prints ready only after its advise transaction has succeeded, so the link exists
    // and the counts below need no wait.
    ASSERT_TRUE(peer.WaitForOutput("ready")) << peer.Errors();
    ASSERT_EQ(server.Count(XTYP_ADVSTART), 1u);
    HCONV conv = server.Of(XTYP_CONNECT_CONFIRM).at(0).conv;
    // The peer calls DdeUninitialize only on "quit", so nothing on its side ends the conversation
    // in order.
    peer.Kill();
    ASSERT_TRUE(WaitFor([&] { return server.Count(XTYP_DISCONNECT) == 1; }));
    EXPECT_EQ(server.Of(XTYP_DISCONNECT)[0].conv, conv);
    server.log.clear();
    PostAdvise("Sheet1", "Total");
    EXPECT_EQ(server.Count(XTYP_ADVREQ), 0u);
}

TEST_F(Server, NamesAndDataOverTheLimitsAreRefusedUnseen) {
    BusClient client;
    qulonglong conv = client.Connect(name, "Sheet1");
    const QString atLimit(1024, 'n'), overLimit(1025, 'n');
    // Shows that names are measured in UTF-8 bytes, not characters: each of these takes two bytes,
    // so 513 of them pass the limit of 1024.
    const QString twoByteOver = QString(513, QChar(0xE4));  // 513 characters, 1026 bytes
    const QByteArray dataAtLimit(64 * 1024, 'd'), dataOver(64 * 1024 + 1, 'd');
    // The limits are inclusive. The rows at exactly 1024 name bytes or 65536 data bytes get past
    // the check and fail later for ordinary reasons: an unserved topic, an item without data, or a
    // command the callback does not process.
    struct Case {
        const char* member;
        QList<QVariant> args;
        QString error;
    } cases[] = {
        {"Connect", {overLimit}, kLimit},
        {"Connect", {twoByteOver}, kLimit},
        {"Connect", {atLimit}, kRefused},
        {"WildConnect", {overLimit, QString()}, kLimit},
        {"WildConnect", {QString(), overLimit}, kLimit},
        {"Request", {Conv(conv), overLimit, QString("TEXT")}, kLimit},
        {"Request", {Conv(conv), atLimit, QString("TEXT")}, kNoData},
        {"Request", {Conv(conv), QString("Total"), overLimit}, kLimit},
        {"AdviseStart", {Conv(conv), overLimit, QString("TEXT"), false}, kLimit},
        {"AdviseStop", {Conv(conv), QString("Total"), overLimit}, kLimit},
        {"Poke", {Conv(conv), overLimit, QString("TEXT"), Bytes("1")}, kLimit},
        {"Poke", {Conv(conv), QString("Total"), QString("TEXT"), dataOver}, kLimit},
        {"Poke", {Conv(conv), QString("Total"), QString("TEXT"), dataAtLimit}, kNotProcessed},
        {"Execute", {Conv(conv), dataOver}, kLimit},
        {"Execute", {Conv(conv), dataAtLimit}, kNotProcessed},
    };
    for (const Case& c : cases) {
        server.log.clear();
        QDBusMessage reply = client.Call(name, c.member, c.args);
        EXPECT_EQ(ErrorOf(reply), c.error) << c.member << " " << reply.errorMessage().toStdString();
        // Only LimitExceeded leaves the log empty. The other errors in the table come after the
        // callback was asked.
        EXPECT_EQ(server.log.empty(), c.error == kLimit) << c.member;
    }
}

// Conversation handles come from a counter that wraps: the handles still in use are
// skipped, and 0 is never one.
TEST_F(Server, ConversationHandlesSkipThoseInUseOnceTheCounterWraps) {
    BusClient client;
    // The next handle is 0xFFFFFFFF, then the counter wraps to 0, which is skipped, and gives 1.
    win16::dde::SetLastConversationHandle(0xFFFFFFFE);
    const qulonglong sheet = client.Connect(name, "Sheet1"), system = client.Connect(name, "System");
    EXPECT_EQ(sheet, 0xFFFFFFFFu);
    EXPECT_EQ(system, 1u);
    // Now 0xFFFFFFFE is free and is given out. After it 0xFFFFFFFF is in use, 0 is not allowed and
    // 1 is in use, so the second connect gets 2.
    win16::dde::SetLastConversationHandle(0xFFFFFFFD);
    std::vector<qulonglong> later;
    for (int i = 0; i < 2; ++i) later.push_back(client.Connect(name, "system"));
    EXPECT_EQ(later, (std::vector<qulonglong>{0xFFFFFFFEu, 2u}));

    // Each confirmation names its own conversation and topic, and the first ones live on.
    std::vector<Transaction> confirmed = server.Of(XTYP_CONNECT_CONFIRM);
    ASSERT_EQ(confirmed.size(), 4u);
    const std::pair<qulonglong, std::string> expected[] = {
        {sheet, "Sheet1"}, {system, "System"}, {later[0], "system"}, {later[1], "system"}};
    for (size_t i = 0; i < confirmed.size(); ++i) {
        EXPECT_EQ(confirmed[i].conv, expected[i].first) << i;
        EXPECT_EQ(strcasecmp(confirmed[i].hsz1.c_str(), expected[i].second.c_str()), 0) << i;
        // The first field is the structure's size and has to be set before the call.
        CONVINFO info = {sizeof(CONVINFO), 0, 0, 0, 0};
        ASSERT_TRUE(DdeQueryConvInfo(static_cast<HCONV>(expected[i].first), 0xFFFFFFFF, &info)) << i;
        EXPECT_EQ(strcasecmp(QueryString(server.instance, info.hszTopic).c_str(), expected[i].second.c_str()), 0)
            << i;
    }
    EXPECT_EQ(ErrorOf(Request(client, sheet, "Total")), QString());
}

TEST_F(Server, AClientMayHoldAtMost256Conversations) {
    BusClient greedy, other;
    std::vector<qulonglong> convs;
    // Fills the limit exactly. A failed connect returns 0, so the count of zeros below shows that
    // all 256 were opened.
    for (int i = 0; i < 256; ++i) convs.push_back(greedy.Connect(name, "Sheet1"));
    EXPECT_EQ(std::count(convs.begin(), convs.end(), 0u), 0);
    server.log.clear();
    EXPECT_EQ(ErrorOf(greedy.Call(name, "Connect", {QString("Sheet1")})), kLimit);
    // The connect beyond the limit is turned away without an XTYP_CONNECT, so the program never
    // sees it.
    EXPECT_TRUE(server.log.empty());
    // The limit is kept for each client connection, so a full client does not lock others out, and
    // ending one conversation makes room for another.
    EXPECT_NE(other.Connect(name, "Sheet1"), 0u);
    ASSERT_EQ(ErrorOf(greedy.Call(name, "Disconnect", {Conv(convs[0])})), "");
    EXPECT_NE(greedy.Connect(name, "Sheet1"), 0u);
}

TEST_F(Server, AClientMayHoldAtMost1024Links) {
    // Accepts any item, since the usual answer would refuse names such as Item7.
    server.answers[XTYP_ADVSTART] = [](const Transaction&) -> HDDEDATA { return TRUE; };
    BusClient greedy;
    qulonglong a = greedy.Connect(name, "Sheet1"), b = greedy.Connect(name, "System");
    // Odd numbers go to a and even ones to b, 512 links each, so the limit of 1024 is shown to
    // count over all the client's conversations. Item1 is thus a link of a, which the steps below
    // depend on.
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(ErrorOf(AdviseStart(greedy, i % 2 ? a : b, QString("Item%1").arg(i))), "") << i;
    server.log.clear();
    EXPECT_EQ(ErrorOf(AdviseStart(greedy, a, "One more")), kLimit);
    EXPECT_TRUE(server.log.empty());
    EXPECT_EQ(ErrorOf(AdviseStart(greedy, a, "Item1", true)), "");  // changing a link is not a new one
    ASSERT_EQ(ErrorOf(greedy.Call(name, "AdviseStop", {Conv(a), QString("Item1"), QString("TEXT")})), "");
    EXPECT_EQ(ErrorOf(AdviseStart(greedy, a, "One more")), "");
}

TEST_F(Server, MalformedCallsGetBusErrors) {
    BusClient client;
    // Connect takes a string, so an int does not fit. Calls with the wrong types or an unknown
    // member are answered with the bus's standard errors and leave the log empty.
    EXPECT_EQ(ErrorOf(client.Call(name, "Connect", {42})), "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_EQ(ErrorOf(client.Call(name, "Request", {QString("x"), QString("y"), QString("z")})),
              "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_EQ(ErrorOf(client.Call(name, "Format", {})), "org.freedesktop.DBus.Error.UnknownMethod");
    EXPECT_TRUE(server.log.empty());
    QDBusMessage introspect =
        QDBusMessage::createMethodCall(name, "/org/kobaltix/DDE", "org.freedesktop.DBus.Introspectable", "Introspect");
    // BlockWithGui keeps the event loop running while the call waits, so that a server in this
    // same process can answer it.
    QDBusMessage xml = QDBusConnection::sessionBus().call(introspect, QDBus::BlockWithGui, 5000);
    ASSERT_EQ(ErrorOf(xml), "");
    EXPECT_TRUE(xml.arguments().at(0).toString().contains("<signal name=\"Advise\">"));
}

// What a generic bus tool meets on the object: the standard interfaces answer, a call
// without an interface reaches the method of that name, anything else is an error.
TEST_F(Server, CallsOutsideTheInterfaceGetTheBusAnswers) {
    struct Case {
        const char* path;
        const char* interface;
        const char* member;
        QList<QVariant> args;
        QString error;
    } cases[] = {
        {"/org/kobaltix/DDE", "org.freedesktop.DBus.Peer", "Ping", {}, ""},
        {"/org/kobaltix/DDE", "", "Connect", {QString("Sheet1")}, ""},
        {"/org/kobaltix/DDE", "", "Format", {}, "org.freedesktop.DBus.Error.UnknownMethod"},
        {"/org/kobaltix/DDE",
         "org.example.Other",
         "Connect",
         {QString("Sheet1")},
         "org.freedesktop.DBus.Error.UnknownInterface"},
        {"/org/kobaltix/DDE",
         "org.freedesktop.DBus.Properties",
         "GetAll",
         {QString("org.kobaltix.DDE")},
         "org.freedesktop.DBus.Error.UnknownInterface"},
        {"/org/kobaltix/Other",
         "org.kobaltix.DDE",
         "Connect",
         {QString("Sheet1")},
         "org.freedesktop.DBus.Error.UnknownObject"},
    };
    for (const Case& c : cases) {
        server.log.clear();
        // Built by hand because BusClient::Call takes neither a path nor an interface, the two
        // things that vary here.
        QDBusMessage call = QDBusMessage::createMethodCall(name, c.path, c.interface, c.member);
        call.setArguments(c.args);
        QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::BlockWithGui, 5000);
        EXPECT_EQ(ErrorOf(reply), c.error)
            << c.interface << "." << c.member << " " << reply.errorMessage().toStdString();
        // Only the Connect that succeeds reaches the callback. Ping succeeds too but is no
        // transaction, so it is named as the exception.
        EXPECT_EQ(server.log.empty(), !c.error.isEmpty() || std::string(c.member) == "Ping") << c.member;
    }
}

TEST_F(Server, CallbacksMayEndWhatTheCallIsAbout) {
    BusClient client;
    // The callback has already accepted the topic when it ends the conversation in its
    // confirmation. The client must then get Refused, not the number of a conversation that is
    // gone.
    server.answers[XTYP_CONNECT_CONFIRM] = [](const Transaction& t) -> HDDEDATA {
        DdeDisconnect(t.conv);
        return 0;
    };
    EXPECT_EQ(ErrorOf(client.Call(name, "Connect", {QString("Sheet1")})), kRefused);
    // Has to go before the next connect, or that conversation would be ended at once as well.
    server.answers.erase(XTYP_CONNECT_CONFIRM);
    qulonglong conv = client.Connect(name, "Sheet1");
    // Returning TRUE accepts the link, but its conversation has just ended, so the server must
    // look again after the callback instead of trusting the answer.
    server.answers[XTYP_ADVSTART] = [](const Transaction& t) -> HDDEDATA {
        DdeDisconnect(t.conv);
        return TRUE;
    };
    EXPECT_EQ(ErrorOf(AdviseStart(client, conv, "Total")), kNoConversation);
    conv = client.Connect(name, "Sheet1");
    // The hardest case: the whole instance ends inside its own callback. The pending request must
    // still get a reply, and the name must leave the bus.
    server.answers[XTYP_REQUEST] = [&](const Transaction&) -> HDDEDATA {
        DdeUninitialize(server.instance);
        return 0;
    };
    EXPECT_EQ(ErrorOf(Request(client, conv, "Total")), kNoData);
    ASSERT_TRUE(WaitFor([&] { return !OnBus(name); }));
}

TEST_F(Server, UninitializeEndsEveryConversationAndReleasesTheName) {
    BusClient client;
    qulonglong a = client.Connect(name, "Sheet1"), b = client.Connect(name, "System");
    ASSERT_TRUE(OnBus(name));
    ASSERT_TRUE(DdeUninitialize(server.instance));
    // Waits for both signals and the release of the name together, since the test does not fix
    // which comes first.
    ASSERT_TRUE(WaitFor([&] { return client.received.size() == 2 && !OnBus(name); }));
    std::vector<qulonglong> ended;
    for (const BusClient::Signal& s : client.received) {
        EXPECT_EQ(s.member, "Disconnected");
        ended.push_back(s.args.at(0).toULongLong());
    }
    // The order in which the conversations end is left open, so both lists are sorted before they
    // are compared.
    std::sort(ended.begin(), ended.end());
    EXPECT_EQ(ended, (std::vector<qulonglong>{std::min(a, b), std::max(a, b)}));
    EXPECT_EQ(server.Count(XTYP_DISCONNECT), 0u);
}

TEST_F(Server, UnregisteringTheNameKeepsOpenConversations) {
    BusClient client;
    qulonglong conv = client.Connect(name, "Sheet1");
    // The sender of a reply is the server's unique bus name. It stays valid after the service name
    // is given up, and is the only way to reach the open conversation then.
    QString unique = client.Call(name, "Request", {Conv(conv), QString("Total"), QString("TEXT")}).service();
    ASSERT_TRUE(DdeNameService(server.instance, server.service, 0, DNS_UNREGISTER));
    EXPECT_FALSE(OnBus(name));
    EXPECT_EQ(ErrorOf(client.Call(name, "Connect", {QString("Sheet1")})), "org.freedesktop.DBus.Error.ServiceUnknown");
    EXPECT_EQ(Request(client, conv, "Total").type(), QDBusMessage::ErrorMessage);  // by the old name: gone
    EXPECT_EQ(ErrorOf(client.Call(unique, "Request", {Conv(conv), QString("Total"), QString("TEXT")})), "");
    // Reaching the server by its unique name is not enough for a new conversation: with the
    // service unregistered, connects are refused while old conversations go on.
    EXPECT_EQ(ErrorOf(client.Call(unique, "Connect", {QString("Sheet1")})), kRefused);
    // A second unregister has nothing to remove and fails, but the instance stays usable and can
    // register the name again.
    EXPECT_FALSE(DdeNameService(server.instance, server.service, 0, DNS_UNREGISTER));
    ASSERT_TRUE(DdeNameService(server.instance, server.service, 0, DNS_REGISTER));
    EXPECT_NE(client.Connect(name, "Sheet1"), 0u);
}

TEST_F(Server, AnswersGdbus) {
    // Runs a foreign tool as client, which needs gdbus on the machine. The two empty strings are
    // the service and topic wildcards.
    Process wild("gdbus", {"call", "--session", "--dest", name, "--object-path", "/org/kobaltix/DDE", "--method",
                           "org.kobaltix.DDE.WildConnect", "", ""});
    ASSERT_TRUE(wild.WaitForExit()) << wild.Errors();
    const std::string s = server.serviceText;
    EXPECT_EQ(wild.Output(), "([('" + s + "', 'System'), ('" + s + "', 'Sheet1')],)\n") << wild.Errors();

    Process connect("gdbus", {"call", "--session", "--dest", name, "--object-path", "/org/kobaltix/DDE", "--method",
                              "org.kobaltix.DDE.Connect", "System"});
    ASSERT_TRUE(connect.WaitForExit()) << connect.Errors();
    ASSERT_EQ(server.Count(XTYP_CONNECT_CONFIRM), 1u);
    HCONV conv = server.Of(XTYP_CONNECT_CONFIRM)[0].conv;
    // gdbus prints the type with the value, so this also pins the conversation number to uint64 on
    // the wire.
    EXPECT_EQ(connect.Output(), "(uint64 " + std::to_string(conv) + ",)\n");
    // gdbus leaves the bus when it is done, and its conversation with it.
    ASSERT_TRUE(WaitFor([&] { return server.Count(XTYP_DISCONNECT) == 1; }));

    // A new process means a new bus connection. The earlier conversation has ended by now and was
    // never this caller's, so its number must give NoConversation.
    Process stranger("gdbus", {"call", "--session", "--dest", name, "--object-path", "/org/kobaltix/DDE", "--method",
                               "org.kobaltix.DDE.Request", QString::number(conv), "Total", "TEXT"});
    ASSERT_TRUE(stranger.WaitForExit());
    EXPECT_NE(stranger.Errors().find("org.kobaltix.DDE.Error.NoConversation"), std::string::npos) << stranger.Errors();
}

}  // namespace
