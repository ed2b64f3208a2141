// Drill start: "Start" wipes the answer cells, draws a digit from 1 to 9 for every column and
// row header, restarts the seconds count and its display, hides the warning sign and hands the
// entry box the focus on the first answer cell. It does the same at any moment, so a new click
// always begins a new drill.

#include <cmath>

#include "app/form1.h"

using rt::Integer;

namespace {

constexpr std::int16_t centre = static_cast<std::int16_t>(rt::CellAlign::CenterCenter);

// One digit: the floor of x * 9 + 1 for the next x of the run time's sequence, computed in
// double precision so that nothing rounds x up. x lies in [0, 1), so the digit lies in 1 to 9.
Integer draw_digit(rt::Form& form)
{
    const double x = form.Rnd();
    return Integer(static_cast<std::int64_t>(std::floor(x * 9.0 + 1.0)));
}

} // namespace

void Form1::cmdStart_Click()
{
    // Wipe the answer cells one at a time, column by column, with the grid hidden.
    MSFlexGrid1.set_Visible(false);
    for (Integer c = 1; c <= 10; c += 1) {
        const Integer lastRow = sheetRows;
        for (Integer r = 1; r <= lastRow; r += 1) {
            MSFlexGrid1.set_Col(c);
            MSFlexGrid1.set_Row(r);
            MSFlexGrid1.set_Text("");
        }
    }
    MSFlexGrid1.set_Visible(true);

    // The clock starts from nothing, with its display emptied and shown.
    secCount = 0;
    Timer.set_Enabled(true);
    Label3.set_Caption("");
    Label3.set_Visible(true);

    // Twenty draws, the columns' first, whatever the length.
    for (Integer k = 0; k <= 9; k += 1)
        colDigits(k) = draw_digit(*this);
    for (Integer k = 0; k <= 9; k += 1)
        rowDigits(k) = draw_digit(*this);

    // The column headers.
    for (Integer c = 1; c <= 10; c += 1) {
        MSFlexGrid1.set_Row(0);
        MSFlexGrid1.set_Col(c);
        MSFlexGrid1.set_CellAlignment(centre);
        MSFlexGrid1.set_Text(Str(colDigits(c - 1)));
    }

    // The row headers of the rows on the sheet.
    const Integer lastRow = sheetRows;
    for (Integer r = 1; r <= lastRow; r += 1) {
        MSFlexGrid1.set_Col(0);
        MSFlexGrid1.set_Row(r);
        MSFlexGrid1.set_CellAlignment(centre);
        MSFlexGrid1.set_Text(Str(rowDigits(r - 1)));
    }

    // The first answer cell, highlighted without a focus frame.
    MSFlexGrid1.set_Col(1);
    MSFlexGrid1.set_Row(1);
    MSFlexGrid1.set_FocusRect(0);
    MSFlexGrid1.set_HighLight(1);

    // No warning from an earlier drill, and the entry box ready for the first answer.
    pic1.set_Visible(false);
    Text1.SetFocus();

    rt::Fact started { .kind = rt::FactKind::Started, .rows = sheetRows.value() };
    for (Integer k = 0; k <= 9; k += 1)
        started.col_digits.push_back(static_cast<std::int8_t>(colDigits(k).value()));
    for (Integer k = 0; k < sheetRows; k += 1)
        started.row_digits.push_back(static_cast<std::int8_t>(rowDigits(k).value()));
    state(std::move(started));
}
