// The DDE management library. Conversations travel over the D-Bus session bus.
#pragma once

#include "win16/types.h"

// DDE handles are 32-bit values, as DDEML hands them out: an HSZPAIR is 8 bytes.
typedef DWORD HSZ;
// HSZ, HCONV and HDDEDATA are the same integer type to the compiler, so passing one in place of
// another gives no error.
typedef DWORD HCONV;
typedef DWORD HDDEDATA;

typedef struct tagHSZPAIR {
    HSZ hszSvc;
    HSZ hszTopic;
} HSZPAIR;

#define CP_WINANSI 1004

// Transaction classes and flags.
#define XCLASS_BOOL 0x1000
// The class bits tell how the callback's result is read: as a data handle here, as DDE_F flags, as
// a yes or no, or not at all for a notification.
#define XCLASS_DATA 0x2000
#define XCLASS_FLAGS 0x4000
#define XCLASS_NOTIFICATION 0x8000
#define XTYPF_NOBLOCK 0x0002
#define XTYPF_NODATA 0x0004
#define XTYPF_ACKREQ 0x0008

// A type joins a number in bits 4 to 7 with its class and flags. XTYP_ADVREQ, for example, is
// 0x0020 | 0x2000 | 0x0002 = 0x2022. Compare the whole value, not the number alone.
#define XTYP_ERROR (0x0000 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
#define XTYP_ADVDATA (0x0010 | XCLASS_FLAGS)
#define XTYP_ADVREQ (0x0020 | XCLASS_DATA | XTYPF_NOBLOCK)
#define XTYP_ADVSTART (0x0030 | XCLASS_BOOL)
#define XTYP_ADVSTOP (0x0040 | XCLASS_NOTIFICATION)
#define XTYP_EXECUTE (0x0050 | XCLASS_FLAGS)
#define XTYP_CONNECT (0x0060 | XCLASS_BOOL | XTYPF_NOBLOCK)
#define XTYP_CONNECT_CONFIRM (0x0070 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
#define XTYP_XACT_COMPLETE (0x0080 | XCLASS_NOTIFICATION)
#define XTYP_POKE (0x0090 | XCLASS_FLAGS)
#define XTYP_REGISTER (0x00A0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
#define XTYP_REQUEST (0x00B0 | XCLASS_DATA)
#define XTYP_DISCONNECT (0x00C0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
#define XTYP_UNREGISTER (0x00D0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
// Of the data class, unlike XTYP_CONNECT, because the answer is a list of HSZPAIR entries and not
// a yes or no.
#define XTYP_WILDCONNECT (0x00E0 | XCLASS_DATA | XTYPF_NOBLOCK)

#define DDE_FACK 0x8000
#define DDE_FBUSY 0x4000
// This is zero, so a test with & can never find it; it is the absence of DDE_FACK and DDE_FBUSY.
#define DDE_FNOTPROCESSED 0x0000

#define DNS_REGISTER 0x0001
#define DNS_UNREGISTER 0x0002

// Given as the timeout, it makes DdeClientTransaction return without waiting; the outcome comes to
// the callback later as XTYP_XACT_COMPLETE.
#define TIMEOUT_ASYNC 0xFFFFFFFF
// The creator keeps ownership of such a data handle and has to release it with DdeFreeDataHandle
// itself.
#define HDATA_APPOWNED 0x0001

// Errors.
#define DMLERR_NO_ERROR 0
#define DMLERR_ADVACKTIMEOUT 0x4000
#define DMLERR_BUSY 0x4001
#define DMLERR_DATAACKTIMEOUT 0x4002
#define DMLERR_DLL_NOT_INITIALIZED 0x4003
#define DMLERR_DLL_USAGE 0x4004
#define DMLERR_EXECACKTIMEOUT 0x4005
#define DMLERR_INVALIDPARAMETER 0x4006
#define DMLERR_LOW_MEMORY 0x4007
// The codes skip 0x4008, so a table indexed by the code less 0x4000 has a gap at 8.
#define DMLERR_NOTPROCESSED 0x4009
#define DMLERR_NO_CONV_ESTABLISHED 0x400A
#define DMLERR_POKEACKTIMEOUT 0x400B
#define DMLERR_POSTMSG_FAILED 0x400C
#define DMLERR_REENTRANCY 0x400D
#define DMLERR_SERVER_DIED 0x400E
#define DMLERR_SYS_ERROR 0x400F
#define DMLERR_UNADVACKTIMEOUT 0x4010
#define DMLERR_UNFOUND_QUEUE_ID 0x4011

// One signature serves all transactions, and type decides which arguments mean something. The
// result is declared HDDEDATA even where the class calls for flags or a BOOL, so those have to be
// cast.
typedef HDDEDATA(CALLBACK* PFNCALLBACK)(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2,
                                         HDDEDATA data, DWORD data1, DWORD data2);

// The instance.
UINT DdeInitialize(DWORD* instance, PFNCALLBACK callback, DWORD commands, DWORD reserved);
BOOL DdeUninitialize(DWORD instance);
UINT DdeGetLastError(DWORD instance);

// String handles: one handle per text, compared without regard to case.
HSZ DdeCreateStringHandle(DWORD instance, LPCSTR text, int codePage);
BOOL DdeFreeStringHandle(DWORD instance, HSZ hsz);
// Adds a use to the handle, which needs a DdeFreeStringHandle of its own.
BOOL DdeKeepStringHandle(DWORD instance, HSZ hsz);
DWORD DdeQueryString(DWORD instance, HSZ hsz, LPSTR buffer, DWORD size, int codePage);
int DdeCmpStringHandles(HSZ a, HSZ b);

// Data handles.
HDDEDATA DdeCreateDataHandle(DWORD instance, const void* source, DWORD size, DWORD offset, HSZ item,
                             UINT format, UINT flags);
HDDEDATA DdeAddData(HDDEDATA data, const void* source, DWORD size, DWORD offset);
LPBYTE DdeAccessData(HDDEDATA data, DWORD* size);
// Ends the access begun by DdeAccessData; the pointer from that call must not be used afterwards.
BOOL DdeUnaccessData(HDDEDATA data);
DWORD DdeGetData(HDDEDATA data, void* destination, DWORD size, DWORD offset);
BOOL DdeFreeDataHandle(HDDEDATA data);

// Server side.
HDDEDATA DdeNameService(DWORD instance, HSZ service, HSZ reserved, UINT command);
BOOL DdePostAdvise(DWORD instance, HSZ topic, HSZ item);

// Client side.
// The format a name stands for as formats travel on the bus: "TEXT" for CF_TEXT and the
// standard names of the other predefined formats, without regard to case; else the
// clipboard's format of that name, registered when it is new. 0 for an empty name.
UINT DdeFormatOfName(LPCSTR name);
HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, const void* context);
HDDEDATA DdeClientTransaction(const void* data, DWORD size, HCONV conv, HSZ item, UINT format, UINT type,
                              DWORD timeout, DWORD* result);
BOOL DdeDisconnect(HCONV conv);

// Conversation lists: one conversation with every server that offers the service and
// topic (0 for any), as a wildcard connect finds them.
typedef DWORD HCONVLIST;

typedef struct tagCONVINFO {
    // The caller sets this to sizeof(CONVINFO) before calling DdeQueryConvInfo.
    DWORD cb;
    HSZ hszSvcPartner;
    HSZ hszServiceReq;
    HSZ hszTopic;
    UINT wStatus;
} CONVINFO;

HCONVLIST DdeConnectList(DWORD instance, HSZ service, HSZ topic, HCONVLIST previous, const void* context);
// Walks the list: start with previous 0, then pass the conversation last returned until the result
// is 0.
HCONV DdeQueryNextServer(HCONVLIST list, HCONV previous);
BOOL DdeDisconnectList(HCONVLIST list);
UINT DdeQueryConvInfo(HCONV conv, DWORD transaction, CONVINFO* info);
