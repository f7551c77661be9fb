// Basic types, handles and helpers of the platform's C-style API.
#pragma once

#include <cstddef>
#include <cstdint>

#define FAR
#define NEAR
#define PASCAL
#define CALLBACK
#define WINAPI
#define EXPORT

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef int32_t LONG;
typedef int16_t SHORT;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef BYTE* LPBYTE;
// As wide as a pointer, so a message parameter can carry an address as well as a number.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uint32_t COLORREF;

#define TRUE 1
#define FALSE 0

// Handles are opaque; the platform owns what they stand for.
typedef struct Win16Window* HWND;
typedef struct Win16Menu* HMENU;
typedef struct Win16Instance* HINSTANCE;
typedef struct Win16Accel* HACCEL;
typedef struct Win16Icon* HICON;
typedef struct Win16Cursor* HCURSOR;
typedef struct Win16Dc* HDC;
typedef struct Win16GdiObject* HGDIOBJ;
// Fonts and brushes share one type, so the compiler accepts one for the other and only the
// object's kind tells them apart at run time.
typedef HGDIOBJ HFONT;
typedef HGDIOBJ HBRUSH;
typedef struct Win16Global* HGLOBAL;
typedef HGLOBAL HANDLE;
typedef int HFILE;

typedef void (*FARPROC)(void);

typedef struct tagPOINT {
    int x;
    int y;
} POINT, *LPPOINT;

typedef struct tagRECT {
    int left;
    int top;
    int right;
    int bottom;
} RECT, *LPRECT;

typedef struct tagSIZE {
    int cx;
    int cy;
} SIZE;

inline WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
// HIWORD(0x12345678) is 0x1234; bits above the lower 32 are dropped.
inline WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline LONG MAKELONG(WORD low, WORD high) {
    // The high word is widened first, since a WORD would be promoted to int and 0x8000 shifted by
    // 16 does not fit there.
    return static_cast<LONG>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
// Going through DWORD prevents sign extension: with a 64-bit LPARAM, words 0 and 0x8000 give
// 0x80000000, not 0xFFFFFFFF80000000.
inline LPARAM MAKELPARAM(WORD low, WORD high) { return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(low, high))); }
// Red is the lowest byte: RGB(0x12, 0x34, 0x56) is 0x00563412.
inline COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
inline LPCSTR MAKEINTRESOURCE(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(id)); }
