// The sheet layout: the grid takes the shape of the chosen length, a header row over ten answer
// columns and a header column beside three, five or ten answer rows, numbered and centred, with
// the current cell on the first answer cell. The answer cells, the drawn digits, the clock and
// the entry box are left as they are, so a length may be chosen at any moment of a drill.

#include "app/form1.h"

using rt::Integer;
using rt::Long;

namespace {

constexpr std::int16_t centre = static_cast<std::int16_t>(rt::CellAlign::CenterCenter);

} // namespace

void Form1::Form_Load()
{
    // The length. Option1(2) is never read: whenever neither of the first two is selected, the
    // sheet is the long one.
    if (Option1(0).Value())
        sheetRows = 3;
    else if (Option1(1).Value())
        sheetRows = 5;
    else
        sheetRows = 10;

    // The shape: a header row and column, ten answer columns.
    MSFlexGrid1.set_Rows(sheetRows + 1);
    MSFlexGrid1.set_Cols(11);
    MSFlexGrid1.set_FixedCols(1);
    MSFlexGrid1.set_Row(0); // the header row, until the rows are numbered
    MSFlexGrid1.set_ColWidth(0, 500);

    // Number the columns.
    for (headerIndex = 1; headerIndex <= 10; headerIndex += 1) {
        MSFlexGrid1.set_ColWidth(headerIndex, 500);
        MSFlexGrid1.set_Col(headerIndex);
        MSFlexGrid1.set_CellAlignment(centre);
        MSFlexGrid1.set_Text(Str(headerIndex));
    }

    // The sheet is exactly as high as its rows.
    MSFlexGrid1.set_Height(static_cast<float>(((sheetRows + 1) * 400).value()));
    MSFlexGrid1.set_RowHeight(0, 400);
    MSFlexGrid1.set_Col(0); // the header column, until the current cell is set

    // Number the rows; the bound is taken once, as the loop begins.
    const Integer lastRow = sheetRows;
    for (headerIndex = 1; headerIndex <= lastRow; headerIndex += 1) {
        MSFlexGrid1.set_RowHeight(headerIndex, 400);
        MSFlexGrid1.set_Row(headerIndex);
        MSFlexGrid1.set_CellAlignment(centre);
        MSFlexGrid1.set_Text(Str(headerIndex));
    }

    // The first answer cell becomes current.
    MSFlexGrid1.set_Col(1);
    MSFlexGrid1.set_Row(1);

    // Drawn highlighted, with or without the focus, and with no focus frame.
    MSFlexGrid1.set_FocusRect(0);
    MSFlexGrid1.set_HighLight(1);
}

void Form1::Option1_Click(Integer& Index)
{
    switch (Index.value()) {
    case 0:
        sheetRows = 3;
        break;
    case 1:
        sheetRows = 5;
        break;
    case 2:
        sheetRows = 10;
        break;
    default:
        break;
    }
    Form_Load();
    state({ .kind = rt::FactKind::LengthChanged, .rows = sheetRows.value() });
}
