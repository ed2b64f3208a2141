// The presentation layer's rules, which every front-end draws by: places and sizes at a dpi,
// the sheet's cells and hit-testing, the alignment and highlight of cells, the caret after a
// program text, UTF-8 stepping and encoding, the navigation keys, the picture rule, and the accessible names and relations.

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_host.h"
#include "present/accessible.h"
#include "present/geometry.h"
#include "present/input.h"
#include "present/look.h"
#include "present/navigation.h"
#include "present/utf8.h"

using present::HAlign;
using present::Rect;
using present::VAlign;

TEST(geometry, controls_at_96_and_120_dpi)
{
    Launched w;
    Form1& f = w.form;
    const struct {
        const char* name;
        const rt::Control& control;
        int dpi;
        Rect in_container;
        Rect in_window;
    } cases[] = {
        { "Start at 96 dpi", f.cmdStart, 96, { 16, 144, 73, 25 }, { 16, 144, 73, 25 } },
        { "Start at 120 dpi", f.cmdStart, 120, { 20, 180, 91, 31 }, { 20, 180, 91, 31 } },
        // An option button lies in its frame: each level rounds by itself.
        { "Short in the frame at 96 dpi", f.Option1(0), 96, { 8, 24, 65, 17 }, { 16, 40, 65, 17 } },
        { "Long in the frame at 120 dpi", f.Option1(2), 120, { 10, 90, 81, 21 }, { 20, 110, 81, 21 } },
        // The grid is as high as its Height (1600 twips after the first layout), not its design.
        { "grid at 96 dpi", f.MSFlexGrid1, 96, { 104, 24, 374, 107 }, { 104, 24, 374, 107 } },
        { "grid at 120 dpi", f.MSFlexGrid1, 120, { 130, 30, 467, 133 }, { 130, 30, 467, 133 } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(present::control_rect(c.control, { c.dpi, c.dpi }), c.in_container) << c.name;
        EXPECT_EQ(present::window_rect(c.control, { c.dpi, c.dpi }), c.in_window) << c.name;
    }
    EXPECT_EQ(present::client_rect(f, {}), (Rect { 0, 0, 510, 373 }));
}

TEST(geometry, sheet_edges_and_hits)
{
    Launched w;
    const present::SheetGeometry sheet(w.form.MSFlexGrid1, {});
    // 500 twips are 33.3 px: each edge is its sum of twips rounded once, so none drifts.
    EXPECT_EQ(sheet.col_left(1), 33);
    EXPECT_EQ(sheet.col_left(3), 100);
    EXPECT_EQ(sheet.col_left(11), 367);
    EXPECT_EQ(sheet.row_top(4), 107);
    EXPECT_EQ(sheet.cell_rect(2, 3), (Rect { 100, 53, 33, 27 }));
    EXPECT_TRUE(sheet.cell_rect(4, 0).empty()); // beyond the last row
    const struct {
        const char* name;
        int x, y;
        present::SheetGeometry::Cell cell;
    } hits[] = {
        { "the corner's first pixel", 0, 0, { 0, 0 } },
        { "a cell's last pixel", 32, 26, { 0, 0 } },
        { "the next cell's first", 33, 27, { 1, 1 } },
        { "the last cell", 366, 106, { 3, 10 } },
        { "right of the columns", 367, 50, { 1, -1 } },
        { "below the rows", 50, 107, { -1, 1 } },
        { "left of the sheet", -1, 10, { 0, -1 } },
    };
    for (const auto& h : hits)
        EXPECT_EQ(sheet.cell_at(h.x, h.y), h.cell) << h.name;
}

// The sum of widths that a program may give the grid can pass what a twips value holds; the far
// edges then stay at the largest one rather than wrap round to the left of the sheet.
TEST(geometry, edges_beyond_the_twips_range_are_clamped)
{
    Launched w;
    rt::FlexGrid& g = w.form.MSFlexGrid1;
    g.set_ColWidth(1, std::numeric_limits<std::int32_t>::max());
    g.set_ColWidth(2, std::numeric_limits<std::int32_t>::max());
    const present::SheetGeometry sheet(g, {});
    const int far = present::to_pixels(std::numeric_limits<std::int32_t>::max(), 96);
    EXPECT_EQ(sheet.col_left(2), far);
    EXPECT_EQ(sheet.col_left(3), far);
    EXPECT_EQ(sheet.col_left(11), far);
    EXPECT_TRUE(sheet.cell_rect(1, 3).empty());
}

TEST(geometry, a_picture_is_drawn_at_its_own_size_and_cut_off_by_its_box)
{
    Launched w;
    const struct {
        int dpi;
        Rect clip;
    } cases[] = { { 96, { 0, 0, 33, 29 } }, { 120, { 0, 0, 41, 36 } }, { 144, { 0, 0, 49, 43 } } };
    for (const auto& c : cases) {
        const present::PictureDrawing drawing = present::picture_drawing(w.form.pic1, { c.dpi, c.dpi });
        EXPECT_EQ(drawing.image, (Rect { 0, 0, 32, 32 })) << c.dpi;
        EXPECT_EQ(drawing.clip, c.clip) << c.dpi;
    }
}

// After each event the front-end redraws what changed: the cells written, and the cells that the
// current cell left and entered; a new length redraws the whole sheet.
TEST(geometry, a_record_redraws_the_cells_it_touched)
{
    using Cell = present::SheetGeometry::Cell;
    Launched w;
    Form1& f = w.form;
    present::SheetRedraw redraw(f.MSFlexGrid1);
    const auto after_last = [&] { return redraw.after(w.host.updates.back()); };

    f.click(f.cmdStart);
    const present::SheetRedraw::Cells start = after_last();
    EXPECT_FALSE(start.whole);
    const auto has = [&](Cell cell) { return std::count(start.cells.begin(), start.cells.end(), cell) == 1; };
    for (const rt::CellChange& cell : w.host.updates.back().cells)
        EXPECT_TRUE(has({ cell.row, cell.col })) << "each cell written, once: " << cell.row << "," << cell.col;
    EXPECT_TRUE(has({ 1, 1 })) << "the current cell, whose look follows the focus that Start moved";
    for (const Cell& cell : start.cells)
        EXPECT_TRUE(f.MSFlexGrid1.contains(cell.row, cell.col));
    EXPECT_EQ(redraw.drawn_current(), (Cell { 1, 1 }));

    const int sum = std::stoi(f.MSFlexGrid1.text_at(1, 0)) + std::stoi(f.MSFlexGrid1.text_at(0, 1));
    type(f, std::to_string(sum) + "\r");
    const present::SheetRedraw::Cells right = after_last();
    EXPECT_TRUE(right.current_moved);
    EXPECT_EQ(right.cells, (std::vector<Cell> { { 1, 1 }, { 1, 2 } })) << "the answer's cell, then the next one";
    EXPECT_EQ(redraw.drawn_current(), (Cell { 1, 2 }));

    f.click(f.Option1(1));
    const present::SheetRedraw::Cells longer = after_last();
    EXPECT_TRUE(longer.whole);
    EXPECT_TRUE(longer.cells.empty());
}

TEST(look, general_alignment_puts_numbers_right)
{
    const struct {
        const char* text;
        HAlign h;
    } cases[] = {
        { "7", HAlign::Right },
        { "  12 ", HAlign::Right },
        { "-3", HAlign::Right },
        { "+3.5", HAlign::Right },
        { ".5", HAlign::Right },
        { "1.2.3", HAlign::Left },
        { "-", HAlign::Left },
        { ".", HAlign::Left },
        { "", HAlign::Left },
        { "   ", HAlign::Left },
        { "1e3", HAlign::Left },
        { "x", HAlign::Left },
        { "1 2", HAlign::Left },
        // Eight digits and more, which are read eight at a time, with what may break them.
        { "12345678901234567", HAlign::Right },
        { " 1234567890.12345678 ", HAlign::Right },
        { "12345678:2345678", HAlign::Left },
        { "12345678/2345678", HAlign::Left },
        { "1234567\xd9\xa3" "12345678", HAlign::Left }, // an Arabic-Indic 3 among them
        { "1234567890123456 ", HAlign::Right },
        { "123456789012345x", HAlign::Left },
    };
    for (const auto& c : cases)
        EXPECT_EQ(present::cell_alignment(rt::CellAlign::General, c.text), (present::TextAlign { c.h, VAlign::Centre }))
            << '"' << c.text << '"';
    // A long text is read by blocks of digits first: what lies in, between and after the blocks
    // counts the same.
    const std::string digits(1000, '7');
    const struct {
        const char* name;
        std::string text;
        HAlign h;
    } long_cases[] = {
        { "digits", digits, HAlign::Right },
        { "digits and a point after the blocks", digits + ".5", HAlign::Right },
        { "a point inside a block", digits.substr(0, 300) + "." + digits.substr(0, 300), HAlign::Right },
        { "two points in different blocks", digits.substr(0, 300) + "." + digits + "." + "1", HAlign::Left },
        { "a letter inside a block", digits.substr(0, 100) + "a" + digits, HAlign::Left },
        { "a letter at the end", digits + "x", HAlign::Left },
        { "a blank inside", digits + " " + digits, HAlign::Left },
    };
    for (const auto& c : long_cases)
        EXPECT_EQ(present::cell_alignment(rt::CellAlign::General, c.text), (present::TextAlign { c.h, VAlign::Centre })) << c.name;
    // Every other alignment is what it says, whatever the text.
    EXPECT_EQ(present::cell_alignment(rt::CellAlign::CenterCenter, "7"), (present::TextAlign { HAlign::Centre, VAlign::Centre }));
    EXPECT_EQ(present::cell_alignment(rt::CellAlign::RightBottom, "x"), (present::TextAlign { HAlign::Right, VAlign::Bottom }));
    EXPECT_EQ(present::cell_alignment(rt::CellAlign::LeftTop, "7"), (present::TextAlign { HAlign::Left, VAlign::Top }));
}

TEST(look, the_current_cell_is_lit_by_highlight_and_the_forms_focus)
{
    const struct {
        const char* name;
        int highlight;
        int focus_rect;
        bool grid_focused;
        bool lit;
        bool framed;
    } cases[] = {
        { "HighLight 1 lights it without the focus", 1, 0, false, true, false },
        { "HighLight 1 with the focus", 1, 0, true, true, false },
        { "HighLight 2 without the focus", 2, 0, false, false, false },
        { "HighLight 2 with the focus", 2, 0, true, true, false },
        { "HighLight 0 never", 0, 0, true, false, false },
        { "FocusRect 1 frames it while focused", 0, 1, true, false, true },
        { "FocusRect 1 without the focus", 0, 1, false, false, false },
    };
    for (const auto& c : cases) {
        FakeHost host;
        Form1 form(host);
        form.start();
        rt::FlexGrid& g = form.MSFlexGrid1;
        g.on_got_focus = nullptr; // let the grid keep the focus
        if (c.grid_focused)
            g.SetFocus();
        g.set_HighLight(c.highlight);
        g.set_FocusRect(c.focus_rect);
        const present::CellLook look = present::cell_look(g, 1, 1);
        EXPECT_EQ(look.highlighted, c.lit) << c.name;
        EXPECT_EQ(look.back, c.lit ? g.BackColorSel : g.BackColor) << c.name;
        EXPECT_EQ(look.focus_frame, c.framed) << c.name;
        // A cell that is not current, and a header cell, never are.
        EXPECT_FALSE(present::cell_look(g, 1, 2).highlighted) << c.name;
        EXPECT_EQ(present::cell_look(g, 0, 1).back, g.BackColorFixed) << c.name;
        EXPECT_EQ(present::cell_look(g, 0, 1).line, g.GridColorFixed) << c.name;
    }
}

TEST(look, the_caret_goes_to_the_end_of_a_program_text)
{
    const struct {
        const char* name;
        std::string text;
        std::size_t caret;
    } cases[] = {
        { "empty", "", 0 },
        { "digits", "57", 2 },
        { "a two-byte letter", "\xC3\xA9" "5", 2 },
        { "a character beyond the BMP is two units", "\xF0\x9F\x98\x80", 2 },
        { "a three-byte one is one", "\xE2\x82\xAC", 1 },
    };
    for (const auto& c : cases) {
        Launched w;
        w.form.Text1.set_Text(c.text);
        const present::EntryView view = present::entry_view(w.form.Text1);
        EXPECT_EQ(view.text, c.text) << c.name;
        EXPECT_EQ(view.caret(), c.caret) << c.name;
    }
}

TEST(look, a_cell_draws_only_the_part_of_its_text_that_can_show)
{
    const std::string long_number = "1" + std::string(1'000'000, '0') + "7";
    // "é" is two bytes, "€" three: a cut never falls inside a character.
    const struct {
        std::string_view text;
        HAlign align;
        int room;
        std::string_view shown;
    } cases[] = {
        { "12", HAlign::Right, 29, "12" },
        { "abc", HAlign::Left, 0, "" },
        { "abcdef", HAlign::Left, 3, "abc" },
        { "abcdef", HAlign::Right, 3, "def" },
        { "abcdefgh", HAlign::Centre, 2, "cdef" },
        { "\xC3\xA9\xC3\xA9\xC3\xA9", HAlign::Left, 2, "\xC3\xA9\xC3\xA9" },
        { "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", HAlign::Right, 2, "\xE2\x82\xAC\xE2\x82\xAC" },
        { long_number, HAlign::Right, 29, std::string_view(long_number).substr(long_number.size() - 29) },
        { long_number, HAlign::Left, 29, std::string_view(long_number).substr(0, 29) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(present::shown_text(c.text, c.align, c.room), c.shown) << c.text.substr(0, 20) << " in " << c.room;
    // The middle of a long centred text, as many characters as fit and a few more.
    const std::string_view middle = present::shown_text(long_number, HAlign::Centre, 29);
    EXPECT_GE(middle.size(), 29u);
    EXPECT_LE(middle.size(), 33u);
    EXPECT_EQ(middle.data() + middle.size() / 2, long_number.data() + long_number.size() / 2);
}

TEST(utf8, steps_by_whole_characters_and_encodes_one_to_four_bytes)
{
    // "a" at 0, "é" at 1, "€" at 3, "😀" at 6 (two UTF-16 units), "b" at 10; 11 bytes.
    const std::string_view text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
                                  "b";
    const struct {
        std::size_t at, next, previous, start;
    } steps[] = {
        { 0, 1, 0, 0 },
        { 1, 3, 0, 1 },
        { 2, 3, 1, 1 }, // inside "é"
        { 3, 6, 1, 3 },
        { 8, 10, 6, 6 }, // inside "😀"
        { 10, 11, 6, 10 },
        { 11, 11, 10, 11 }, // the end
        { 20, 11, 10, 11 }, // past the end
    };
    for (const auto& s : steps) {
        EXPECT_EQ(present::next_char(text, s.at), s.next) << "next from " << s.at;
        EXPECT_EQ(present::previous_char(text, s.at), s.previous) << "previous from " << s.at;
        EXPECT_EQ(present::char_start(text, s.at), s.start) << "start of " << s.at;
    }
    EXPECT_EQ(present::chars_forward(text, 1, 2), 6u);
    EXPECT_EQ(present::chars_forward(text, 0, 99), text.size());
    EXPECT_EQ(present::chars_backward(text, text.size(), 2), 6u);
    EXPECT_EQ(present::chars_backward(text, 99, 1), 10u);
    EXPECT_EQ(present::chars_backward(text, text.size(), 99), 0u);

    EXPECT_EQ(present::utf16_length(text), 6u);
    EXPECT_EQ(present::bytes_of_units(text, 3), 6u);
    EXPECT_EQ(present::bytes_of_units(text, 4), 6u) << "a count inside a surrogate pair stops before it";
    EXPECT_EQ(present::bytes_of_units(text, 5), 10u);
    EXPECT_EQ(present::bytes_of_units(text, 99), text.size());

    // The first and last code point of each length.
    const struct {
        char32_t c;
        std::string_view bytes;
    } codes[] = {
        { U'\0', std::string_view("\0", 1) },
        { 0x7F, "\x7F" },
        { 0x80, "\xC2\x80" },
        { 0x7FF, "\xDF\xBF" },
        { 0x800, "\xE0\xA0\x80" },
        { 0xFFFD, "\xEF\xBF\xBD" },
        { 0xFFFF, "\xEF\xBF\xBF" },
        { 0x10000, "\xF0\x90\x80\x80" },
        { 0x10FFFF, "\xF4\x8F\xBF\xBF" },
    };
    for (const auto& c : codes) {
        std::string appended = "5";
        present::append_utf8(appended, c.c);
        EXPECT_EQ(appended, "5" + std::string(c.bytes)) << "U+" << std::hex << static_cast<std::uint32_t>(c.c);
    }
}

TEST(navigation, what_each_key_means)
{
    using present::Key;
    using present::Move;
    using K = rt::Kind;
    const struct {
        Key key;
        std::optional<rt::Kind> focused;
        Move move;
    } cases[] = {
        { Key::Tab, K::TextBox, Move::Tab },
        { Key::BackTab, std::nullopt, Move::BackTab },
        { Key::Enter, K::CommandButton, Move::Press },
        { Key::Space, K::OptionButton, Move::Press },
        { Key::Enter, K::TextBox, Move::None }, // the entry box's own: it checks the answer
        { Key::Space, K::TextBox, Move::None },
        { Key::Down, K::OptionButton, Move::NextOption },
        { Key::Right, K::OptionButton, Move::NextOption },
        { Key::Up, K::OptionButton, Move::PreviousOption },
        { Key::Left, K::OptionButton, Move::PreviousOption },
        { Key::Down, K::CommandButton, Move::None },
        { Key::Left, K::TextBox, Move::None },
    };
    for (const auto& c : cases)
        EXPECT_EQ(present::move_of(c.key, c.focused), c.move) << static_cast<int>(c.key);
}

// Both front-ends stepped among the option buttons in their own way: one left the starting
// button out of the cycle and could find no next one at all.
TEST(navigation, arrows_cycle_the_options_with_the_start_in_the_cycle)
{
    Launched w;
    Form1& f = w.form;
    EXPECT_EQ(&present::next_option(f, f.Option1(0), true), &f.Option1(1));
    EXPECT_EQ(&present::next_option(f, f.Option1(2), true), &f.Option1(0)); // round the end
    EXPECT_EQ(&present::next_option(f, f.Option1(0), false), &f.Option1(2));
    f.Option1(1).set_Visible(false); // a button that cannot take the focus is passed over
    EXPECT_EQ(&present::next_option(f, f.Option1(0), true), &f.Option1(2));
    f.Option1(2).set_Visible(false);
    EXPECT_EQ(&present::next_option(f, f.Option1(0), true), &f.Option1(0)); // alone in its cycle
}

TEST(navigation, keys_run_as_events_of_the_form)
{
    Launched w;
    Form1& f = w.form;
    EXPECT_TRUE(present::press(f, present::Key::Tab));
    EXPECT_EQ(f.focused(), &f.cmdEnd); // the tab order, not the screen
    EXPECT_TRUE(present::press(f, present::Key::BackTab));
    EXPECT_EQ(f.focused(), &f.cmdStart);
    EXPECT_TRUE(present::press(f, present::Key::Enter)); // Start
    EXPECT_EQ(f.focused(), &f.Text1);
    EXPECT_TRUE(f.Timer.Enabled());
    EXPECT_FALSE(present::press(f, present::Key::Enter)); // the entry box's own key
    f.click(f.Option1(0));
    EXPECT_TRUE(present::press(f, present::Key::Down));
    EXPECT_TRUE(f.Option1(1).Value());
    EXPECT_EQ(f.sheetRows.value(), 5);
    EXPECT_EQ(f.focused(), &f.Option1(1));
}

// What Form1's KeyPress never does, the key path must still answer alike: a filter that puts
// another character in a key's place, or a control code, and a form that takes no input.
TEST(key_path, replacements_and_a_form_that_takes_no_input)
{
    struct Filtered : rt::Form {
        explicit Filtered(rt::Host& host)
            : rt::Form(host)
        {
            box.on_key_press = [](rt::Integer& k) {
                if (k == 'a')
                    k = 0xE9; // é
                else if (k == 'b')
                    k = 8;
            };
        }
        rt::TextBox& box { create<rt::TextBox>("box") };
    };
    FakeHost host;
    Filtered form(host);
    form.start();
    using Action = present::KeyAnswer::Action;
    const auto typed = [&](const char* text) {
        present::KeyInput key;
        key.text = text;
        return present::type(form, form.box, key, 0);
    };
    EXPECT_EQ(typed("a"), (present::KeyAnswer { Action::Replace, "\xc3\xa9" }));
    EXPECT_EQ(typed("b"), (present::KeyAnswer { Action::Discard, {} })); // a control code shows as nothing
    EXPECT_EQ(typed("ca"), (present::KeyAnswer { Action::Replace, "c\xc3\xa9" }));
    EXPECT_EQ(typed("c"), (present::KeyAnswer { Action::Native, {} }));
    form.End();
    EXPECT_EQ(typed("c"), (present::KeyAnswer { Action::Discard, {} }));
    present::KeyInput tab;
    tab.key = present::KeyName::Tab;
    EXPECT_EQ(present::navigate(form, tab, 0).action, Action::Handled); // dropped, not the toolkit's
}

TEST(key_path, the_timer_and_the_focus_hand_back)
{
    Launched w;
    Form1& f = w.form;
    f.click(f.cmdStart);
    const rt::Millis due = *f.next_due();
    // Early: nothing ticks, and the timer is armed again for the same moment.
    const present::TimerAnswer early = present::timer_fired(f, due - 3);
    EXPECT_TRUE(early.arm);
    EXPECT_EQ(early.due, due);
    EXPECT_EQ(f.secCount.value(), 0);
    EXPECT_EQ(present::timer_fired(f, due).due, due + 1000);
    EXPECT_EQ(f.secCount.value(), 1);
    // The grid hands the focus back to the entry box: the native focus must follow it.
    EXPECT_TRUE(present::focus_moved(f, f.MSFlexGrid1, due));
    EXPECT_EQ(f.focused(), &f.Text1);
    EXPECT_FALSE(present::focus_moved(f, f.Text1, due)); // already the form's
    EXPECT_FALSE(present::focus_moved(f, f.cmdStop, due));
    EXPECT_EQ(f.focused(), &f.cmdStop);
}

TEST(effective_state, containers_hide_and_disable_what_they_hold)
{
    Launched w;
    Form1& f = w.form;
    f.Frame1.set_Visible(false);
    EXPECT_TRUE(f.Option1(0).Visible());
    EXPECT_FALSE(f.Option1(0).shown());
    EXPECT_FALSE(f.Option1(0).can_focus());
    f.Frame1.set_Visible(true);
    f.Frame1.set_Enabled(false);
    EXPECT_TRUE(f.Option1(0).shown());
    EXPECT_FALSE(f.Option1(0).usable());
    EXPECT_FALSE(f.Option1(0).can_focus());
    EXPECT_TRUE(f.cmdStart.usable()); // the window's own controls are not in the frame
}

TEST(effective_state, a_frames_state_restyles_what_it_holds)
{
    Launched w;
    Form1& f = w.form;
    f.Frame1.set_Enabled(false); // outside an event: the change waits in the pending record
    const rt::Update& record = f.pending();
    EXPECT_TRUE(present::restyled(record, f.Frame1));
    EXPECT_TRUE(present::restyled(record, f.Option1(2)));
    EXPECT_FALSE(present::restyled(record, f.cmdStart));
    rt::Update caption;
    caption.controls.push_back({ &f.Frame1, static_cast<std::uint16_t>(rt::Property::Caption) });
    EXPECT_TRUE(present::restyled(caption, f.Frame1));
    EXPECT_FALSE(present::restyled(caption, f.Option1(2))); // the caption is the frame's alone
}

TEST(geometry, the_focus_frame_and_the_entry_text_at_96_and_144_dpi)
{
    Launched w;
    // Cell (1, 1) is 34 x 26 pixels at 96 dpi with its grid lines, 50 x 40 at 144: the frame
    // lies one pixel inside the cell less its lines at both.
    EXPECT_EQ(present::SheetGeometry(w.form.MSFlexGrid1, { 96, 96 }).focus_frame(1, 1), (Rect { 34, 28, 31, 23 }));
    EXPECT_EQ(present::SheetGeometry(w.form.MSFlexGrid1, { 144, 144 }).focus_frame(1, 1), (Rect { 51, 41, 47, 37 }));
    EXPECT_TRUE(present::SheetGeometry(w.form.MSFlexGrid1, {}).focus_frame(0, 11).empty());
    EXPECT_EQ(present::entry_text_inset({ 96, 96 }), 3);
    EXPECT_EQ(present::entry_text_inset({ 144, 144 }), 4);
}

TEST(accessible, roles_names_and_the_label_of_the_entry_box)
{
    Launched w;
    Form1& f = w.form;
    const struct {
        const rt::Control& control;
        present::Role role;
        std::string name;
    } cases[] = {
        { f.cmdStart, present::Role::PushButton, "Start" },
        { f.Option1(1), present::Role::RadioButton, "Middle" },
        { f.Frame1, present::Role::Grouping, "Option" },
        { f.Label2, present::Role::Label, "Ans." },
        { f.Text1, present::Role::Entry, "Ans." }, // named by the label before it on its line
        { f.pic1, present::Role::Alert, "" }, // hidden: no sign to name
        { f.MSFlexGrid1, present::Role::Table, "Sheet" },
        { f.Timer, present::Role::None, "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(present::role_of(c.control), c.role) << c.control.name();
        EXPECT_EQ(present::name_of(f, c.control), c.name) << c.control.name();
    }
    EXPECT_EQ(present::label_for(f, f.Text1), &f.Label2);
    EXPECT_EQ(present::label_for(f, f.Label2), nullptr);
    f.pic1.set_Visible(true);
    EXPECT_EQ(present::name_of(f, f.pic1), "warning sign");
}

TEST(accessible, the_sheet_as_a_table)
{
    Launched w;
    Form1& f = w.form;
    const rt::FlexGrid& g = f.MSFlexGrid1;
    EXPECT_EQ(present::cell_role(g, 0, 0), present::Role::ColumnHeader);
    EXPECT_EQ(present::cell_role(g, 0, 4), present::Role::ColumnHeader);
    EXPECT_EQ(present::cell_role(g, 2, 0), present::Role::RowHeader);
    EXPECT_EQ(present::cell_role(g, 2, 4), present::Role::Cell);
    EXPECT_EQ(present::cell_name(g, 0, 4), "4");
    EXPECT_EQ(present::column_description(g, 4), "4");
    EXPECT_EQ(present::row_description(g, 2), "2");
    EXPECT_TRUE(present::cell_selected(g, 1, 1));
    EXPECT_FALSE(present::cell_selected(g, 0, 1));
    EXPECT_FALSE(present::cell_selected(g, 1, 2));
    // The sheet and the entry box are described by the current cell, the same words on every
    // front-end; the seconds display is the window's status bar.
    EXPECT_EQ(present::description_of(f, g), "row 1, column 1: 1 plus 1");
    EXPECT_EQ(present::description_of(f, f.Text1), "row 1, column 1: 1 plus 1");
    EXPECT_EQ(present::description_of(f, f.cmdStart), "");
    EXPECT_EQ(present::role_of(f.Label3), present::Role::StatusBar);
    EXPECT_EQ(present::role_of(f.Label1), present::Role::Label);
    f.click(f.cmdStart);
    f.edit(f.Text1, "5");
    const std::string sum = g.text_at(1, 0) + " plus " + g.text_at(0, 1);
    EXPECT_EQ(present::description_of(f, g), "row 1, column 1: " + sum + ", answer 5");
    EXPECT_EQ(present::description_of(f, f.Text1), "row 1, column 1: " + sum);
}
