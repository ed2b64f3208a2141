/*
 * Draws a display list with GDI. paint fills the background and hands each item to line_of, box_of
 * or text_of, by the alternative its variant holds. paint_buffered runs paint on a bitmap in
 * memory and copies the result, and paint_window puts that between BeginPaint and EndPaint. The
 * item helpers make their pens, brushes and fonts on the spot and delete them before they return.
 */
#include "displaylist.h"

#include <algorithm>
#include <string>
#include <variant>

#include "text.h"

namespace display {

COLORREF colour(progress::Rgb c) { return RGB(c.r, c.g, c.b); }

namespace {

int whole(double v) { return static_cast<int>(v + (v < 0 ? -0.5 : 0.5)); }

void line_of(HDC dc, const progress::Line& line)
{
    LOGBRUSH brush { BS_SOLID, colour(line.colour), 0 };
    // A width that rounds to 0 is drawn as 1, so that a line of 0.4 still shows.
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, std::max(1, whole(line.width)), &brush, 0, nullptr);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, static_cast<int>(line.x1), static_cast<int>(line.y1), nullptr);
    LineTo(dc, static_cast<int>(line.x2), static_cast<int>(line.y2));
    // The old pen goes back first, because a pen must not be deleted while a DC has it selected.
    SelectObject(dc, old);
    DeleteObject(pen);
}

void box_of(HDC dc, const progress::Box& box)
{
    if (box.fill) {
        // A fill covers its box exactly, as FillRect does, from its left and top edges to its
        // right and bottom ones.
        const RECT r { whole(box.x), whole(box.y), whole(box.x + box.w), whole(box.y + box.h) };
        HBRUSH brush = CreateSolidBrush(colour(*box.fill));
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
    if (box.stroke) {
        // The outline is centred on the box's edge: a frame of its width whose outer edge lies
        // half of it outside, drawn inside that outer rectangle.
        const int width = std::max(1, whole(box.stroke_width));
        // With x 10, w 20 and a stroke of 2, half is 1 and the rectangle runs from 9 to 31; the
        // pen stays inside it and covers 9 to 11 and 29 to 31.
        const double half = box.stroke_width / 2;
        HPEN pen = CreatePen(PS_INSIDEFRAME, width, colour(*box.stroke));
        HGDIOBJ old_pen = SelectObject(dc, pen), old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, whole(box.x - half), whole(box.y - half), whole(box.x + box.w + half), whole(box.y + box.h + half));
        SelectObject(dc, old_pen);
        SelectObject(dc, old_brush);
        DeleteObject(pen);
    }
}

void text_of(HDC dc, const progress::Text& label)
{
    HFONT font = CreateFontW(-whole(label.size), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Arial");
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    SetTextColor(dc, colour(label.colour));
    SetTextAlign(dc,
        TA_TOP | (label.anchor == progress::Anchor::Start ? TA_LEFT : label.anchor == progress::Anchor::Middle ? TA_CENTER : TA_RIGHT));
    const std::wstring words = text::widen(label.text);
    // The text hangs from its top edge, so half the font's height is taken off to centre it on y:
    // y 100 and a height of 17 start it at 92.
    TextOutW(dc, static_cast<int>(label.x), static_cast<int>(label.y) - metrics.tmHeight / 2, words.c_str(), static_cast<int>(words.size()));
    SelectObject(dc, old);
    DeleteObject(font);
}

} // namespace

void paint(HDC dc, const RECT& area, const progress::DisplayList& list)
{
    HBRUSH back = CreateSolidBrush(colour(list.background));
    FillRect(dc, &area, back);
    DeleteObject(back);
    SetBkMode(dc, TRANSPARENT);
    for (const progress::Item& item : list.items) {
        if (const auto* line = std::get_if<progress::Line>(&item))
            line_of(dc, *line);
        else if (const auto* box = std::get_if<progress::Box>(&item))
            box_of(dc, *box);
        else if (const auto* label = std::get_if<progress::Text>(&item))
            text_of(dc, *label);
    }
}

void paint_buffered(HDC dc, const RECT& area, const progress::DisplayList& list)
{
    const int width = area.right - area.left, height = area.bottom - area.top;
    HDC memory = CreateCompatibleDC(dc);
    // Made to match dc, not the memory DC: a new memory DC holds a monochrome bitmap, and a match
    // for that would lose the colours.
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(dc, std::max(1, width), std::max(1, height)) : nullptr;
    if (!bitmap) {
        if (memory)
            DeleteDC(memory);
        paint(dc, area, list);
        return;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    const RECT local { 0, 0, width, height };
    paint(memory, local, list);
    BitBlt(dc, area.left, area.top, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

void paint_window(HWND hwnd, const std::function<progress::DisplayList(const RECT& client)>& picture)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    paint_buffered(dc, client, picture(client));
    EndPaint(hwnd, &ps);
}

} // namespace display
