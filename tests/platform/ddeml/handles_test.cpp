// String handles, data handles, format names and bus names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "dde_fixture.h"
#include "ddeml/formats.h"
#include "ddeml/handles.h"
#include "ddeml/transport.h"
#include "win16/user.h"

using namespace ddetest;
using namespace win16::dde;

namespace {

// DdeInitialize takes a callback, but these tests hold no conversations, so it refuses everything.
HDDEDATA CALLBACK Ignore(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) { return 0; }

// Each test gets an instance of its own, and whatever handles it leaves behind go with the
// instance in TearDown.
class Handles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(DdeInitialize(&instance, Ignore, 0, 0), DMLERR_NO_ERROR); }
    void TearDown() override { DdeUninitialize(instance); }
    // Must be 0 going into DdeInitialize, which rejects a nonzero value as
    // UninitializeFreesTheInstancesDataHandles shows.
    DWORD instance = 0;
};

TEST_F(Handles, OneStringHandlePerTextWhateverTheLetterCase) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"System", "system", true},
        {"C:\\WORK\\JOB.KBX", "c:\\work\\job.kbx", true},
        {"Sheet1", "Sheet2", false},
        {"K\xC3\xA4se", "K\xC3\x84se", false},  // only ASCII letters fold, as lstrcmpi here
        {"Total", "Total ", false},
    };
    for (const Case& c : cases) {
        // Both handles have to be alive together: if a were freed first, its text would be gone
        // and b could not share it.
        HSZ a = DdeCreateStringHandle(instance, c.a, CP_WINANSI);
        HSZ b = DdeCreateStringHandle(instance, c.b, CP_WINANSI);
        EXPECT_NE(a, 0u);
        EXPECT_EQ(a == b, c.same) << c.a << " / " << c.b;
        EXPECT_EQ(DdeCmpStringHandles(a, b) == 0, c.same) << c.a << " / " << c.b;
        // For the pair "System" and "system", querying b gives "System", since the second create
        // only added a reference.
        EXPECT_EQ(QueryString(instance, b), c.same ? c.a : c.b);  // the text first given stays
        // When a and b are the same handle, these two frees balance the two creates.
        DdeFreeStringHandle(instance, a);
        DdeFreeStringHandle(instance, b);
    }
}

TEST_F(Handles, StringHandlesLiveWhileReferenced) {
    HSZ a = DdeCreateStringHandle(instance, "Topic", CP_WINANSI);
    // Two creates and one keep make three references, so the loop can read the text and free it
    // three times. The fourth free fails because the handle is gone.
    EXPECT_EQ(DdeCreateStringHandle(instance, "TOPIC", CP_WINANSI), a);
    EXPECT_TRUE(DdeKeepStringHandle(instance, a));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(QueryString(instance, a), "Topic");
        EXPECT_TRUE(DdeFreeStringHandle(instance, a));
    }
    EXPECT_FALSE(DdeFreeStringHandle(instance, a));
    EXPECT_EQ(DdeQueryString(instance, a, nullptr, 0, CP_WINANSI), 0u);
    EXPECT_EQ(DdeGetLastError(instance), static_cast<UINT>(DMLERR_INVALIDPARAMETER));
    EXPECT_EQ(DdeGetLastError(instance), static_cast<UINT>(DMLERR_NO_ERROR));  // reading it clears it
    // With no reference left the old spelling is forgotten, so the new handle takes the letter
    // case given now.
    HSZ again = DdeCreateStringHandle(instance, "tOpIc", CP_WINANSI);
    EXPECT_EQ(QueryString(instance, again), "tOpIc");
    DdeFreeStringHandle(instance, again);
}

TEST_F(Handles, EmptyTextAndBadInstanceGiveNoHandle) {
    EXPECT_EQ(DdeCreateStringHandle(instance, "", CP_WINANSI), 0u);
    EXPECT_EQ(QueryString(instance, 0), "");
    // The number is offset so that it names no initialized instance. The line after it uses a
    // valid instance but a code page other than CP_WINANSI.
    EXPECT_EQ(DdeCreateStringHandle(instance + 1000, "System", CP_WINANSI), 0u);
    EXPECT_EQ(DdeCreateStringHandle(instance, "System", 1200), 0u);
}

// The size includes the terminator, so a size of 3 leaves two bytes: "Total" becomes "To", while
// the three-byte euro sign is dropped whole and leaves an empty string. Bytes that are not valid
// UTF-8 are cut one at a time.
TEST_F(Handles, QueryStringCutsToTheBufferButNeverInsideACharacter) {
    struct Case {
        const char* text;
        DWORD size;
        const char* expected;
    } cases[] = {
        {"Total", 64, "Total"},          {"Total", 3, "To"},
        {"K\xC3\xA4se", 3, "K"},                                   // the two bytes of ä do not fit in two
        {"K\xC3\xA4se", 4, "K\xC3\xA4"}, {"\xE2\x82\xAC", 3, ""},  // the euro sign needs three
        {"K\xE4se", 3, "K\xE4"},                                   // Windows-1252: one byte each
    };
    for (const Case& c : cases) {
        HSZ h = DdeCreateStringHandle(instance, c.text, CP_WINANSI);
        char buffer[64];
        // The filler exposes a missing terminator, since EXPECT_STREQ would then read on into the
        // x bytes.
        std::memset(buffer, 'x', sizeof buffer);
        DWORD length = DdeQueryString(instance, h, buffer, c.size, CP_WINANSI);
        EXPECT_STREQ(buffer, c.expected) << c.text << " in " << c.size;
        EXPECT_EQ(length, std::strlen(c.expected));
        // Without a buffer the call reports the full length in bytes, not counting the terminator
        // and regardless of any earlier cut.
        EXPECT_EQ(DdeQueryString(instance, h, nullptr, 0, CP_WINANSI), std::strlen(c.text));
        DdeFreeStringHandle(instance, h);
    }
}

TEST_F(Handles, DataHandlesGrowAsDataIsAdded) {
    HDDEDATA data = DdeCreateDataHandle(instance, nullptr, 0, 0, 0, CF_TEXT, 0);
    ASSERT_NE(data, 0u);
    // Offsets here are positions in the handle's data: 4 bytes at 0, 1 at 4, then 5 at 5, which
    // includes the terminator, for a total of 10.
    EXPECT_EQ(DdeAddData(data, "Cost", 4, 0), data);
    EXPECT_EQ(DdeAddData(data, "\t", 1, 4), data);
    EXPECT_EQ(DdeAddData(data, "Time", 5, 5), data);
    DWORD size = 0;
    LPBYTE bytes = DdeAccessData(data, &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), std::string("Cost\tTime", 10));
    EXPECT_TRUE(DdeUnaccessData(data));
    EXPECT_EQ(DdeAddData(data, "!", 1, 12), data);  // past the end: the gap is zero-filled
    // One byte at offset 12 makes the size 13, with bytes 10 and 11 as the zero gap.
    EXPECT_EQ(DdeGetData(data, nullptr, 0, 0), 13u);
    char part[4] = {};
    EXPECT_EQ(DdeGetData(data, part, 3, 5), 3u);
    EXPECT_EQ(std::string(part), "Tim");
    // Four bytes are asked for, but only offsets 11 and 12 exist, so two are copied: the last gap
    // byte and the "!". An offset beyond the end, as in the next read, copies nothing.
    EXPECT_EQ(DdeGetData(data, part, 4, 11), 2u);
    EXPECT_EQ(part[0], '\0');
    EXPECT_EQ(part[1], '!');
    EXPECT_EQ(DdeGetData(data, part, 4, 20), 0u);
    EXPECT_TRUE(DdeFreeDataHandle(data));
    // A freed handle is refused by every later call, each in its own way: FALSE, a null pointer or
    // 0.
    EXPECT_FALSE(DdeFreeDataHandle(data));
    EXPECT_EQ(DdeAccessData(data, &size), nullptr);
    EXPECT_EQ(DdeAddData(data, "x", 1, 0), 0u);
}

TEST_F(Handles, DataHandleWithoutSourceIsZeroFilledOfItsSize) {
    HDDEDATA data = DdeCreateDataHandle(instance, nullptr, 24, 0, 0, 0, 0);
    DWORD size = 0;
    LPBYTE bytes = DdeAccessData(data, &size);
    ASSERT_EQ(size, 24u);
    EXPECT_EQ(std::count(bytes, bytes + size, 0), 24);
    // At creation the offset applies to the source, unlike in DdeAddData: four bytes from position
    // 3 of the digits give "3456", stored from position 0.
    HDDEDATA copy = DdeCreateDataHandle(instance, "0123456789", 4, 3, 0, CF_TEXT, 0);
    char text[5] = {};
    EXPECT_EQ(DdeGetData(copy, text, 4, 0), 4u);
    EXPECT_STREQ(text, "3456");
    DdeFreeDataHandle(data);
    DdeFreeDataHandle(copy);
}

TEST_F(Handles, UninitializeFreesTheInstancesDataHandles) {
    // HDATA_APPOWNED keeps a handle alive across transactions, but not beyond its instance.
    HDDEDATA data = DdeCreateDataHandle(instance, "x", 2, 0, 0, CF_TEXT, HDATA_APPOWNED);
    ASSERT_TRUE(DdeUninitialize(instance));
    EXPECT_EQ(DdeGetData(data, nullptr, 0, 0), 0u);
    EXPECT_FALSE(DdeFreeDataHandle(data));
    // Uninitializing leaves the caller's variable holding the old number, so it has to be reset to
    // 0 before it can be used again.
    EXPECT_EQ(DdeInitialize(&instance, Ignore, 0, 0), static_cast<UINT>(DMLERR_INVALIDPARAMETER));  // not 0 any more
    instance = 0;
    // A fresh instance is opened so that TearDown has a live one to close.
    ASSERT_EQ(DdeInitialize(&instance, Ignore, 0, 0), DMLERR_NO_ERROR);
}

TEST(Instance, NoSessionBusIsASystemError) {
    // The last argument strips the bus variables from the child only; this process keeps its own
    // bus. The peer prints the result of DdeInitialize as a number, and WaitForExit collects that
    // line.
    Process peer(PeerProgram(), {"init"}, {}, true);
    ASSERT_TRUE(peer.WaitForExit());
    EXPECT_EQ(peer.Output(), std::to_string(DMLERR_SYS_ERROR) + "\n") << peer.Errors();
}

// Predefined formats map to fixed names in both directions, and registered ones go through the
// clipboard's registry. Lookup ignores letter case, and a number without a name gives an empty
// string.
TEST(Formats, TravelByName) {
    struct Case {
        UINT number;
        const char* name;
    } cases[] = {
        {CF_TEXT, "TEXT"},       {CF_BITMAP, "BITMAP"}, {CF_METAFILEPICT, "METAFILEPICT"},
        {CF_SYLK, "SYLK"},       {CF_DIF, "DIF"},       {CF_TIFF, "TIFF"},
        {CF_OEMTEXT, "OEMTEXT"}, {CF_DIB, "DIB"},       {CF_PALETTE, "PALETTE"},
        {CF_PENDATA, "PENDATA"}, {CF_RIFF, "RIFF"},     {CF_WAVE, "WAVE"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win16::dde::FormatName(c.number), c.name);
        EXPECT_EQ(win16::dde::FindFormat(c.name), c.number);
    }
    EXPECT_EQ(win16::dde::FindFormat("text"), static_cast<UINT>(CF_TEXT));
    EXPECT_EQ(win16::dde::FormatName(0), "");
    EXPECT_EQ(win16::dde::FormatName(13), "");

    // Has to run before the registration below, or it could not show that a lookup leaves the
    // registry untouched.
    EXPECT_EQ(win16::dde::FindFormat("Link"), 0u);  // looking a name up does not register it
    UINT link = RegisterClipboardFormat("Link");    // the clipboard's registry is the one
    EXPECT_GE(link, 0xC000u);
    EXPECT_EQ(win16::dde::RegisterFormat("LINK"), link);
    EXPECT_EQ(win16::dde::FindFormat("TEXT"), static_cast<UINT>(CF_TEXT));
    // The spelling first registered stays, although "LINK" was passed to RegisterFormat in
    // between.
    EXPECT_EQ(win16::dde::FormatName(link), "Link");
    EXPECT_EQ(win16::dde::FindFormat("link"), link);
}

// ASCII letters become upper case, digits and underscores stay, and any other byte turns into an
// underscore and two hex digits: the space in "My Service" is 0x20, giving "MY_20SERVICE". The
// process number at the end keeps several instances of one service apart.
TEST(BusNames, ServiceNamesAreEncoded) {
    const std::string pid = std::to_string(getpid());
    struct Case {
        const char* service;
        const char* element;
    } cases[] = {
        {"KBX", "KBX"},           {"kbx", "KBX"},     {"Under_Score9", "UNDER_SCORE9"}, {"My Service", "MY_20SERVICE"},
        {"a.b-c", "A_2EB_2DC"},   {"1ABC", "_31ABC"},  // an element may not begin with a digit
        {"\xC3\x84X", "_C3_84X"},                      // every byte of a UTF-8 character
        {"K\xE4", "K_E4"},
    };
    for (const Case& c : cases) {
        std::string name = win16::dde::ServiceBusName(c.service, getpid());
        EXPECT_EQ(name, std::string("org.kobaltix.DDE.") + c.element + ".instance" + pid);
        EXPECT_TRUE(win16::dde::IsServiceBusName(name, c.service)) << name;
        // An empty service accepts the bus name of any service.
        EXPECT_TRUE(win16::dde::IsServiceBusName(name, "")) << name;
    }
    EXPECT_EQ(win16::dde::ServiceBusName("", getpid()), "");
    // Each dot is encoded as "_2E", so 100 of them already take 300 characters.
    EXPECT_EQ(win16::dde::ServiceBusName(std::string(100, '.'), getpid()), "");  // over 255 characters

    // A match needs the whole service element, exactly one such element, and at least one digit
    // with nothing but digits after "instance". The rows with an empty service fail on form alone.
    struct Listed {
        const char* name;
        const char* service;
        bool matches;
    } listed[] = {
        {"org.kobaltix.DDE.KBX.instance42", "KBX", true},
        {"org.kobaltix.DDE.KBX.instance42", "KB", false},
        {"org.kobaltix.DDE.KBX.instance42", "KBX2", false},
        {"org.kobaltix.DDE.KBX.instance", "KBX", false},
        {"org.kobaltix.DDE.KBX.instance4x", "", false},
        {"org.kobaltix.DDE.K.BX.instance4", "", false},
        {"org.freedesktop.DBus", "", false},
        {":1.42", "", false},
    };
    for (const Listed& l : listed) EXPECT_EQ(win16::dde::IsServiceBusName(l.name, l.service), l.matches) << l.name;
}

// A name that is not UTF-8 goes on the bus decoded as Windows-1252 and comes back as its
// own bytes where a handle holds them; a valid UTF-8 name is never taken for another.
TEST_F(Handles, NamesComeBackFromTheBusAsTheBytesTheyWere) {
    // 0xE9 is é in Windows-1252. 0x81 and 0x9D have no character there and travel as the code
    // points of the same number, while 0x80 is the euro sign.
    const std::string latin = "/TMP/CAF\xE9.KBX", unassigned = "/TMP/\x81\x9D\x80.KBX";
    // NameFromBus can restore original bytes only for names that a live handle holds, so these
    // references must last through the checks below.
    StringRef held[] = {StringRef(AcquireString(latin)), StringRef(AcquireString(unassigned))};
    struct Case {
        std::string name;
        std::string onBus;
    } sent[] = {
        {"/TMP/JOB.KBX", "/TMP/JOB.KBX"},
        {"/TMP/CAF\xC3\xA9.KBX", "/TMP/CAF\xC3\xA9.KBX"},
        {latin, "/TMP/CAF\xC3\xA9.KBX"},
        {unassigned, "/TMP/\xC2\x81\xC2\x9D\xE2\x82\xAC.KBX"},
    };
    for (const Case& c : sent) EXPECT_EQ(NameToBus(c.name), c.onBus) << c.name;

    struct Back {
        std::string onBus;
        std::string name;
    } received[] = {
        {"/TMP/CAF\xC3\xA9.KBX", latin},
        {"/tmp/caf\xC3\xA9.kbx", "/tmp/caf\xE9.kbx"},  // any letter case reaches the handle
        {"/TMP/\xC2\x81\xC2\x9D\xE2\x82\xAC.KBX", unassigned},
        {"/TMP/CAF\xC3\x89.KBX", "/TMP/CAF\xC3\x89.KBX"},  // no handle of the bytes: as sent
        {"/TMP/\xE6\x97\xA5.KBX", "/TMP/\xE6\x97\xA5.KBX"},  // not in Windows-1252
        {"/TMP/JOB.KBX", "/TMP/JOB.KBX"},
    };
    // In the lower-case row the é turns back into 0xE9 while the letters stay as sent, so the
    // handle decides the bytes and not the spelling. The row with É finds no handle, because only
    // ASCII letters fold.
    for (const Back& b : received) EXPECT_EQ(NameFromBus(b.onBus), b.name) << b.onBus;

    // Two names with one bus form: the one that is UTF-8 is reached.
    StringRef utf8(AcquireString("/TMP/CAF\xC3\xA9.KBX"));
    // The same input gave the Windows-1252 bytes in the loop above, so the UTF-8 handle may be
    // acquired only after that loop.
    EXPECT_EQ(NameFromBus("/TMP/CAF\xC3\xA9.KBX"), "/TMP/CAF\xC3\xA9.KBX");
}

}  // namespace
