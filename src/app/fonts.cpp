// The fonts of the layout, made, kept and freed here alone. The large font is a figure
// line's height and the small one half of it; both follow the client area's height.
//
// A figure wider than its line is drawn in a smaller size of the large font, so that it
// is always shown whole. The size is chosen for the widest text of the figure's length
// (every digit the widest one), so it holds while the figure keeps its number of
// characters: the time does not grow and shrink as its digits change. It is kept until
// the next size notification or until its line's text takes another length, so a
// running timer makes none per tick. Below a legible size the figure stays at that size
// and ends in "…".
#include "app/app.h"
#include "core/charges.h"

#define MIN_FIGURE_HEIGHT 8
#define FIGURE_TEXT_SIZE MONEY_TEXT_SIZE
#define BOLD_FROM 51  // a font taller than 50 pixels is bold

HFONT LargeFont, SmallFont;
int LargeHeight;

static HFONT FittedFonts[FIGURE_LINES];  // none: the large font itself
static int FittedLengths[FIGURE_LINES];  // the length each was chosen for; 0: none chosen
static BOOL FittedElided[FIGURE_LINES];  // even the legible minimum is too wide
static char WidestDigit;                 // in the large font; 0 until measured

int FontWeight(int height) { return height >= BOLD_FROM ? FW_BOLD : FW_NORMAL; }

static HFONT CreateArial(int height, int weight) {
    return CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_STROKE_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, "Arial");
}

static void ReportMissingFont(void) { MessageBox(NULL, "Couldn't find a font.", "DEBUG", MB_OK | MB_TASKMODAL); }

static int TextWidth(HDC hdc, HFONT font, LPCSTR text) {
    RECT extent = {0, 0, 0, 0};
    SelectObject(hdc, font);
    DrawText(hdc, text, -1, &extent, DT_CALCRECT);
    return extent.right;
}

static char FindWidestDigit(HDC hdc) {
    char widest = '0';
    int widestWidth = -1;
    for (char digit = '0'; digit <= '9'; ++digit) {
        const char text[2] = {digit, '\0'};
        int width = TextWidth(hdc, LargeFont, text);
        if (width > widestWidth) {
            widest = digit;
            widestWidth = width;
        }
    }
    return widest;
}

// The widest text of the figure's length: its digits all the widest digit.
static void WidestForm(HDC hdc, LPCSTR text, LPSTR widest, int size) {
    if (!WidestDigit) WidestDigit = FindWidestDigit(hdc);
    int i = 0;
    for (; text[i] != '\0' && i < size - 1; ++i) widest[i] = text[i] >= '0' && text[i] <= '9' ? WidestDigit : text[i];
    widest[i] = '\0';
}

static void ChooseFigureFont(HDC hdc, int line, LPCSTR text, int room) {
    char widest[FIGURE_TEXT_SIZE];
    WidestForm(hdc, text, widest, sizeof widest);
    int width = TextWidth(hdc, LargeFont, widest);
    if (width <= room || width <= 0) return;

    int least = LargeHeight < MIN_FIGURE_HEIGHT ? LargeHeight : MIN_FIGURE_HEIGHT;
    int height = LargeHeight * room / width;
    if (height >= LargeHeight) height = LargeHeight - 1;
    if (height < least) height = least;
    for (; height >= 1; --height) {
        HFONT font = CreateArial(height, FontWeight(LargeHeight));
        if (!font) return;
        BOOL fits = TextWidth(hdc, font, widest) <= room;
        if (fits || height <= least) {
            FittedFonts[line] = font;
            FittedElided[line] = !fits;
            return;
        }
        DeleteObject(font);
    }
}

HFONT FigureFont(HDC hdc, int line, LPCSTR text, const RECT* rect, UINT* format) {
    if (!LargeFont) return NULL;
    int length = lstrlen(text);
    if (FittedLengths[line] != length) {
        if (FittedFonts[line]) DeleteObject(FittedFonts[line]);
        FittedFonts[line] = NULL;
        FittedElided[line] = FALSE;
        FittedLengths[line] = length;
        ChooseFigureFont(hdc, line, text, rect->right - rect->left);
    }
    if (FittedElided[line]) *format |= DT_END_ELLIPSIS;
    return FittedFonts[line] ? FittedFonts[line] : LargeFont;
}

static void DeleteFittedFonts(void) {
    for (int line = 0; line < FIGURE_LINES; ++line) {
        if (FittedFonts[line]) DeleteObject(FittedFonts[line]);
        FittedFonts[line] = NULL;
        FittedLengths[line] = 0;
        FittedElided[line] = FALSE;
    }
    WidestDigit = 0;
}

static void ReplaceFont(HFONT* font, int height) {
    if (*font) DeleteObject(*font);
    *font = CreateArial(height, FontWeight(height));
    if (!*font) ReportMissingFont();
}

void SizeFonts(int largeHeight) {
    DeleteFittedFonts();
    LargeHeight = largeHeight;
    ReplaceFont(&LargeFont, largeHeight);
    ReplaceFont(&SmallFont, largeHeight >= 2 ? largeHeight / 2 : largeHeight);
}

void DeleteFonts(void) {
    DeleteFittedFonts();
    if (LargeFont) DeleteObject(LargeFont);
    if (SmallFont) DeleteObject(SmallFont);
    LargeFont = SmallFont = NULL;
}
