// The DDEML callback of the server and the renderers of the System topic and of
// every topic's TopicItemList and Formats items.
#pragma once

#include "win16.h"

HDDEDATA CALLBACK EXPORT STDDDECALLBACK(UINT type, UINT format, HCONV conversation, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                        DWORD data1, DWORD data2);

HDDEDATA RenderTopicList(WORD format, HSZ topic, HSZ item);
HDDEDATA RenderItemList(WORD format, HSZ topic, HSZ item);
HDDEDATA RenderAllFormats(WORD format, HSZ topic, HSZ item);
HDDEDATA RenderTopicFormats(WORD format, HSZ topic, HSZ item);
HDDEDATA RenderProtocols(WORD format, HSZ topic, HSZ item);
