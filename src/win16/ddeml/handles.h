// String handles and data handles, shared by every instance of the process.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win16/ddeml.h"

namespace win16::dde {

using Bytes = std::vector<unsigned char>;

// Names compare as the program's lstrcmpi does: ASCII letters without regard to case.
std::string FoldCase(std::string_view text);

// A new reference to the one handle of the text; 0 for the empty text.
HSZ AcquireString(std::string_view text);
// One more reference to a handle that exists; the handle, or 0 when it does not.
HSZ RetainString(HSZ hsz);
// Drops one reference; false when the handle does not exist.
bool ReleaseString(HSZ hsz);
// Whether a handle of the text exists, in any letter case.
bool StringExists(std::string_view text);
// The text of a handle; nullptr when it does not exist, the empty text for 0.
const std::string* StringText(HSZ hsz);

// A reference held for the life of a scope.
class StringRef {
public:
    explicit StringRef(HSZ hsz = 0) : hsz_(hsz) {}
    StringRef(const StringRef&) = delete;
    StringRef& operator=(const StringRef&) = delete;
    ~StringRef() { ReleaseString(hsz_); }
    HSZ get() const { return hsz_; }
    HSZ release() {
        HSZ h = hsz_;
        hsz_ = 0;
        return h;
    }

private:
    HSZ hsz_;
};

struct DataObject {
    DWORD instance;
    Bytes bytes;
    HSZ item;
    UINT format;
    bool appOwned;
};

HDDEDATA NewData(DWORD instance, Bytes bytes, HSZ item, UINT format, bool appOwned);
DataObject* FindData(HDDEDATA data);
bool FreeData(HDDEDATA data);
// The bytes of a handle the callback replied with, which the platform takes over
// unless the program keeps it; nothing for 0 or a handle of another instance.
std::optional<Bytes> TakeReply(DWORD instance, HDDEDATA data);

}  // namespace win16::dde
