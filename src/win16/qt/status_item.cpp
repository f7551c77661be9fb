// The StatusNotifierItem at /StatusNotifierItem and its menu as a dbusmenu at /MenuBar,
// served on the main thread's loop from the state the peer last set: every property is
// read when asked, and a change is announced by its signal, sent at once, only when the
// peer set something new.
#include "qt/status_item.h"

#include <QCoreApplication>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "qt/bus_loop.h"
#include "qt/icon.h"

namespace win16::qt {
namespace {

// Both the watcher's bus name and its interface name; Register passes it in both places.
constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kMenuInterface[] = "com.canonical.dbusmenu";
constexpr char kItemPath[] = "/StatusNotifierItem";
// The object path Serve puts the menu at and the value the item's "Menu" property returns, so a
// panel that reads the one finds the other.
constexpr char kMenuPath[] = "/MenuBar";

// A drawing in ARGB32, each pixel's bytes in network order: (iiay).
struct Pixmap {
    int width = 0;
    int height = 0;
    // Four bytes a pixel, row after row with no padding, so its size is width * height * 4: a
    // 22x22 drawing takes 1936 bytes.
    std::vector<std::uint8_t> argb;
};

// One property of a menu item: a text, or a flag.
struct EntryProperty {
    // Not owned: Entry fills it from string literals, which outlive every list of properties.
    const char* name;
    std::string text;
    // Chooses which value is sent: "flag" as a boolean variant when set, "text" as a string
    // variant otherwise.
    bool isFlag = false;
    bool flag = false;
};
using EntryProperties = std::vector<EntryProperty>;

struct MessageUnref {
    void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

// Appends to a message and keeps the first error.
class Writer {
public:
    // Borrows the message; whoever made it keeps it alive and releases it.
    explicit Writer(sd_bus_message* m) : m_(m) {}
    template <typename... Values>
    Writer& Append(const char* types, Values... values) {
        // The values go through C varargs with nothing checked against "types": strings must come
        // as const char*, and a "b" is read as a full int, which is why flags are cast with int().
        if (result_ >= 0) result_ = sd_bus_message_append(m_, types, values...);
        return *this;
    }
    // Each Open needs its Close in the same chain. After an error both do nothing, so a chain can
    // run to its end and be checked once through Result.
    Writer& Open(char type, const char* contents) {
        if (result_ >= 0) result_ = sd_bus_message_open_container(m_, type, contents);
        return *this;
    }
    Writer& Close() {
        if (result_ >= 0) result_ = sd_bus_message_close_container(m_);
        return *this;
    }
    Writer& Bytes(const std::vector<std::uint8_t>& bytes) {
        if (result_ >= 0) result_ = sd_bus_message_append_array(m_, 'y', bytes.data(), bytes.size());
        return *this;
    }
    Writer& Pixmaps(const std::vector<Pixmap>& pixmaps) {
        Open('a', "(iiay)");
        // One struct per drawing; the last Close ends the struct, the one after the loop ends the
        // array. An empty list still gives a valid empty array.
        for (const Pixmap& p : pixmaps) Open('r', "iiay").Append("ii", p.width, p.height).Bytes(p.argb).Close();
        return Close();
    }
    Writer& Properties(const EntryProperties& properties) {
        Open('a', "{sv}");
        for (const EntryProperty& p : properties) {
            // A dictionary entry holds its key, then a variant whose signature must match the
            // value appended inside it. The Close after the value ends the variant, and the
            // separate one below ends the entry.
            Open('e', "sv").Append("s", p.name);
            if (p.isFlag) Open('v', "b").Append("b", int(p.flag)).Close();
            else Open('v', "s").Append("s", p.text.c_str()).Close();
            Close();
        }
        return Close();
    }
    int Result() const { return result_; }

private:
    sd_bus_message* m_;
    int result_ = 0;
};

// Sends a method's reply once the writer filled it.
template <typename Fill>
int Reply(sd_bus_message* call, Fill fill) {
    // The new message is handed to a smart pointer at once, so each return below drops this
    // function's reference, whether the reply was sent or not. The fill runs here, before Reply
    // returns, so callers may capture their locals by reference.
    sd_bus_message* raw = nullptr;
    int r = sd_bus_message_new_method_return(call, &raw);
    if (r < 0) return r;
    Message reply(raw);
    Writer writer(raw);
    fill(writer);
    // A reply that could not be filled is not sent; the negative result goes back through the
    // handler, and sd-bus answers the caller with an error instead.
    if (writer.Result() < 0) return writer.Result();
    return sd_bus_message_send(raw);
}

// Sets the error and returns the matching negative errno, so a handler can return this directly
// and sd-bus sends the error as the reply.
int NoSuch(sd_bus_error* error, const char* what) { return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, what); }

// Reads an array of strings at the message's current position. A read gives 1 for an element, 0 at
// the array's end and a negative value on failure, so the loop's last result tells the end from an
// error. The names are copied, as the pointers belong to the message. Success may be a positive
// number: callers test only for below zero.
int ReadNames(sd_bus_message* m, std::vector<std::string>& names) {
    int r = sd_bus_message_enter_container(m, 'a', "s");
    if (r < 0) return r;
    const char* name = nullptr;
    while ((r = sd_bus_message_read(m, "s", &name)) > 0) names.emplace_back(name);
    if (r < 0) return r;
    return sd_bus_message_exit_container(m);
}

// Reads an array of 32-bit ids in one go. The pointer leads into the message and the size is in
// bytes, hence the division: 12 bytes are 3 ids. The ids are copied out, so they do not depend on
// the message.
int ReadIds(sd_bus_message* m, std::vector<int>& ids) {
    const void* data = nullptr;
    size_t size = 0;
    int r = sd_bus_message_read_array(m, 'i', &data, &size);
    if (r < 0) return r;
    const auto* values = static_cast<const std::int32_t*>(data);
    ids.assign(values, values + size / sizeof(std::int32_t));
    return r;
}

// "&" marks the mnemonic in our menus and "_" in a dbusmenu's; "&&" is a plain "&".
std::string MenuLabel(const std::string& text) {
    // "Save &as_is" becomes "Save _as__is", and "A && B" becomes "A & B". A single "&" at the very
    // end has nothing to mark and is kept as it is. Working byte by byte does not break UTF-8,
    // since neither sign occurs inside a longer sequence.
    std::string label;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&') label += '_';
            label += text[i];
        } else if (text[i] == '_') {
            label += "__";
        } else {
            label += text[i];
        }
    }
    return label;
}

// An empty list of names means no filter, as the menu protocol has it; otherwise only the named
// properties stay, and names the item lacks are passed over.
EntryProperties Only(EntryProperties properties, const std::vector<std::string>& names) {
    if (names.empty()) return properties;
    std::erase_if(properties,
                  [&](const EntryProperty& p) { return std::find(names.begin(), names.end(), p.name) == names.end(); });
    return properties;
}

}  // namespace

// Both objects of the item. Menu items are numbered from 1 by their place; 0 is the
// menu itself. A click on an item of an older layout is checked by the API side against
// the menu offered now.
class StatusItemObject {
public:
    // The events object is only referred to, so it must outlive this one; the connection is owned.
    StatusItemObject(driver::NotifyIconEvents& events, std::unique_ptr<BusConnection> bus)
        : events_(events), bus_(std::move(bus)) {}
    ~StatusItemObject() {
        // The slots go while the connection still exists, as bus_ is destroyed only after this
        // body. From then on no handler can be called with a pointer to this object. A slot that
        // was never filled is null, which sd-bus accepts.
        sd_bus_slot_unref(itemSlot_);
        sd_bus_slot_unref(menuSlot_);
    }
    // Serve hands the object's address to sd-bus, so it must stay where it was made.
    StatusItemObject(const StatusItemObject&) = delete;
    StatusItemObject& operator=(const StatusItemObject&) = delete;

    // Must be set before Serve, which requests it, and before Register, which sends it to the
    // watcher.
    std::string serviceName;
    std::vector<Pixmap> pixmaps;
    std::string title;
    std::string tipTitle;
    std::string tipText;
    // A menu item's number is its index here plus one; the entry's own id is a different number
    // and is used only when a choice is reported.
    std::vector<driver::NotifyMenuEntry> menu;
    // Tells the menu's host which layout it has. SetMenu raises it before announcing, so the
    // signal and the next GetLayout carry the same number.
    unsigned revision = 1;

    bool Serve();
    // Sends a signal without arguments: it says only that something changed, and the panel then
    // reads the property. The new state must therefore be stored before this is called.
    void Announce(const char* path, const char* interface, const char* name) {
        sd_bus_emit_signal(bus_->get(), path, interface, name, nullptr);
        bus_->Rearm();
    }
    void AnnounceLayout() {
        // The 0 is the parent whose layout changed, the root, so the host is told to fetch the
        // whole menu again.
        sd_bus_emit_signal(bus_->get(), kMenuPath, kMenuInterface, "LayoutUpdated", "ui", revision, 0);
        bus_->Rearm();
    }
    void Register() {
        // The reply comes to Ignore, so a missing watcher goes without notice here. The call is
        // given no userdata, so a late reply does not touch this object.
        sd_bus_call_method_async(bus_->get(), nullptr, kWatcher, "/StatusNotifierWatcher", kWatcher,
                                 "RegisterStatusNotifierItem", Ignore, nullptr, "s", serviceName.c_str());
        bus_->Rearm();
    }

private:
    // Valid only because Serve registers both tables with "this" as userdata.
    static StatusItemObject& Of(void* userdata) { return *static_cast<StatusItemObject*>(userdata); }
    static int Ignore(sd_bus_message*, void*, sd_bus_error*) { return 0; }

    // The item's properties.
    static int Text(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void* self,
                    sd_bus_error*) {
        const std::string name = property;
        std::string value;
        // Names not listed here, such as IconName and AttentionIconName, are answered with an
        // empty string, which leaves the panel to the pixmaps.
        if (name == "Category") value = "ApplicationStatus";
        else if (name == "Id") value = QCoreApplication::applicationName().toStdString();
        else if (name == "Title") value = Of(self).title;
        else if (name == "Status") value = "Active";
        return sd_bus_message_append(reply, "s", value.c_str());
    }
    static int Icon(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void* self,
                    sd_bus_error*) {
        // Serves three properties: IconPixmap gives the drawings, the overlay and attention ones
        // an empty array.
        return Writer(reply).Pixmaps(std::string(property) == "IconPixmap" ? Of(self).pixmaps : std::vector<Pixmap>())
            .Result();
    }
    static int ToolTip(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* self,
                       sd_bus_error*) {
        const StatusItemObject& item = Of(self);
        // The struct's four parts are an icon name, icon drawings, a title and a text; the first
        // two are left empty, so the tip has no picture of its own.
        return Writer(reply)
            .Open('r', "sa(iiay)ss")
            .Append("s", "")
            .Pixmaps({})
            .Append("ss", item.tipTitle.c_str(), item.tipText.c_str())
            .Close()
            .Result();
    }
    static int Zero(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void*,
                    sd_bus_error*) {
        // One handler for WindowId, an integer, and ItemIsMenu, a boolean. Both are passed as an
        // int 0, but the type must match the one in the table.
        return sd_bus_message_append(reply, std::string(property) == "WindowId" ? "i" : "b", 0);
    }
    static int MenuPath(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                        sd_bus_error*) {
        return sd_bus_message_append(reply, "o", kMenuPath);
    }

    // The item's methods.
    static int Activate(sd_bus_message* m, void* self, sd_bus_error*) {
        // The reply is sent before the event is raised, so the panel does not wait for whatever
        // the click sets off. After Clicked only the local result is used.
        int r = sd_bus_reply_method_return(m, nullptr);
        Of(self).events_.Clicked();
        return r;
    }
    // Answers ContextMenu, SecondaryActivate and Scroll with an empty reply, so that the caller
    // gets no error.
    static int Nothing(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, nullptr); }

    // The menu's properties.
    static int MenuText(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void*,
                        sd_bus_error*) {
        return sd_bus_message_append(reply, "s", std::string(property) == "Status" ? "normal" : "ltr");
    }
    static int MenuVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                           sd_bus_error*) {
        return sd_bus_message_append(reply, "u", 3u);
    }
    static int ThemePath(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                         sd_bus_error*) {
        // For an array the varargs start with the number of elements; 0 makes it an empty list.
        return sd_bus_message_append(reply, "as", 0);
    }

    // Counts the root as known: with three entries, 0 to 3 are known, -1 and 4 are not.
    bool Known(int id) const { return id >= 0 && static_cast<size_t>(id) <= menu.size(); }

    // The id must be Known, as it indexes the menu unchecked. Only what differs from the
    // protocol's defaults is listed: a usable entry has just its label, and "enabled" appears, as
    // false, when the entry is grayed.
    EntryProperties Entry(int id) const {
        if (id == 0) return {{"children-display", "submenu"}};
        const driver::NotifyMenuEntry& entry = menu[static_cast<size_t>(id - 1)];
        if (entry.separator) return {{"type", "separator"}};
        EntryProperties properties{{"label", MenuLabel(entry.text)}};
        if (entry.grayed) properties.push_back({"enabled", {}, true, false});
        return properties;
    }

    void Click(int id, const std::string& event) {
        // Other events, such as "opened" or "hovered", are dropped. Known is asked again although
        // the callers have checked: in a group, an earlier click may have led to a shorter menu.
        // Separators and grayed entries are refused here too, whatever the host showed.
        if (id > 0 && Known(id) && event == "clicked") {
            const driver::NotifyMenuEntry& entry = menu[static_cast<size_t>(id - 1)];
            if (!entry.separator && !entry.grayed) events_.Chosen(entry.id);
        }
    }

    // The menu's methods.
    static int GetLayout(sd_bus_message* m, void* self, sd_bus_error* error) {
        const StatusItemObject& item = Of(self);
        int parent = 0, depth = 0;
        std::vector<std::string> names;
        int r = sd_bus_message_read(m, "ii", &parent, &depth);
        if (r < 0 || (r = ReadNames(m, names)) < 0) return r;
        if (!item.Known(parent)) return NoSuch(error, "No such menu item");
        // The layout is a struct of id, properties and children, each child being the same struct
        // inside a variant. The menu is flat, so only the root has children, and a depth of 0
        // leaves them out; -1, for no limit, and 1 give the same result. With two entries the root
        // 0 is followed by the items 1 and 2.
        return Reply(m, [&](Writer& w) {
            w.Append("u", item.revision).Open('r', "ia{sv}av").Append("i", parent);
            w.Properties(Only(item.Entry(parent), names)).Open('a', "v");
            if (parent == 0 && depth != 0)
                for (size_t i = 0; i < item.menu.size(); ++i) {
                    const int id = static_cast<int>(i + 1);
                    w.Open('v', "(ia{sv}av)").Open('r', "ia{sv}av").Append("i", id);
                    // After the item's properties the three Close calls end its empty list of
                    // children, its struct and its variant.
                    w.Properties(Only(item.Entry(id), names)).Open('a', "v").Close().Close().Close();
                }
            w.Close().Close();
        });
    }
    static int GetGroupProperties(sd_bus_message* m, void* self, sd_bus_error*) {
        const StatusItemObject& item = Of(self);
        std::vector<int> ids;
        std::vector<std::string> names;
        int r = ReadIds(m, ids);
        if (r < 0 || (r = ReadNames(m, names)) < 0) return r;
        return Reply(m, [&](Writer& w) {
            w.Open('a', "(ia{sv})");
            // Ids the menu does not have are left out of the answer without an error.
            for (int id : ids)
                if (item.Known(id)) w.Open('r', "ia{sv}").Append("i", id).Properties(Only(item.Entry(id), names)).Close();
            w.Close();
        });
    }
    static int GetProperty(sd_bus_message* m, void* self, sd_bus_error* error) {
        const StatusItemObject& item = Of(self);
        int id = 0;
        const char* name = nullptr;
        int r = sd_bus_message_read(m, "is", &id, &name);
        if (r < 0) return r;
        // An unknown id and a property the item does not list both end as an empty list and give
        // the same error. With a single name to filter by, at most one property is left.
        EntryProperties properties = item.Known(id) ? Only(item.Entry(id), {name}) : EntryProperties();
        if (properties.empty()) return NoSuch(error, "No such property");
        const EntryProperty& p = properties.front();
        return Reply(m, [&](Writer& w) {
            if (p.isFlag) w.Open('v', "b").Append("b", int(p.flag)).Close();
            else w.Open('v', "s").Append("s", p.text.c_str()).Close();
        });
    }
    static int Event(sd_bus_message* m, void* self, sd_bus_error* error) {
        StatusItemObject& item = Of(self);
        int id = 0;
        const char* event = nullptr;
        // Only the id and the event's name are read; the data and the timestamp after them are not
        // used.
        int r = sd_bus_message_read(m, "is", &id, &event);
        if (r < 0) return r;
        if (!item.Known(id)) return NoSuch(error, "No such menu item");
        const std::string what = event;
        // Replied before the click is acted on, as in Activate; the event's name was copied above,
        // since the pointer belongs to the message.
        r = sd_bus_reply_method_return(m, nullptr);
        item.Click(id, what);
        return r;
    }
    // Works in three steps: read the whole group, reply with the ids that are unknown, then act on
    // the clicks. All ids are thus judged against the same menu, before any click can change it.
    // With three entries and events for 2 and 9, the reply lists 9 and then item 2 is clicked.
    static int EventGroup(sd_bus_message* m, void* self, sd_bus_error*) {
        StatusItemObject& item = Of(self);
        std::vector<int> unknown;
        std::vector<std::pair<int, std::string>> clicks;
        int r = sd_bus_message_enter_container(m, 'a', "(isvu)");
        if (r < 0) return r;
        // Gives 1 for each struct entered and 0 at the end of the array; the data and timestamp
        // must be skipped before the struct can be left.
        while ((r = sd_bus_message_enter_container(m, 'r', "isvu")) > 0) {
            int id = 0;
            const char* event = nullptr;
            if ((r = sd_bus_message_read(m, "is", &id, &event)) < 0 || (r = sd_bus_message_skip(m, "vu")) < 0 ||
                (r = sd_bus_message_exit_container(m)) < 0)
                return r;
            if (item.Known(id)) clicks.emplace_back(id, event);
            else unknown.push_back(id);
        }
        if (r < 0 || (r = sd_bus_message_exit_container(m)) < 0) return r;
        r = Reply(m, [&](Writer& w) {
            w.Open('a', "i");
            for (int id : unknown) w.Append("i", id);
            w.Close();
        });
        for (const auto& [id, event] : clicks) item.Click(id, event);
        return r;
    }
    static int AboutToShow(sd_bus_message* m, void*, sd_bus_error*) {
        int id = 0;
        int r = sd_bus_message_read(m, "i", &id);
        if (r < 0) return r;
        // Never asks the host to update first: SetMenu already announced any change when it was
        // made.
        return sd_bus_reply_method_return(m, "b", 0);
    }
    static int AboutToShowGroup(sd_bus_message* m, void* self, sd_bus_error*) {
        const StatusItemObject& item = Of(self);
        std::vector<int> ids;
        int r = ReadIds(m, ids);
        if (r < 0) return r;
        return Reply(m, [&](Writer& w) {
            // The first array, the items that need an update, is always empty, for the same reason
            // as in AboutToShow; the second lists the unknown ids.
            w.Open('a', "i").Close().Open('a', "i");
            for (int id : ids)
                if (!item.Known(id)) w.Append("i", id);
            w.Close();
        });
    }

    // Members rather than file constants because they name the private handlers; sd-bus keeps
    // using the tables while the slots live, so they are static.
    static const sd_bus_vtable kItemVtable[];
    static const sd_bus_vtable kMenuVtable[];

    driver::NotifyIconEvents& events_;
    std::unique_ptr<BusConnection> bus_;
    // Null until Serve fills them. If only the first table could be added, the destructor still
    // releases it.
    sd_bus_slot* itemSlot_ = nullptr;
    sd_bus_slot* menuSlot_ = nullptr;
};

// The item changes by its own signals, not by PropertiesChanged.
const sd_bus_vtable StatusItemObject::kItemVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Category", "s", Text, 0, 0),
    SD_BUS_PROPERTY("Id", "s", Text, 0, 0),
    SD_BUS_PROPERTY("Title", "s", Text, 0, 0),
    SD_BUS_PROPERTY("Status", "s", Text, 0, 0),
    SD_BUS_PROPERTY("WindowId", "i", Zero, 0, 0),
    SD_BUS_PROPERTY("IconName", "s", Text, 0, 0),
    SD_BUS_PROPERTY("IconPixmap", "a(iiay)", Icon, 0, 0),
    SD_BUS_PROPERTY("OverlayIconName", "s", Text, 0, 0),
    SD_BUS_PROPERTY("OverlayIconPixmap", "a(iiay)", Icon, 0, 0),
    SD_BUS_PROPERTY("AttentionIconName", "s", Text, 0, 0),
    SD_BUS_PROPERTY("AttentionIconPixmap", "a(iiay)", Icon, 0, 0),
    SD_BUS_PROPERTY("AttentionMovieName", "s", Text, 0, 0),
    SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)", ToolTip, 0, 0),
    SD_BUS_PROPERTY("ItemIsMenu", "b", Zero, 0, 0),
    SD_BUS_PROPERTY("Menu", "o", MenuPath, 0, 0),
    SD_BUS_METHOD_WITH_NAMES("ContextMenu", "ii", SD_BUS_PARAM(x) SD_BUS_PARAM(y), "", "", Nothing, 0),
    SD_BUS_METHOD_WITH_NAMES("Activate", "ii", SD_BUS_PARAM(x) SD_BUS_PARAM(y), "", "", Activate, 0),
    SD_BUS_METHOD_WITH_NAMES("SecondaryActivate", "ii", SD_BUS_PARAM(x) SD_BUS_PARAM(y), "", "", Nothing, 0),
    SD_BUS_METHOD_WITH_NAMES("Scroll", "is", SD_BUS_PARAM(delta) SD_BUS_PARAM(orientation), "", "", Nothing, 0),
    SD_BUS_SIGNAL("NewTitle", "", 0),
    SD_BUS_SIGNAL("NewIcon", "", 0),
    SD_BUS_SIGNAL("NewAttentionIcon", "", 0),
    SD_BUS_SIGNAL("NewOverlayIcon", "", 0),
    SD_BUS_SIGNAL("NewToolTip", "", 0),
    SD_BUS_SIGNAL_WITH_NAMES("NewStatus", "s", SD_BUS_PARAM(status), 0),
    SD_BUS_VTABLE_END,
};

// The signatures are a contract with the handlers: sd-bus checks a call's arguments against them
// before the handler runs, and each handler reads and writes exactly these types. The properties
// are marked constant because their handlers return fixed values; one that starts to depend on
// state must lose the mark.
const sd_bus_vtable StatusItemObject::kMenuVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Version", "u", MenuVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("TextDirection", "s", MenuText, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Status", "s", MenuText, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconThemePath", "as", ThemePath, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD_WITH_NAMES("GetLayout", "iias",
                             SD_BUS_PARAM(parentId) SD_BUS_PARAM(recursionDepth) SD_BUS_PARAM(propertyNames),
                             "u(ia{sv}av)", SD_BUS_PARAM(revision) SD_BUS_PARAM(layout), GetLayout, 0),
    SD_BUS_METHOD_WITH_NAMES("GetGroupProperties", "aias", SD_BUS_PARAM(ids) SD_BUS_PARAM(propertyNames),
                             "a(ia{sv})", SD_BUS_PARAM(properties), GetGroupProperties, 0),
    SD_BUS_METHOD_WITH_NAMES("GetProperty", "is", SD_BUS_PARAM(id) SD_BUS_PARAM(name), "v", SD_BUS_PARAM(value),
                             GetProperty, 0),
    SD_BUS_METHOD_WITH_NAMES("Event", "isvu",
                             SD_BUS_PARAM(id) SD_BUS_PARAM(eventId) SD_BUS_PARAM(data) SD_BUS_PARAM(timestamp), "",
                             "", Event, 0),
    SD_BUS_METHOD_WITH_NAMES("EventGroup", "a(isvu)", SD_BUS_PARAM(events), "ai", SD_BUS_PARAM(idErrors),
                             EventGroup, 0),
    SD_BUS_METHOD_WITH_NAMES("AboutToShow", "i", SD_BUS_PARAM(id), "b", SD_BUS_PARAM(needUpdate), AboutToShow, 0),
    SD_BUS_METHOD_WITH_NAMES("AboutToShowGroup", "ai", SD_BUS_PARAM(ids), "aiai",
                             SD_BUS_PARAM(updatesNeeded) SD_BUS_PARAM(idErrors), AboutToShowGroup, 0),
    SD_BUS_SIGNAL_WITH_NAMES("ItemsPropertiesUpdated", "a(ia{sv})a(ias)",
                             SD_BUS_PARAM(updatedProps) SD_BUS_PARAM(removedProps), 0),
    SD_BUS_SIGNAL_WITH_NAMES("LayoutUpdated", "ui", SD_BUS_PARAM(revision) SD_BUS_PARAM(parent), 0),
    SD_BUS_SIGNAL_WITH_NAMES("ItemActivationRequested", "iu", SD_BUS_PARAM(id) SD_BUS_PARAM(timestamp), 0),
    SD_BUS_VTABLE_END,
};

// Both objects are added before the name is requested, so whoever finds the name finds them in
// place. True means only that the request was sent, not that the name was granted; with no
// callback given, sd-bus closes the connection if it is refused.
bool StatusItemObject::Serve() {
    sd_bus* bus = bus_->get();
    if (sd_bus_add_object_vtable(bus, &itemSlot_, kItemPath, kItemInterface, kItemVtable, this) < 0 ||
        sd_bus_add_object_vtable(bus, &menuSlot_, kMenuPath, kMenuInterface, kMenuVtable, this) < 0)
        return false;
    // Asked before the item registers: the watcher, which the request reaches first,
    // finds the name owned.
    const bool asked = sd_bus_request_name_async(bus, nullptr, serviceName.c_str(), 0, nullptr, nullptr) >= 0;
    bus_->Rearm();
    return asked;
}

// When the bus cannot be opened or the objects cannot be served, object_ stays null and each other
// method returns at once, so callers need not check.
StatusItem::StatusItem(driver::NotifyIconEvents& events) {
    static int made = 0;
    // Keeps the names of several items in one process apart: the second item of process 4321 is
    // org.kde.StatusNotifierItem-4321-2.
    ++made;
    std::unique_ptr<BusConnection> bus = OpenSessionBus("status-item");
    if (!bus) return;
    auto object = std::make_unique<StatusItemObject>(events, std::move(bus));
    object->serviceName =
        "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(made);
    if (object->Serve()) object_ = std::move(object);
}

// Defined here because the header only declares StatusItemObject, and destroying it needs the full
// type.
StatusItem::~StatusItem() = default;

void StatusItem::SetPictures(const std::vector<std::span<const unsigned char>>& pngs) {
    if (!object_) return;
    std::vector<Pixmap> pixmaps;
    for (const auto& png : pngs) {
        const QImage argb = ReadPng(png.data(), png.size()).convertToFormat(QImage::Format_ARGB32);
        // A drawing that cannot be read is left out and the others are still used.
        if (argb.isNull()) continue;
        Pixmap pixmap{argb.width(), argb.height(), {}};
        // Widened before multiplying, so the product is not computed in int.
        pixmap.argb.reserve(static_cast<size_t>(argb.width()) * static_cast<size_t>(argb.height()) * 4);
        for (int y = 0; y < argb.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x) {
                const QRgb p = line[x];
                // Taken apart by channel rather than copied as memory, so the order is alpha, red,
                // green, blue on any machine: 0x80FF0000 gives the bytes 80 FF 00 00.
                pixmap.argb.insert(pixmap.argb.end(), {static_cast<std::uint8_t>(qAlpha(p)),
                                                       static_cast<std::uint8_t>(qRed(p)),
                                                       static_cast<std::uint8_t>(qGreen(p)),
                                                       static_cast<std::uint8_t>(qBlue(p))});
            }
        }
        pixmaps.push_back(std::move(pixmap));
    }
    // Replaces the whole set, even with an empty one. Neither this nor the other setters compare
    // with the old state; each call sends its signal, so leaving out repeated values is up to the
    // caller.
    object_->pixmaps = std::move(pixmaps);
    object_->Announce(kItemPath, kItemInterface, "NewIcon");
}

void StatusItem::SetTip(const std::string& tip) {
    if (!object_) return;
    const size_t split = tip.find('\n');
    object_->tipTitle = tip.substr(0, split);
    // "Timer\nfive\nsix" gives the title "Timer" and the text "five\nsix". Without a line break
    // the whole tip is the title; the check is needed then, as npos + 1 wraps to 0 and would
    // repeat the tip as its text.
    object_->tipText = split == std::string::npos ? std::string() : tip.substr(split + 1);
    object_->Announce(kItemPath, kItemInterface, "NewToolTip");
}

void StatusItem::SetTitle(const std::string& title) {
    if (!object_) return;
    object_->title = title;
    object_->Announce(kItemPath, kItemInterface, "NewTitle");
}

void StatusItem::SetMenu(const std::vector<driver::NotifyMenuEntry>& entries) {
    if (!object_) return;
    object_->menu = entries;
    // Raised before the announcement, which sends it; the first menu set goes out as revision 2.
    ++object_->revision;
    object_->AnnounceLayout();
}

void StatusItem::Register() {
    if (object_) object_->Register();
}

}  // namespace win16::qt
