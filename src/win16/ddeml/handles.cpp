// String handles work like atoms: one handle per text, whatever the letter case, with a
// count of references. Data handles hold bytes with the item and format they belong to.
#include "ddeml/handles.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

#include "ddeml/instance.h"
#include "kernel/strings.h"

namespace win16::dde {
namespace {

// One live string. The text keeps the letter case of whoever acquired it first, while folded is
// the key of the same entry in StringsByText(), kept so that ReleaseString can remove both sides.
// The count is at least 1 as long as the entry exists.
struct StringEntry {
    std::string text;
    std::string folded;
    DWORD refs;
};

std::unordered_map<HSZ, StringEntry>& Strings() {
    static std::unordered_map<HSZ, StringEntry> strings;
    return strings;
}

// The reverse index of Strings(), from folded text to handle. AcquireString adds to both maps and
// ReleaseString removes from both, so the two stay in step.
std::unordered_map<std::string, HSZ>& StringsByText() {
    static std::unordered_map<std::string, HSZ> byText;
    return byText;
}

// The data of every instance, known to the instances from the first handle on.
class DataHandles final : public InstancePart {
public:
    DataHandles() { RegisterPart(*this); }
    void EndInstance(DWORD instance) override {
        // Data handles belong to one instance and go with it; string handles carry no instance and
        // stay until their references are dropped.
        std::erase_if(objects, [instance](const auto& entry) { return entry.second.instance == instance; });
    }
    std::map<HDDEDATA, DataObject> objects;
};

std::map<HDDEDATA, DataObject>& DataObjects() {
    static DataHandles handles;
    return handles.objects;
}

// Handles are not reused while the counter has not wrapped, so a stale handle rarely
// names a new object.
template <typename Map>
DWORD NextHandle(DWORD& counter, const Map& inUse) {
    // 0 is skipped because it means no handle. A counter at its largest value steps to 0, then to
    // 1, and on to 2 if 1 is still in use.
    do {
        ++counter;
    } while (counter == 0 || inUse.count(counter));
    return counter;
}

DWORD lastString = 0;
DWORD lastData = 0;

}  // namespace

std::string FoldCase(std::string_view text) {
    std::string folded(text);
    // 'Q' is 81, so 81 - 65 + 97 gives 113, which is 'q'. Bytes outside A to Z stay as they are.
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

HSZ AcquireString(std::string_view text) {
    if (text.empty()) return 0;
    std::string folded = FoldCase(text);
    auto found = StringsByText().find(folded);
    if (found != StringsByText().end()) {
        // Acquiring "Sheet1" and then "SHEET1" gives one handle with a count of 2, and its text
        // stays "Sheet1".
        ++Strings()[found->second].refs;
        return found->second;
    }
    HSZ hsz = NextHandle(lastString, Strings());
    // The entry starts with one reference, the caller's. The folded text is copied here and moved
    // away on the next line, so the two inserts must keep this order.
    Strings().emplace(hsz, StringEntry{std::string(text), folded, 1});
    StringsByText().emplace(std::move(folded), hsz);
    return hsz;
}

HSZ RetainString(HSZ hsz) {
    auto found = Strings().find(hsz);
    if (found == Strings().end()) return 0;
    ++found->second.refs;
    return hsz;
}

bool ReleaseString(HSZ hsz) {
    auto found = Strings().find(hsz);
    if (found == Strings().end()) return false;
    if (--found->second.refs == 0) {
        // The index entry goes first, because its key is read from the string entry erased next.
        StringsByText().erase(found->second.folded);
        Strings().erase(found);
    }
    return true;
}

bool StringExists(std::string_view text) { return StringsByText().count(FoldCase(text)) != 0; }

const std::string* StringText(HSZ hsz) {
    static const std::string empty;
    if (hsz == 0) return &empty;
    auto found = Strings().find(hsz);
    return found == Strings().end() ? nullptr : &found->second.text;
}

// The item handle is stored as given, with no reference added, so it lasts only as long as someone
// else holds it.
HDDEDATA NewData(DWORD instance, Bytes bytes, HSZ item, UINT format, bool appOwned) {
    HDDEDATA data = NextHandle(lastData, DataObjects());
    DataObjects().emplace(data, DataObject{instance, std::move(bytes), item, format, appOwned});
    return data;
}

DataObject* FindData(HDDEDATA data) {
    auto found = DataObjects().find(data);
    return found == DataObjects().end() ? nullptr : &found->second;
}

bool FreeData(HDDEDATA data) { return DataObjects().erase(data) == 1; }

std::optional<Bytes> TakeReply(DWORD instance, HDDEDATA data) {
    DataObject* object = FindData(data);
    if (!object || object->instance != instance) return std::nullopt;
    // An object the program owns is copied and stays for its next use. Otherwise the bytes are
    // moved out and the handle is freed, so it no longer exists after the reply.
    if (object->appOwned) return object->bytes;
    Bytes bytes = std::move(object->bytes);
    FreeData(data);
    return bytes;
}

}  // namespace win16::dde

using namespace win16::dde;

HSZ DdeCreateStringHandle(DWORD instance, LPCSTR text, int codePage) {
    if (!InstanceExists(instance)) return 0;
    if (!text || (codePage != CP_WINANSI && codePage != 0)) {
        SetError(instance, DMLERR_INVALIDPARAMETER);
        return 0;
    }
    return AcquireString(text);
}

BOOL DdeFreeStringHandle(DWORD instance, HSZ hsz) {
    if (!InstanceExists(instance)) return FALSE;
    if (ReleaseString(hsz)) return TRUE;
    SetError(instance, DMLERR_INVALIDPARAMETER);
    return FALSE;
}

BOOL DdeKeepStringHandle(DWORD instance, HSZ hsz) {
    if (!InstanceExists(instance)) return FALSE;
    if (RetainString(hsz)) return TRUE;
    SetError(instance, DMLERR_INVALIDPARAMETER);
    return FALSE;
}

DWORD DdeQueryString(DWORD instance, HSZ hsz, LPSTR buffer, DWORD size, int codePage) {
    if (!InstanceExists(instance)) return 0;
    const std::string* text = StringText(hsz);
    if (!text || (codePage != CP_WINANSI && codePage != 0)) {
        SetError(instance, DMLERR_INVALIDPARAMETER);
        return 0;
    }
    if (!buffer) return static_cast<DWORD>(text->size());
    // Without this check size - 1 would wrap round to a huge length.
    if (size == 0) return 0;
    size_t length = win16::FitText(*text, size - 1);
    std::memcpy(buffer, text->data(), length);
    buffer[length] = '\0';
    return static_cast<DWORD>(length);
}

int DdeCmpStringHandles(HSZ a, HSZ b) {
    if (a == b) return 0;
    const std::string* ta = StringText(a);
    const std::string* tb = StringText(b);
    std::string fa = ta ? FoldCase(*ta) : std::string();
    std::string fb = tb ? FoldCase(*tb) : std::string();
    int order = fa.compare(fb);
    if (order == 0) order = a < b ? -1 : 1;  // distinct handles never stand for one text
    return order < 0 ? -1 : 1;
}

HDDEDATA DdeCreateDataHandle(DWORD instance, const void* source, DWORD size, DWORD offset, HSZ item, UINT format,
                             UINT flags) {
    if (!InstanceExists(instance)) return 0;
    Bytes bytes(size);
    // The offset counts into the source, not into the new object. Without a source the object
    // keeps its zero bytes, to be filled later.
    if (source && size) std::memcpy(bytes.data(), static_cast<const unsigned char*>(source) + offset, size);
    return NewData(instance, std::move(bytes), item, format, (flags & HDATA_APPOWNED) != 0);
}

HDDEDATA DdeAddData(HDDEDATA data, const void* source, DWORD size, DWORD offset) {
    DataObject* object = FindData(data);
    if (!object) return 0;
    // Here the offset counts into the object, which grows but never shrinks: 3 bytes at offset 6
    // of a 4-byte object make the end 9, with bytes 4 and 5 left zero. Growing may move the
    // storage, so a pointer from DdeAccessData must be fetched again.
    size_t end = static_cast<size_t>(offset) + size;
    if (object->bytes.size() < end) object->bytes.resize(end);
    if (source && size) std::memcpy(object->bytes.data() + offset, source, size);
    return data;
}

LPBYTE DdeAccessData(HDDEDATA data, DWORD* size) {
    DataObject* object = FindData(data);
    if (!object) return nullptr;
    if (size) *size = static_cast<DWORD>(object->bytes.size());
    // An empty object still gives a pointer the caller may compare with null.
    static unsigned char none;
    return object->bytes.empty() ? &none : object->bytes.data();
}

BOOL DdeUnaccessData(HDDEDATA data) { return FindData(data) ? TRUE : FALSE; }

DWORD DdeGetData(HDDEDATA data, void* destination, DWORD size, DWORD offset) {
    DataObject* object = FindData(data);
    if (!object) return 0;
    if (!destination) return static_cast<DWORD>(object->bytes.size());
    // This also keeps the subtraction below from wrapping. With 10 bytes, offset 8 and size 5, the
    // count is 2.
    if (offset >= object->bytes.size()) return 0;
    size_t count = std::min<size_t>(size, object->bytes.size() - offset);
    std::memcpy(destination, object->bytes.data() + offset, count);
    return static_cast<DWORD>(count);
}

BOOL DdeFreeDataHandle(HDDEDATA data) { return FreeData(data) ? TRUE : FALSE; }
