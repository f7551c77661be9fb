/*
 * Records what reaches the windows of one test class and lets a test answer messages in place of
 * the default handling. SetUp registers the class with its menu, accelerators and icon once per
 * process and clears the static record and hook before each test. MakeWindow collects the handles
 * that TearDown destroys. A test drives its windows with Pump, then looks at the result through
 * SeenOf, Order or Image.
 */
#include "support/window_fixture.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include <QBuffer>

#include "qt/frame_peer.h"

std::vector<Seen> WindowTest::seen;
std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> WindowTest::answer;

namespace {

// Recording comes first, so answered messages are listed too. The inner test asks whether the
// optional holds a value, not what it is: an answer of 0 counts and keeps DefWindowProc out.
LRESULT CALLBACK TestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowTest::seen.push_back(Seen{hwnd, message, wParam, lParam});
    if (WindowTest::answer)
        if (auto result = WindowTest::answer(hwnd, message, wParam, lParam)) return *result;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A popup's items follow it directly, up to the one with MF_END. On Help that flag closes the menu
// bar instead, and its own item still comes after it.
const MenuResourceItem kMenuItems[] = {
    {MF_POPUP, 0, "&File"},     {0, 10, "&Open..."},
    {MF_SEPARATOR, 0, nullptr}, {MF_END, 11, "E&xit"},
    {MF_POPUP, 0, "&Set"},      {MF_END, 20, "&Always On Top"},
    {0, 30, "C&alc!"},          {MF_POPUP | MF_END, 0, "&Help"},
    {MF_END, 40, "&Contents"},
};
const MenuResource kMenus[] = {{"TESTMENU", kMenuItems, static_cast<int>(std::size(kMenuItems))}};

const AcceleratorResourceEntry kAccelEntries[] = {
    {FVIRTKEY | FALT | FNOINVERT, 'T', 301},
    {0, 3, 302},
    {FALT | FNOINVERT, 'c', 303},
    {FVIRTKEY | FCONTROL, VK_INSERT, 304},
};
const AcceleratorResource kAccels[] = {{"TESTACC", kAccelEntries, static_cast<int>(std::size(kAccelEntries))}};

// A red square, made as PNG bytes at start-up.
QByteArray redPng;
// Not const, as MakeIcon fills it at run time; SetUp does that before it hands the table over.
IconImage iconImages[1];
const IconResource kIcons[] = {{"TESTICON", iconImages, 1}};

const ResourceTable kTable = {kMenus, 1, kAccels, 1, nullptr, 0, nullptr, 0, kIcons, 1, ""};

void MakeIcon() {
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QBuffer out(&redPng);
    out.open(QIODevice::WriteOnly);
    red.save(&out, "PNG");
    // The pointer leads into redPng's own buffer, so redPng must stay unchanged from here on.
    iconImages[0] =
        IconImage{reinterpret_cast<const unsigned char*>(redPng.constData()), static_cast<size_t>(redPng.size())};
}

}  // namespace

std::optional<LRESULT> FloodBlue(HWND hwnd, UINT msg, WPARAM, LPARAM) {
    if (msg != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps;
    // BeginPaint also validates the window; without it WM_PAINT would keep coming.
    HDC dc = BeginPaint(hwnd, &ps);
    RECT all;
    GetClientRect(hwnd, &all);
    HBRUSH blue = CreateSolidBrush(kBlue);
    FillRect(dc, &all, blue);
    DeleteObject(blue);
    EndPaint(hwnd, &ps);
    return 0;
}

// Compared by channel because COLORREF and QRgb order them differently: blue is 0x00FF0000 in the
// first and 0x0000FF in the low bytes of the second. Alpha is ignored.
bool IsBlue(QRgb p) { return qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 255; }
bool IsWhite(QRgb p) { return qRed(p) == 255 && qGreen(p) == 255 && qBlue(p) == 255; }

void WindowTest::SetUp() {
    static bool registered = false;
    if (!registered) {
        MakeIcon();
        SetResourceTable(nullptr, &kTable);
        WNDCLASS wc{};
        // Without this style a quick second click arrives as another WM_LBUTTONDOWN, not as
        // WM_LBUTTONDBLCLK.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = TestProc;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = CreateSolidBrush(RGB(255, 255, 255));
        wc.lpszMenuName = "TESTMENU";
        wc.lpszClassName = "TESTWND";
        ASSERT_NE(RegisterClass(&wc), 0);
        registered = true;
    }
    seen.clear();
    answer = nullptr;
    automation::ClearPaints();
}

void WindowTest::TearDown() {
    // The hook is still set here, so it also gets the messages of the destruction; the record is
    // cleared last because these add to it.
    for (HWND w : windows) DestroyWindow(w);
    automation::ProcessEvents();
    answer = nullptr;
    seen.clear();
}

HWND WindowTest::MakeWindow(DWORD style, int width, int height) {
    HWND w = CreateWindow("TESTWND", "Test", style, 10, 10, width, height, nullptr, nullptr, nullptr, nullptr);
    windows.push_back(w);
    return w;
}

HWND WindowTest::ShownAndPainted() {
    HWND w = MakeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    Pump();
    automation::ClearPaints();
    Forget();
    return w;
}

// Not added to the list of windows, since a child is destroyed with its parent. For a child the
// menu argument carries the control identifier.
HWND WindowTest::MakeButton(HWND parent, int id, const char* text, DWORD style) {
    return CreateWindow("Button", text, style, 10, 10, 80, 30, parent,
                        reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
}

std::vector<Seen> WindowTest::SeenOf(UINT message) const {
    std::vector<Seen> out;
    std::copy_if(seen.begin(), seen.end(), std::back_inserter(out),
                 [&](const Seen& s) { return message == 0 || s.message == message; });
    return out;
}

// Keeps arrival order and repeats, whatever the order of kinds: size, paint, move, size asked for
// {move, size} gives size, move, size.
std::vector<UINT> WindowTest::Order(std::initializer_list<UINT> kinds) const {
    std::vector<UINT> out;
    for (const Seen& s : seen)
        if (std::find(kinds.begin(), kinds.end(), s.message) != kinds.end()) out.push_back(s.message);
    return out;
}

void WindowTest::Pump(int milliseconds, HACCEL accel) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // PeekMessage has already removed the quit message, so it is posted again for
                // whoever fetches next.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            // Commands go to the first window the test made. A translated key must skip the
            // dispatch, or the window would get it as a key as well.
            if (accel && TranslateAccelerator(windows.empty() ? nullptr : windows.front(), accel, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        // Checked only after the queue is empty, so a time of 0 still delivers everything that
        // waits.
        if (std::chrono::steady_clock::now() >= end) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

QImage WindowTest::Image(HWND hwnd) const {
    const win16::qt::FramePeer* frame = win16::qt::FramePeerOf(hwnd);
    // A window without a frame peer gives a null image.
    return frame ? frame->Image() : QImage();
}
