// The StatusNotifierItem at /StatusNotifierItem and its menu as a dbusmenu at /MenuBar,
// answered by hand from the state the peer last set: every property is read when asked,
// and a change is announced by its signal only when the peer set something new.
#include "qt/status_item.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QVariantMap>
#include <unistd.h>

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kMenuPath = QStringLiteral("/MenuBar");

// (iiay): a drawing in ARGB32, each pixel's bytes in network order.
struct Pixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};

// (sa(iiay)ss): icon name, drawings, title and text.
struct ToolTip {
    QString icon;
    QList<Pixmap> pixmaps;
    QString title;
    QString text;
};

// (ia{sv}): one menu item's properties.
struct MenuItem {
    int id = 0;
    QVariantMap properties;
};

// (ia{sv}av): a menu item with its children, each a variant of the same.
struct MenuLayout {
    int id = 0;
    QVariantMap properties;
    std::vector<MenuLayout> children;
};

}  // namespace

Q_DECLARE_METATYPE(Pixmap)
Q_DECLARE_METATYPE(ToolTip)
Q_DECLARE_METATYPE(MenuItem)
Q_DECLARE_METATYPE(MenuLayout)

namespace {

QDBusArgument& operator<<(QDBusArgument& arg, const Pixmap& p) {
    arg.beginStructure();
    arg << p.width << p.height << p.argb;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, Pixmap& p) {
    arg.beginStructure();
    arg >> p.width >> p.height >> p.argb;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const ToolTip& t) {
    arg.beginStructure();
    arg << t.icon << t.pixmaps << t.title << t.text;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, ToolTip& t) {
    arg.beginStructure();
    arg >> t.icon >> t.pixmaps >> t.title >> t.text;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuItem& item) {
    arg.beginStructure();
    arg << item.id << item.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MenuItem& item) {
    arg.beginStructure();
    arg >> item.id >> item.properties;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuLayout& layout) {
    arg.beginStructure();
    arg << layout.id << layout.properties;
    arg.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const MenuLayout& child : layout.children) arg << QDBusVariant(QVariant::fromValue(child));
    arg.endArray();
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MenuLayout& layout) {
    arg.beginStructure();
    arg >> layout.id >> layout.properties;
    arg.beginArray();
    layout.children.clear();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        layout.children.push_back(qdbus_cast<MenuLayout>(child.variant()));
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

void RegisterTypes() {
    static const bool done = [] {
        qDBusRegisterMetaType<Pixmap>();
        qDBusRegisterMetaType<QList<Pixmap>>();
        qDBusRegisterMetaType<ToolTip>();
        qDBusRegisterMetaType<MenuItem>();
        qDBusRegisterMetaType<QList<MenuItem>>();
        qDBusRegisterMetaType<MenuLayout>();
        return true;
    }();
    (void)done;
}

// "&" marks the mnemonic in our menus and "_" in a dbusmenu's; "&&" is a plain "&".
QString MenuLabel(const std::string& utf8) {
    const QString text = QString::fromStdString(utf8);
    QString label;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            label += text[i] == u'&' ? QStringLiteral("&") : QStringLiteral("_") + text[i];
        } else if (text[i] == u'_') {
            label += QStringLiteral("__");
        } else {
            label += text[i];
        }
    }
    return label;
}

const char kItemIntrospection[] = R"xml(<interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="OverlayIconName" type="s" access="read"/>
  <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionIconName" type="s" access="read"/>
  <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionMovieName" type="s" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewAttentionIcon"/>
  <signal name="NewOverlayIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus"><arg name="status" type="s"/></signal>
</interface>
)xml";

const char kMenuIntrospection[] = R"xml(<interface name="com.canonical.dbusmenu">
  <property name="Version" type="u" access="read"/>
  <property name="TextDirection" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconThemePath" type="as" access="read"/>
  <method name="GetLayout"><arg name="parentId" type="i" direction="in"/><arg name="recursionDepth" type="i" direction="in"/><arg name="propertyNames" type="as" direction="in"/><arg name="revision" type="u" direction="out"/><arg name="layout" type="(ia{sv}av)" direction="out"/></method>
  <method name="GetGroupProperties"><arg name="ids" type="ai" direction="in"/><arg name="propertyNames" type="as" direction="in"/><arg name="properties" type="a(ia{sv})" direction="out"/></method>
  <method name="GetProperty"><arg name="id" type="i" direction="in"/><arg name="name" type="s" direction="in"/><arg name="value" type="v" direction="out"/></method>
  <method name="Event"><arg name="id" type="i" direction="in"/><arg name="eventId" type="s" direction="in"/><arg name="data" type="v" direction="in"/><arg name="timestamp" type="u" direction="in"/></method>
  <method name="EventGroup"><arg name="events" type="a(isvu)" direction="in"/><arg name="idErrors" type="ai" direction="out"/></method>
  <method name="AboutToShow"><arg name="id" type="i" direction="in"/><arg name="needUpdate" type="b" direction="out"/></method>
  <method name="AboutToShowGroup"><arg name="ids" type="ai" direction="in"/><arg name="updatesNeeded" type="ai" direction="out"/><arg name="idErrors" type="ai" direction="out"/></method>
  <signal name="ItemsPropertiesUpdated"><arg name="updatedProps" type="a(ia{sv})"/><arg name="removedProps" type="a(ias)"/></signal>
  <signal name="LayoutUpdated"><arg name="revision" type="u"/><arg name="parent" type="i"/></signal>
  <signal name="ItemActivationRequested"><arg name="id" type="i"/><arg name="timestamp" type="u"/></signal>
</interface>
)xml";

}  // namespace

namespace win16::qt {

// Both objects of the item. Menu items are numbered from 1 by their place; 0 is the
// menu itself. A click on an item of an older layout is checked by the API side against
// the menu offered now.
class StatusItemObject final : public QDBusVirtualObject {
public:
    StatusItemObject(driver::NotifyIconEvents& events, QDBusConnection connection)
        : events_(events), connection_(std::move(connection)) {}

    QList<Pixmap> pixmaps;
    QString title;
    QString tipTitle;
    QString tipText;
    std::vector<driver::NotifyMenuEntry> menu;
    unsigned revision = 1;

    void Announce(const QString& path, const QString& interface, const QString& name,
                  const QVariantList& arguments = {}) {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
        signal.setArguments(arguments);
        connection_.send(signal);
    }

    QString introspect(const QString& path) const override {
        return QString::fromLatin1(path == kItemPath ? kItemIntrospection : kMenuIntrospection);
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage) return false;
        const bool item = message.path() == kItemPath;
        const QString member = message.member();
        const QVariantList args = message.arguments();
        QDBusMessage reply;
        if (message.interface() == kProperties) {
            const QVariantMap all = item ? ItemProperties() : MenuProperties();
            const QString ownInterface = item ? kItemInterface : kMenuInterface;
            if (member == QLatin1String("GetAll") && args.size() == 1) {
                reply = message.createReply(args[0].toString() == ownInterface ? all : QVariantMap());
            } else if (member == QLatin1String("Get") && args.size() == 2 && args[0].toString() == ownInterface &&
                       all.contains(args[1].toString())) {
                reply = message.createReply(QVariant::fromValue(QDBusVariant(all.value(args[1].toString()))));
            } else if (member == QLatin1String("Get")) {
                reply = message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                                                 QStringLiteral("No such property"));
            } else if (member == QLatin1String("Set")) {
                reply = message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly"),
                                                 QStringLiteral("The property is read-only"));
            } else {
                return false;
            }
        } else if (item && message.interface() == kItemInterface) {
            if (member == QLatin1String("Activate")) events_.Clicked();
            else if (member != QLatin1String("ContextMenu") && member != QLatin1String("SecondaryActivate") &&
                     member != QLatin1String("Scroll"))
                return false;
            reply = message.createReply();
        } else if (!item && message.interface() == kMenuInterface) {
            if (!MenuCall(message, member, args, reply)) return false;
        } else {
            return false;
        }
        connection.send(reply);
        return true;
    }

private:
    QVariantMap ItemProperties() const {
        ToolTip tip{QString(), {}, tipTitle, tipText};
        return {
            {QStringLiteral("Category"), QStringLiteral("ApplicationStatus")},
            {QStringLiteral("Id"), QCoreApplication::applicationName()},
            {QStringLiteral("Title"), title},
            {QStringLiteral("Status"), QStringLiteral("Active")},
            {QStringLiteral("WindowId"), 0},
            {QStringLiteral("IconName"), QString()},
            {QStringLiteral("IconPixmap"), QVariant::fromValue(pixmaps)},
            {QStringLiteral("OverlayIconName"), QString()},
            {QStringLiteral("OverlayIconPixmap"), QVariant::fromValue(QList<Pixmap>())},
            {QStringLiteral("AttentionIconName"), QString()},
            {QStringLiteral("AttentionIconPixmap"), QVariant::fromValue(QList<Pixmap>())},
            {QStringLiteral("AttentionMovieName"), QString()},
            {QStringLiteral("ToolTip"), QVariant::fromValue(tip)},
            {QStringLiteral("ItemIsMenu"), false},
            {QStringLiteral("Menu"), QVariant::fromValue(QDBusObjectPath(kMenuPath))},
        };
    }

    static QVariantMap MenuProperties() {
        return {
            {QStringLiteral("Version"), 3u},
            {QStringLiteral("TextDirection"), QStringLiteral("ltr")},
            {QStringLiteral("Status"), QStringLiteral("normal")},
            {QStringLiteral("IconThemePath"), QStringList()},
        };
    }

    QVariantMap EntryProperties(int id) const {
        if (id == 0) return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
        const driver::NotifyMenuEntry& entry = menu[static_cast<size_t>(id - 1)];
        if (entry.separator) return {{QStringLiteral("type"), QStringLiteral("separator")}};
        QVariantMap properties{{QStringLiteral("label"), MenuLabel(entry.text)}};
        if (entry.grayed) properties.insert(QStringLiteral("enabled"), false);
        return properties;
    }

    bool Known(int id) const { return id >= 0 && static_cast<size_t>(id) <= menu.size(); }

    static QVariantMap Only(QVariantMap properties, const QStringList& names) {
        if (names.isEmpty()) return properties;
        for (auto it = properties.begin(); it != properties.end();)
            it = names.contains(it.key()) ? std::next(it) : properties.erase(it);
        return properties;
    }

    void Click(int id, const QString& event) {
        if (id > 0 && Known(id) && event == QLatin1String("clicked")) {
            const driver::NotifyMenuEntry& entry = menu[static_cast<size_t>(id - 1)];
            if (!entry.separator && !entry.grayed) events_.Chosen(entry.id);
        }
    }

    bool MenuCall(const QDBusMessage& message, const QString& member, const QVariantList& args,
                  QDBusMessage& reply) {
        const QString sig = message.signature();
        if (member == QLatin1String("GetLayout") && sig == QLatin1String("iias")) {
            const int parent = args[0].toInt();
            if (!Known(parent)) return Error(message, reply, "No such menu item");
            const QStringList names = args[2].toStringList();
            MenuLayout layout{parent, Only(EntryProperties(parent), names), {}};
            if (parent == 0 && args[1].toInt() != 0)
                for (size_t i = 0; i < menu.size(); ++i) {
                    const int id = static_cast<int>(i + 1);
                    layout.children.push_back(MenuLayout{id, Only(EntryProperties(id), names), {}});
                }
            reply = message.createReply({revision, QVariant::fromValue(layout)});
        } else if (member == QLatin1String("GetGroupProperties") && sig == QLatin1String("aias")) {
            QList<MenuItem> items;
            const QStringList names = args[1].toStringList();
            for (int id : qdbus_cast<QList<int>>(args[0]))
                if (Known(id)) items.append(MenuItem{id, Only(EntryProperties(id), names)});
            reply = message.createReply(QVariant::fromValue(items));
        } else if (member == QLatin1String("GetProperty") && sig == QLatin1String("is")) {
            const int id = args[0].toInt();
            const QVariantMap properties = Known(id) ? EntryProperties(id) : QVariantMap();
            if (!properties.contains(args[1].toString())) return Error(message, reply, "No such property");
            reply = message.createReply(QVariant::fromValue(QDBusVariant(properties.value(args[1].toString()))));
        } else if (member == QLatin1String("Event") && sig == QLatin1String("isvu")) {
            const int id = args[0].toInt();
            if (!Known(id)) return Error(message, reply, "No such menu item");
            reply = message.createReply();
            Click(id, args[1].toString());
        } else if (member == QLatin1String("EventGroup") && sig == QLatin1String("a(isvu)")) {
            QList<int> unknown;
            const QDBusArgument events = args[0].value<QDBusArgument>();
            events.beginArray();
            std::vector<std::pair<int, QString>> clicks;
            while (!events.atEnd()) {
                int id = 0;
                QString event;
                QDBusVariant data;
                uint timestamp = 0;
                events.beginStructure();
                events >> id >> event >> data >> timestamp;
                events.endStructure();
                if (Known(id)) clicks.emplace_back(id, event);
                else unknown.append(id);
            }
            events.endArray();
            reply = message.createReply(QVariant::fromValue(unknown));
            for (const auto& [id, event] : clicks) Click(id, event);
        } else if (member == QLatin1String("AboutToShow") && sig == QLatin1String("i")) {
            reply = message.createReply(false);
        } else if (member == QLatin1String("AboutToShowGroup") && sig == QLatin1String("ai")) {
            QList<int> unknown;
            for (int id : qdbus_cast<QList<int>>(args[0]))
                if (!Known(id)) unknown.append(id);
            reply = message.createReply({QVariant::fromValue(QList<int>()), QVariant::fromValue(unknown)});
        } else {
            return false;
        }
        return true;
    }

    static bool Error(const QDBusMessage& message, QDBusMessage& reply, const char* text) {
        reply = message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                         QString::fromLatin1(text));
        return true;
    }

    driver::NotifyIconEvents& events_;
    QDBusConnection connection_;
};

StatusItem::StatusItem(driver::NotifyIconEvents& events) {
    RegisterTypes();
    static int made = 0;
    ++made;
    const auto pid = static_cast<long long>(getpid());
    connectionName_ = QStringLiteral("kbx-status-item-%1").arg(made);
    serviceName_ = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(pid).arg(made);
    QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_);
    object_ = std::make_unique<StatusItemObject>(events, connection);
    connection.registerVirtualObject(kItemPath, object_.get());
    connection.registerVirtualObject(kMenuPath, object_.get());
    connection.registerService(serviceName_);
}

StatusItem::~StatusItem() {
    {
        QDBusConnection connection(connectionName_);
        connection.unregisterObject(kItemPath);
        connection.unregisterObject(kMenuPath);
    }
    QDBusConnection::disconnectFromBus(connectionName_);
}

void StatusItem::SetPictures(const std::vector<QImage>& images) {
    QList<Pixmap> pixmaps;
    for (const QImage& image : images) {
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        Pixmap pixmap{argb.width(), argb.height(), QByteArray()};
        pixmap.argb.reserve(argb.width() * argb.height() * 4);
        for (int y = 0; y < argb.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x) {
                const QRgb p = line[x];
                pixmap.argb.append(static_cast<char>(qAlpha(p)));
                pixmap.argb.append(static_cast<char>(qRed(p)));
                pixmap.argb.append(static_cast<char>(qGreen(p)));
                pixmap.argb.append(static_cast<char>(qBlue(p)));
            }
        }
        pixmaps.append(pixmap);
    }
    object_->pixmaps = pixmaps;
    object_->Announce(kItemPath, kItemInterface, QStringLiteral("NewIcon"));
}

void StatusItem::SetTip(const QString& tip) {
    const qsizetype split = tip.indexOf(u'\n');
    object_->tipTitle = split < 0 ? tip : tip.left(split);
    object_->tipText = split < 0 ? QString() : tip.mid(split + 1);
    object_->Announce(kItemPath, kItemInterface, QStringLiteral("NewToolTip"));
}

void StatusItem::SetTitle(const QString& title) {
    object_->title = title;
    object_->Announce(kItemPath, kItemInterface, QStringLiteral("NewTitle"));
}

void StatusItem::SetMenu(const std::vector<driver::NotifyMenuEntry>& entries) {
    object_->menu = entries;
    ++object_->revision;
    object_->Announce(kMenuPath, kMenuInterface, QStringLiteral("LayoutUpdated"), {object_->revision, 0});
}

void StatusItem::Register() {
    QDBusMessage call = QDBusMessage::createMethodCall(kWatcher, QStringLiteral("/StatusNotifierWatcher"), kWatcher,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << serviceName_;
    QDBusConnection(connectionName_).asyncCall(call);
}

}  // namespace win16::qt
