// kbx-dde against a test server in this process.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDBusVirtualObject>
#include <fstream>

#include "dde_fixture.h"
#include "ddeml/transport.h"
#include "win16/user.h"

using namespace ddetest;

namespace {

// Each test gets its own server under its own service name and runs the tool as a child process,
// so a test can check both what the tool printed and which transactions the server logged.
class Tool : public ::testing::Test {
protected:
    Tool() : server(UniqueService()), s(QString::fromStdString(server.serviceText)) {}

    // The tool needs no display.
    std::unique_ptr<Process> Start(const QStringList& args, bool unsetBus = false) {
        // unsetBus is handed on to Process, for the test that runs the tool without a session bus.
        return std::make_unique<Process>(QStringLiteral(KBX_DDE_PROGRAM), args,
                                         std::vector<std::pair<QString, QString>>{{"QT_QPA_PLATFORM", ""}}, unsetBus);
    }
    // Only the item is named: the advise carries no value, so a caller sets server.values first
    // and the server supplies the data when asked for it. The handles are this function's own,
    // freed once the advise is posted.
    void PostAdvise(const char* item) {
        HSZ t = DdeCreateStringHandle(server.instance, "Sheet1", CP_WINANSI);
        HSZ i = DdeCreateStringHandle(server.instance, item, CP_WINANSI);
        DdePostAdvise(server.instance, t, i);
        DdeFreeStringHandle(server.instance, t);
        DdeFreeStringHandle(server.instance, i);
    }

    // Declared before s, because members are initialised in this order and s is built from
    // server.serviceText.
    TestServer server;
    QString s;
};

TEST_F(Tool, CommandsAnswerWithOutputAndExitStatus) {
    const std::string name = server.serviceText;
    struct Case {
        QStringList args;
        int status;
        // Compared whole, while error need only occur somewhere in the message.
        std::string output;
        std::string error;  // a part of the message
    } cases[] = {
        {{"list", s}, 0, name + "\tSystem\n" + name + "\tSheet1\n", ""},
        {{"list", s + "X"}, 4, "", "no server of " + name + "X is running"},
        {{"request", s, "Sheet1", "Total"}, 0, "103.48\n", ""},
        {{"request", s.toLower(), "SHEET1", "time"}, 0, "01:02:05\n", ""},
        {{"request", s, "Sheet2", "Total"}, 4, "", "offers the topic Sheet2"},
        {{"request", s, "Sheet1", "Nothing"}, 6, "", "no data for Nothing"},
        {{"request", s, "Sheet1", "Total", "--format", "BITMAP"}, 6, "", "no data"},
        {{"execute", s, "Sheet1", "[ok]"}, 0, "", ""},
        {{"execute", s, "Sheet1", "[Close]"}, 1, "", "did not process the command"},
        {{"poke", s, "Sheet1", "Sink", "42"}, 0, "", ""},
        {{"poke", s, "Sheet1", "--", "Total", "--42"}, 1, "", "did not process the data for Total"},
        {{"advise", s, "Sheet1", "Nothing"}, 5, "", "refused the advise link"},
        {{}, 2, "", "no command given"},
        {{"frobnicate"}, 2, "", "unknown command"},
        {{"request", s, "Sheet1"}, 2, "", "request takes SERVICE TOPIC ITEM"},
        {{"advise", s, "Sheet1", "Total", "--count", "0"}, 2, "", "positive number"},
        {{"execute", s, "Sheet1", "[ok]", "--warm"}, 2, "", "go with advise"},
        {{"list", "--bogus"}, 2, "", "unknown option --bogus"},
    };
    // The cases share one server and its log, so the counts after the loop cover the whole table.
    for (const Case& c : cases) {
        auto tool = Start(c.args);
        ASSERT_TRUE(tool->WaitForExit()) << c.args.join(' ').toStdString();
        EXPECT_EQ(tool->ExitCode(), c.status) << c.args.join(' ').toStdString() << "\n" << tool->Errors();
        EXPECT_EQ(tool->Output(), c.output) << c.args.join(' ').toStdString();
        // An empty string is found in any text, so a case that expects silence needs its own
        // comparison.
        if (c.error.empty())
            EXPECT_EQ(tool->Errors(), "") << c.args.join(' ').toStdString();
        else
            EXPECT_NE(tool->Errors().find(c.error), std::string::npos) << tool->Errors();
    }
    // The refused poke to Total counts as well as the one to Sink. Likewise [ok] and [Close] make
    // two executes; the [ok] given with --warm fails on the command line and never reaches the
    // server.
    ASSERT_EQ(server.Count(XTYP_POKE), 2u);
    // Three bytes for two characters: the text travels with its terminating null, as does [ok]
    // with five.
    EXPECT_EQ(server.Of(XTYP_POKE)[0].data, std::string("42", 3));
    ASSERT_EQ(server.Count(XTYP_EXECUTE), 2u);
    EXPECT_EQ(server.Of(XTYP_EXECUTE)[0].data, std::string("[ok]", 5));
}

TEST_F(Tool, HelpNamesEveryExitStatus) {
    auto tool = Start({"--help"});
    ASSERT_TRUE(tool->WaitForExit());
    EXPECT_EQ(tool->ExitCode(), 0);
    for (const char* line :
         {"0  done", "1  the server did not process", "2  the command line", "3  there is no session",
          "4  no such server", "5  the server refused", "6  the server has no data", "7  the "})
        EXPECT_NE(tool->Output().find(line), std::string::npos) << line;
}

TEST_F(Tool, WithoutASessionBusSaysSo) {
    auto tool = Start({"list"}, true);
    ASSERT_TRUE(tool->WaitForExit());
    EXPECT_EQ(tool->ExitCode(), 3);
    EXPECT_NE(tool->Errors().find("there is no session bus"), std::string::npos) << tool->Errors();
}

// Run from a terminal on a desktop, the tool is still a console program: it reaches for
// no display (an unreachable one would end a desktop program) and holds neither the
// toolkit's desktop half nor X11 or GL.
TEST_F(Tool, ReachesNoDesktopWhereOneIsSet) {
    // Built without Start, which would set its own environment. With no --count, advise keeps
    // running, so its memory map can be read.
    Process tool(QStringLiteral(KBX_DDE_PROGRAM), {"advise", s, "Sheet1", "Total"},
                 {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1000"}, {"WAYLAND_DISPLAY", "wayland-1000"}});
    // Once the value is printed the tool has connected and done its work, so the libraries needed
    // for that are loaded.
    ASSERT_TRUE(tool.WaitForOutput("103.48\n")) << tool.Errors();
    std::ifstream maps("/proc/" + std::to_string(tool.Pid()) + "/maps");
    std::string line;
    std::string loaded;
    // A mapping's path ends its line, so the text after the last slash is the file name. A library
    // mapped in several pieces is listed several times, which does not matter to a search.
    while (std::getline(maps, line))
        if (line.find(".so") != std::string::npos) loaded += line.substr(line.find_last_of('/') + 1) + "\n";
    // Without this, an unreadable or empty map would let every absence check below pass.
    ASSERT_NE(loaded.find("libQt6Core.so"), std::string::npos) << loaded;
    for (const char* library :
         {"libQt6Gui.so", "libQt6Widgets.so", "libX11.so", "libxcb.so", "libGL", "libEGL.so", "libOpenGL.so"})
        EXPECT_EQ(loaded.find(library), std::string::npos) << library << " in\n" << loaded;
    tool.Signal(SIGINT);
    ASSERT_TRUE(tool.WaitForExit());
    EXPECT_EQ(tool.ExitCode(), 0);
    EXPECT_EQ(tool.Errors(), "");
}

// The server advises 103.48 twice, then 104.00 twice: a hot link prints the value it
// found at once and then each change; --every prints each advise as well.
TEST_F(Tool, AdvisePrintsTheValueAndThenEachChange) {
    // Trace of --count 4 --every: the value found at once, two advises of 103.48 and one of 104.00
    // make four lines. Without --every the repeats are dropped, so --count 2 ends at the first
    // 104.00. A warm link prints the item's name for each advise and nothing at the start.
    struct Case {
        QStringList options;
        bool valueAtOnce;
        std::string output;
    } cases[] = {
        {{"--count", "2"}, true, "103.48\n104.00\n"},
        {{"--count", "4", "--every"}, true, "103.48\n103.48\n103.48\n104.00\n"},
        {{"--count", "3", "--warm"}, false, "Total\nTotal\nTotal\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        // The server outlives each case, so its log is emptied for the counts below to start at
        // zero.
        server.log.clear();
        auto tool = Start(QStringList{"advise", s, "Sheet1", "Total"} + c.options);
        // An advise posted before the link exists would reach nobody.
        ASSERT_TRUE(WaitFor([&] { return server.Count(XTYP_ADVSTART) == 1; })) << tool->Errors();
        // The first value must be read before the loop changes it, or 104.00 could be printed
        // first.
        if (c.valueAtOnce) {
            ASSERT_TRUE(tool->WaitForOutput("103.48\n")) << tool->Errors();
        }
        for (const char* value : {"103.48", "103.48", "104.00", "104.00", "104.00"}) {
            server.values["Total"] = value;
            PostAdvise("Total");
        }
        ASSERT_TRUE(tool->WaitForExit()) << tool->Errors();
        EXPECT_EQ(tool->ExitCode(), 0) << tool->Errors();
        EXPECT_EQ(tool->Output(), c.output) << c.options.join(' ').toStdString();
        EXPECT_EQ(server.Count(XTYP_ADVSTOP), 1u);
        // Waited for so that a late disconnect does not fall into the next case's log.
        ASSERT_TRUE(WaitFor([&] { return server.Count(XTYP_DISCONNECT) == 1; }));
        // The next case expects to find the initial value again.
        server.values["Total"] = "103.48";
    }
}

// A server with no news, as a stopped timer: the value is printed once, at once.
TEST_F(Tool, AdvisePrintsTheValueOnceWhenNothingChangesAndEndsWhenInterrupted) {
    auto tool = Start({"advise", s, "Sheet1", "Total"});
    ASSERT_TRUE(tool->WaitForOutput("103.48\n")) << tool->Errors();
    // The condition never holds, so this waits out its limit and gives an unwanted second line
    // time to appear.
    WaitFor([] { return false; }, 300);
    tool->Signal(SIGINT);
    ASSERT_TRUE(tool->WaitForExit());
    EXPECT_EQ(tool->ExitCode(), 0) << tool->Errors();
    EXPECT_EQ(tool->Output(), "103.48\n");
    EXPECT_EQ(server.Count(XTYP_ADVSTOP), 1u);
    EXPECT_TRUE(WaitFor([&] { return server.Count(XTYP_DISCONNECT) == 1; }));
}

TEST_F(Tool, AFailedRequestNamesItsCause) {
    const QString peerService = QString::fromStdString(UniqueService("PEER"));
    struct Case {
        const char* requests;
        std::string message;
    } cases[] = {
        {"hang", "kbx-dde: request: the server did not answer in time\n"},
        {"leave", "kbx-dde: request: the server has gone\n"},
    };
    for (const Case& c : cases) {
        Process peer(PeerProgram(), {"serve", peerService, "Sheet1", "1.00"});
        ASSERT_TRUE(peer.WaitForOutput("ready\n")) << peer.Errors();
        // The peer confirms the setting with "set" before the tool starts; otherwise the request
        // could be handled in the ordinary way.
        peer.Write(std::string("requests ") + c.requests);
        ASSERT_TRUE(peer.WaitForOutput("set\n")) << peer.Errors();
        auto tool = Start({"request", peerService, "Sheet1", "Total"});
        // The longer limit leaves room for the tool's own timeout in the "hang" case.
        ASSERT_TRUE(tool->WaitForExit(15000));
        EXPECT_EQ(tool->ExitCode(), 7) << c.requests;
        // Both causes exit with 7, so only the full message tells them apart.
        EXPECT_EQ(tool->Errors(), c.message) << c.requests;
    }
}

// Another program owning a name of the service in a process it is not, sorting
// before the real server's: nobody talks to it.
class Impostor : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    // Every call is counted before it is answered, and true tells Qt that the message was handled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        ++calls;
        // The replies are plausible ones, so a tool that was taken in would print 666.00 instead
        // of merely failing.
        if (message.member() == QLatin1String("Connect"))
            connection.send(message.createReply(QVariant::fromValue(qulonglong(1))));
        else if (message.member() == QLatin1String("Request"))
            connection.send(message.createReply(QByteArray("666.00", 7)));
        else
            connection.send(message.createReply());
        return true;
    }
    int calls = 0;
};

TEST_F(Tool, ANameWhoseOwnerIsAnotherProcessIsSkipped) {
    const std::string name = win16::dde::ServiceBusName(server.serviceText, 1);
    QDBusConnection impostorBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "impostor");
    Impostor impostor;
    // Both registrations must succeed, or the count of zero calls at the end would prove nothing.
    ASSERT_TRUE(impostorBus.registerService(QString::fromStdString(name)));
    ASSERT_TRUE(impostorBus.registerVirtualObject("/org/kobaltix/DDE", &impostor));
    struct Case {
        QStringList args;
        std::string output;
    } cases[] = {
        {{"request", s, "Sheet1", "Total"}, "103.48\n"},
        {{"list", s}, server.serviceText + "\tSystem\n" + server.serviceText + "\tSheet1\n"},
    };
    for (const Case& c : cases) {
        auto tool = Start(c.args);
        ASSERT_TRUE(tool->WaitForExit()) << c.args.join(' ').toStdString();
        EXPECT_EQ(tool->ExitCode(), 0) << tool->Errors();
        EXPECT_EQ(tool->Output(), c.output) << c.args.join(' ').toStdString();
    }
    // The tool must pass the name over without sending it even a single query.
    EXPECT_EQ(impostor.calls, 0);
    // Unregistered while the object still exists, since the connection holds only a pointer to it.
    impostorBus.unregisterObject("/org/kobaltix/DDE");
    QDBusConnection::disconnectFromBus("impostor");
}

TEST_F(Tool, AdviseFailsWhenTheServerEndsTheConversation) {
    auto tool = Start({"advise", s, "Sheet1", "Total"});
    ASSERT_TRUE(WaitFor([&] { return server.Count(XTYP_ADVSTART) == 1; })) << tool->Errors();
    // The logged advise start holds the server's handle of the conversation, so the wait above
    // must succeed first.
    ASSERT_TRUE(DdeDisconnect(server.Of(XTYP_ADVSTART)[0].conv));
    ASSERT_TRUE(tool->WaitForExit());
    // Unlike an interrupt, which ends advise with 0, losing the server counts as a failure.
    EXPECT_EQ(tool->ExitCode(), 7);
    EXPECT_NE(tool->Errors().find("the server ended the conversation"), std::string::npos) << tool->Errors();
}

}  // namespace
