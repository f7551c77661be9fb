"""The spreadsheet's side of a timer's live figures: the function KBX(file; item), whose
cells follow the running timer, and the command that pastes a timer's copied link."""
import threading

import unohelper
from com.sun.star.frame import FeatureStateEvent, XDispatch, XDispatchProvider
from com.sun.star.lang import IllegalArgumentException, Locale, XInitialization, XServiceInfo
from com.sun.star.sheet import ResultEvent, XVolatileResult
from org.kobaltix.calc import XFunctions

import kobaltix_links

FUNCTIONS = "org.kobaltix.calc.Functions"
PASTE = "org.kobaltix.calc.PasteTimerLink"
PASTE_URL = "org.kobaltix.calc:PasteTimerLink"
ELAPSED = "[HH]:MM:SS"

links = kobaltix_links.Links()
_results = {}  # (topic, item) -> the one result every cell of that link shares
_results_lock = threading.Lock()


class Result(unohelper.Base, XVolatileResult):
    """A link's value as the cells see it: each listener, one per set of cells, hears
    each new value. None shows #N/A: no running timer has the file."""

    def __init__(self, topic, item):
        self.topic, self.item = topic, item
        self.listeners = []
        self.lock = threading.Lock()

    def addResultListener(self, listener):
        with self.lock:
            first = not self.listeners
            self.listeners.append(listener)
        value = links.watch(self.topic, self.item, self.changed) if first else links.value(self.topic, self.item)
        listener.modified(self.event(value))

    def removeResultListener(self, listener):
        with self.lock:
            if listener not in self.listeners:
                return
            self.listeners.remove(listener)
            last = not self.listeners
        if last:
            links.unwatch(self.topic, self.item, self.changed)

    def changed(self, value):
        with self.lock:
            listeners = list(self.listeners)
        event = self.event(value)
        for listener in listeners:
            try:
                listener.modified(event)
            except Exception:  # cells that have gone meanwhile
                self.removeResultListener(listener)

    def event(self, value):
        return ResultEvent(self, value)


class Functions(unohelper.Base, XFunctions, XServiceInfo):
    def __init__(self, context):
        self.context = context

    def kbx(self, file, item):
        name = kobaltix_links.item_of(item)
        if name is None:
            raise IllegalArgumentException("the item is Total, Time, Cost or AddIn", self, 2)
        topic = kobaltix_links.topic_of(file) if file.strip() else ""
        if not topic or not kobaltix_links.valid_topic(topic):
            raise IllegalArgumentException("no timer file can have this name", self, 1)
        key = (topic, name)
        # Calc asks again at each recalculation: the same result keeps the same link.
        with _results_lock:
            result = _results.get(key)
            if result is None:
                result = _results[key] = Result(*key)
        return result

    def getImplementationName(self):
        return FUNCTIONS

    def supportsService(self, name):
        return name in self.getSupportedServiceNames()

    def getSupportedServiceNames(self):
        return ("com.sun.star.sheet.AddIn",)


def timer_link(context):
    """The (topic, item) of the timer link on the clipboard, or None. A link is the
    service, topic and item, each ended by a zero byte."""
    clipboard = context.ServiceManager.createInstanceWithContext(
        "com.sun.star.datatransfer.clipboard.SystemClipboard", context)
    contents = clipboard.getContents()
    if contents is None:
        return None
    for flavor in contents.getTransferDataFlavors():
        if flavor.MimeType.split(";", 1)[0].strip() != "Link":
            continue
        data = contents.getTransferData(flavor)
        raw = data.value if hasattr(data, "value") else data
        if not isinstance(raw, bytes):
            return None
        parts = raw.split(b"\0")
        if len(parts) < 3 or parts[0].upper() != b"KBX":
            return None
        try:
            topic = parts[1].decode("utf-8")
        except UnicodeDecodeError:  # a path named on an older system, as the bus names it
            topic = parts[1].decode("cp1252", "replace")
        item = kobaltix_links.item_of(parts[2].decode("ascii", "replace"))
        if not topic or not kobaltix_links.valid_topic(topic) or item is None:
            return None
        return topic, item
    return None


def formula(topic, item):
    """The cell's formula for a link: text in a formula doubles its quotes."""
    return '=KBX("%s";"%s")' % (topic.replace('"', '""'), item)


def time_format(document):
    """Hours past 24 as hours, as the timer shows them."""
    formats = document.getNumberFormats()
    locale = Locale("en", "US", "")
    key = formats.queryKey(ELAPSED, locale, False)
    return key if key != -1 else formats.addNew(ELAPSED, locale)


class PasteTimerLink(unohelper.Base, XDispatchProvider, XDispatch, XInitialization, XServiceInfo):
    """Edit, Paste Timer Link: the copied timer figure as a live cell."""

    def __init__(self, context):
        self.context = context
        self.frame = None
        self.listeners = []

    def initialize(self, arguments):
        if arguments:
            self.frame = arguments[0]

    def queryDispatch(self, url, target, flags):
        return self if url.Complete == PASTE_URL else None

    def queryDispatches(self, requests):
        return tuple(self.queryDispatch(r.FeatureURL, r.FrameName, r.SearchFlags) for r in requests)

    def dispatch(self, url, arguments):
        link = self._link()
        if link is None or self.frame is None:
            return
        document = self.frame.getController().getModel()
        selection = self.frame.getController().getSelection()
        if not selection.supportsService("com.sun.star.sheet.SheetCellRange"):
            return
        address = selection.getRangeAddress()
        sheet = document.Sheets.getByIndex(address.Sheet)
        cell = sheet.getCellByPosition(address.StartColumn, address.StartRow)
        cell.setFormula(formula(*link))  # the API's syntax, whatever the user's separators
        if link[1] == "Time":
            cell.setPropertyValue("NumberFormat", time_format(document))

    def addStatusListener(self, listener, url):
        self.listeners.append(listener)
        listener.statusChanged(self._state(url))

    def removeStatusListener(self, listener, url):
        if listener in self.listeners:
            self.listeners.remove(listener)

    def _link(self):
        try:
            return timer_link(self.context)
        except Exception:  # a clipboard owner that does not answer: no link
            return None

    def _state(self, url):
        return FeatureStateEvent(self, url, "", self._link() is not None, False, None)

    def getImplementationName(self):
        return PASTE

    def supportsService(self, name):
        return name in self.getSupportedServiceNames()

    def getSupportedServiceNames(self):
        return ("com.sun.star.frame.ProtocolHandler",)


g_ImplementationHelper = unohelper.ImplementationHelper()
g_ImplementationHelper.addImplementation(Functions, FUNCTIONS, ("com.sun.star.sheet.AddIn",))
g_ImplementationHelper.addImplementation(PasteTimerLink, PASTE, ("com.sun.star.frame.ProtocolHandler",))
