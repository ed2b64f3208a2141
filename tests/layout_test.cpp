// The sheet layout for each length, and a change of length in the middle of a drill.

#include <gtest/gtest.h>

#include "fake_host.h"

namespace {

std::vector<std::string> header_row(const rt::FlexGrid& g)
{
    std::vector<std::string> texts;
    for (int c = 0; c < g.Cols(); ++c)
        texts.push_back(g.text_at(0, c));
    return texts;
}

std::vector<std::string> header_column(const rt::FlexGrid& g)
{
    std::vector<std::string> texts;
    for (int r = 0; r < g.Rows(); ++r)
        texts.push_back(g.text_at(r, 0));
    return texts;
}

std::vector<std::string> numbered(int n)
{
    std::vector<std::string> texts { "" }; // the corner cell is never written
    for (int i = 1; i <= n; ++i)
        texts.push_back(std::to_string(i));
    return texts;
}

} // namespace

TEST(layout, each_length_shapes_the_sheet)
{
    const struct {
        const char* name;
        int option;
        int rows;
        float height;
    } lengths[] = {
        { "Short", 0, 3, 1600 },
        { "Middle", 1, 5, 2400 },
        { "Long", 2, 10, 4400 },
    };
    for (const auto& length : lengths) {
        SCOPED_TRACE(length.name);
        Launched w;
        // Start from another length and a grid bent out of shape, to see that every size is
        // set afresh.
        w.form.click(w.form.Option1((length.option + 1) % 3));
        w.form.MSFlexGrid1.set_ColWidth(4, 77);
        w.form.MSFlexGrid1.set_RowHeight(2, 99);
        w.form.click(w.form.Option1(length.option));
        const rt::FlexGrid& g = w.form.MSFlexGrid1;
        EXPECT_EQ(w.form.sheetRows.value(), length.rows);
        EXPECT_EQ(g.Rows(), length.rows + 1);
        EXPECT_EQ(g.Cols(), 11);
        EXPECT_EQ(g.FixedCols(), 1);
        EXPECT_EQ(g.FixedRows(), 1);
        EXPECT_EQ(g.Height(), length.height);
        for (int c = 0; c < 11; ++c)
            EXPECT_EQ(g.ColWidth(c), 500);
        for (int r = 0; r <= length.rows; ++r)
            EXPECT_EQ(g.RowHeight(r), 400);
        EXPECT_EQ(header_row(g), numbered(10));
        EXPECT_EQ(header_column(g), numbered(length.rows));
        for (int c = 1; c <= 10; ++c)
            EXPECT_EQ(g.align_at(0, c), rt::CellAlign::CenterCenter);
        for (int r = 1; r <= length.rows; ++r)
            EXPECT_EQ(g.align_at(r, 0), rt::CellAlign::CenterCenter);
        EXPECT_EQ(g.align_at(0, 0), rt::CellAlign::General);
        EXPECT_EQ(g.Row(), 1);
        EXPECT_EQ(g.Col(), 1);
        EXPECT_EQ(g.FocusRect(), 0);
        EXPECT_EQ(g.HighLight(), 1);
        // The geometry that is the grid's own stays.
        EXPECT_EQ(g.geometry.left, 1560);
        EXPECT_EQ(g.geometry.width, 5604);
    }
}

TEST(layout, at_launch_the_sheet_is_short)
{
    Launched w;
    const rt::FlexGrid& g = w.form.MSFlexGrid1;
    EXPECT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.Height(), 1600);
    EXPECT_EQ(header_column(g), numbered(3));
    EXPECT_EQ(g.text_at(0, 0), "");
}

// A drill on "Long" with the first four rows answered, the current cell further on and a
// half-typed answer in the entry box.
struct LongDrill : Launched {
    LongDrill()
    {
        form.click(form.Option1(2));
        form.click(form.cmdStart);
        for (int i = 0; i < 40; ++i)
            answer_right(form);
        type(form, "12");
        form.advance_time(2500);
    }
};

TEST(layout, a_shorter_length_drops_rows_and_keeps_the_rest)
{
    LongDrill d;
    Form1& f = d.form;
    const std::string row3col10 = f.MSFlexGrid1.text_at(3, 10);
    const std::string row4col1 = f.MSFlexGrid1.text_at(4, 1);
    ASSERT_FALSE(row3col10.empty());
    auto col_digits_before = std::vector<int> {};
    for (int k = 0; k <= 10; ++k)
        col_digits_before.push_back(f.colDigits(k).value());

    f.click(f.Option1(0));
    const rt::FlexGrid& g = f.MSFlexGrid1;
    EXPECT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.text_at(3, 10), row3col10);
    EXPECT_EQ(header_row(g), numbered(10)); // numbers again in place of the digits
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(f.Text1.Text(), "12"); // the entry box keeps its text...
    EXPECT_NE(g.text_at(1, 1), "12"); // ...and the new current cell does not take it
    EXPECT_TRUE(f.Timer.Enabled());
    EXPECT_EQ(f.Label3.Caption(), "2");
    for (int k = 0; k <= 10; ++k)
        EXPECT_EQ(f.colDigits(k).value(), col_digits_before[static_cast<std::size_t>(k)]);

    // Back to "Long": the dropped rows come back empty and numbered.
    f.click(f.Option1(2));
    EXPECT_EQ(g.Rows(), 11);
    EXPECT_EQ(g.text_at(4, 1), "");
    EXPECT_NE(row4col1, "");
    EXPECT_EQ(header_column(g), numbered(10));
}

TEST(layout, a_click_on_the_option_already_chosen_redoes_nothing)
{
    Launched w;
    w.form.click(w.form.cmdStart);
    const std::string digit = w.form.MSFlexGrid1.text_at(0, 1);
    w.form.click(w.form.Option1(0));
    EXPECT_EQ(w.form.MSFlexGrid1.text_at(0, 1), digit);
}

TEST(layout, an_index_outside_the_options_keeps_the_length_and_lays_out_again)
{
    Launched w;
    w.form.click(w.form.Option1(2));
    rt::Integer index = 7;
    w.form.Option1_Click(index);
    EXPECT_EQ(w.form.sheetRows.value(), 10);
    EXPECT_EQ(w.form.MSFlexGrid1.Rows(), 11);
}
