// The window as it is created: every control's design state, and the start-up sequence.

#include <gtest/gtest.h>

#include "fake_host.h"

namespace {

struct Expected {
    const char* name;
    int index;
    rt::Kind kind;
    rt::Twips left, top, width, height;
    int TabIndex;
    const char* caption;
    int font_tenths;
    bool bold;
    bool visible;
};

// The design, in the order of creation: a second statement of it, to catch a slip in either.
const Expected controls[] = {
    { "pic1", -1, rt::Kind::PictureBox, 6120, 4920, 492, 432, 13, "", 108, false, false },
    { "Text1", -1, rt::Kind::TextBox, 5400, 4920, 492, 372, 7, "", 108, false, true },
    { "MSFlexGrid1", -1, rt::Kind::Grid, 1560, 360, 5604, 4404, 6, "", 108, false, true },
    { "cmdStop", -1, rt::Kind::CommandButton, 240, 2880, 1092, 372, 5, "Stop", 108, false, true },
    { "Timer", -1, rt::Kind::Timer, 120, 5880, 0, 0, -1, "", 108, false, true },
    { "Frame1", -1, rt::Kind::Frame, 120, 240, 1212, 1452, 2, "Option", 108, false, true },
    { "Option1", 2, rt::Kind::OptionButton, 120, 1080, 972, 252, 12, "Long", 108, false, true },
    { "Option1", 1, rt::Kind::OptionButton, 120, 720, 972, 252, 11, "Middle", 108, false, true },
    { "Option1", 0, rt::Kind::OptionButton, 120, 360, 972, 252, 10, "Short", 108, false, true },
    { "cmdEnd", -1, rt::Kind::CommandButton, 240, 3600, 1092, 372, 1, "Exit", 108, false, true },
    { "cmdStart", -1, rt::Kind::CommandButton, 240, 2160, 1092, 372, 0, "Start", 108, false, true },
    { "Label5", -1, rt::Kind::Label, 6960, 0, 612, 252, 14, "Ver1.0", 90, false, true },
    { "Label2", -1, rt::Kind::Label, 4560, 4920, 612, 372, 9, "Ans.", 138, true, true },
    { "Label1", -1, rt::Kind::Label, 1560, 4920, 852, 372, 8, "Pass", 180, true, true },
    { "Label4", -1, rt::Kind::Label, 3480, 5040, 612, 252, 4, "sec", 138, false, true },
    { "Label3", -1, rt::Kind::Label, 2760, 4920, 732, 492, 3, "100", 198, true, false },
};

std::string caption_of(const rt::Control& c)
{
    switch (c.kind()) {
    case rt::Kind::CommandButton:
        return static_cast<const rt::CommandButton&>(c).Caption();
    case rt::Kind::OptionButton:
        return static_cast<const rt::OptionButton&>(c).Caption();
    case rt::Kind::Frame:
        return static_cast<const rt::Frame&>(c).Caption();
    case rt::Kind::Label:
        return static_cast<const rt::Label&>(c).Caption();
    default:
        return "";
    }
}

} // namespace

TEST(design, every_control_in_the_order_of_creation)
{
    FakeHost host;
    Form1 form(host);
    ASSERT_EQ(form.controls().size(), std::size(controls));
    for (std::size_t i = 0; i < std::size(controls); ++i) {
        const Expected& want = controls[i];
        const rt::Control& c = *form.controls()[i];
        SCOPED_TRACE(want.name + std::string(want.index >= 0 ? "(" + std::to_string(want.index) + ")" : ""));
        EXPECT_EQ(c.name(), want.name);
        EXPECT_EQ(c.index(), want.index);
        EXPECT_EQ(c.kind(), want.kind);
        EXPECT_EQ(c.geometry.left, want.left);
        EXPECT_EQ(c.geometry.top, want.top);
        EXPECT_EQ(c.geometry.width, want.width);
        EXPECT_EQ(c.geometry.height, want.height);
        EXPECT_EQ(c.TabIndex, want.TabIndex);
        EXPECT_EQ(caption_of(c), want.caption);
        EXPECT_EQ(c.font.face, "Arial");
        EXPECT_EQ(c.font.tenths, want.font_tenths);
        EXPECT_EQ(c.font.bold, want.bold);
        EXPECT_EQ(c.Visible(), want.visible);
        EXPECT_TRUE(c.Enabled() || c.kind() == rt::Kind::Timer);
        EXPECT_EQ(c.container, want.kind == rt::Kind::OptionButton ? &form.Frame1 : nullptr);
    }
}

TEST(design, window_colours_and_settings)
{
    FakeHost host;
    Form1 form(host);
    EXPECT_EQ(form.Caption(), "Numora");
    EXPECT_EQ(form.client_width, 7656);
    EXPECT_EQ(form.client_height, 5592);
    EXPECT_EQ(form.BackColor, rt::syscolour::ButtonFace);
    EXPECT_EQ(form.ForeColor, rt::syscolour::ButtonText);
    EXPECT_EQ(form.Label3.ForeColor, rt::Rgb(255, 0, 0));
    EXPECT_EQ(form.Label3.alignment, rt::Alignment::Centre);
    EXPECT_EQ(form.pic1.BackColor, rt::syscolour::MenuBackground);
    EXPECT_EQ(form.pic1.ForeColor, rt::syscolour::WindowText);
    EXPECT_EQ(form.Text1.BackColor, rt::syscolour::WindowBackground);
    EXPECT_EQ(form.Text1.Text(), "");
    EXPECT_TRUE(form.Text1.input_method_off);
    EXPECT_FALSE(form.Timer.Enabled());
    EXPECT_EQ(form.Timer.Interval(), 1000);
    EXPECT_TRUE(form.Option1(0).Value());
    EXPECT_FALSE(form.Option1(1).Value());
    EXPECT_FALSE(form.Option1(2).Value());
    const rt::FlexGrid& g = form.MSFlexGrid1;
    EXPECT_EQ(g.BackColor, rt::syscolour::WindowBackground);
    EXPECT_EQ(g.ForeColor, rt::syscolour::WindowText);
    EXPECT_EQ(g.BackColorFixed, rt::syscolour::ButtonFace);
    EXPECT_EQ(g.ForeColorFixed, rt::syscolour::ButtonText);
    EXPECT_EQ(g.BackColorSel, rt::syscolour::Highlight);
    EXPECT_EQ(g.ForeColorSel, rt::syscolour::HighlightText);
    EXPECT_EQ(g.BackColorBkg, rt::Rgb(128, 128, 128));
    EXPECT_EQ(g.GridColor, rt::Rgb(192, 192, 192));
    EXPECT_EQ(g.GridColorFixed, rt::Rgb(0, 0, 0));
    EXPECT_EQ(g.Rows(), 10);
    EXPECT_EQ(g.Cols(), 10);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.FixedCols(), 1);
}

TEST(start_up, loads_before_showing_then_focuses_start)
{
    FakeHost host;
    Form1 form(host);
    form.start();
    EXPECT_TRUE(form.shown());
    // Load laid the sheet out before the window was shown: nothing of it reached the host.
    EXPECT_TRUE(host.changes.empty());
    EXPECT_EQ(form.MSFlexGrid1.Rows(), 4);
    EXPECT_EQ(form.focused(), &form.cmdStart);
    EXPECT_EQ(host.focus_reports, (std::vector<const rt::Control*> { &form.cmdStart }));
    EXPECT_EQ(form.next_due(), std::nullopt); // the clock waits for Start
    EXPECT_EQ(form.sheetRows.value(), 3);
    for (int k = 0; k <= 10; ++k) {
        EXPECT_EQ(form.colDigits(k).value(), 0);
        EXPECT_EQ(form.rowDigits(k).value(), 0);
    }
}

TEST(start_up, enter_on_the_focused_start_button_begins_a_drill)
{
    Launched w;
    w.form.click(*w.form.focused()); // Enter or Space presses the focused button
    EXPECT_TRUE(w.form.Timer.Enabled());
    EXPECT_TRUE(w.form.Label3.Visible());
    EXPECT_EQ(w.form.Label3.Caption(), ""); // the design caption "100" is never seen
    EXPECT_EQ(w.form.focused(), &w.form.Text1);
}

TEST(end, exit_and_close_end_the_program_at_once)
{
    for (bool by_close : { false, true }) {
        Launched w;
        w.form.click(w.form.cmdStart);
        if (by_close)
            w.form.close();
        else
            w.form.click(w.form.cmdEnd);
        EXPECT_TRUE(w.host.ended) << by_close;
        EXPECT_TRUE(w.host.errors.empty());
    }
}
