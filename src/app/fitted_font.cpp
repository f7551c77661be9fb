// A figure wider than its line is drawn in a smaller size of the large font, so that it
// is always shown whole. A fitted font is kept until the next size notification or
// until its line's text takes another width, so a running timer makes none per tick.
#include "app/app.h"

static HFONT FittedFonts[FIGURE_LINES];
static int FittedWidths[FIGURE_LINES];  // the width in the large font each was made for

static int TextWidth(HDC hdc, HFONT font, LPCSTR text) {
    RECT extent = {0, 0, 0, 0};
    SelectObject(hdc, font);
    DrawText(hdc, text, -1, &extent, DT_CALCRECT);
    return extent.right;
}

HFONT FigureFont(HDC hdc, int line, LPCSTR text, const RECT* rect) {
    int room = rect->right - rect->left;
    if (!LargeFont) return NULL;
    int width = TextWidth(hdc, LargeFont, text);
    if (width <= room) return LargeFont;
    if (FittedFonts[line] && FittedWidths[line] == width) return FittedFonts[line];

    if (FittedFonts[line]) DeleteObject(FittedFonts[line]);
    FittedFonts[line] = NULL;
    FittedWidths[line] = width;
    for (int height = LargeHeight * room / width; height >= 1; --height) {
        HFONT font = CreateArial(height, FontWeight(LargeHeight));
        if (!font) break;
        if (TextWidth(hdc, font, text) <= room) {
            FittedFonts[line] = font;
            break;
        }
        DeleteObject(font);
    }
    return FittedFonts[line] ? FittedFonts[line] : LargeFont;
}

void DeleteFittedFonts(void) {
    for (int line = 0; line < FIGURE_LINES; ++line) {
        if (FittedFonts[line]) DeleteObject(FittedFonts[line]);
        FittedFonts[line] = NULL;
        FittedWidths[line] = 0;
    }
}
