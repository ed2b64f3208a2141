/*
 * Builds the phrases for cells, counts and best times, and joins phrases into sentences. The cell
 * functions stack: cell_description adds the answer to cell_place_and_task, which joins cell_place
 * and cell_task. An empty string means there is nothing to say, and callers test for it before
 * adding separators.
 */
#include "words.h"

namespace present {

namespace {

bool is_answer_cell(const rt::FlexGrid& grid, std::int32_t row, std::int32_t col)
{
    // contains comes first, so is_fixed is asked only about cells on the grid.
    return grid.contains(row, col) && !grid.is_fixed(row, col);
}

} // namespace

std::string sign_words(const std::string& picture) { return picture + " sign"; }

std::string cell_task(const rt::FlexGrid& grid, std::int32_t row, std::int32_t col)
{
    // The digits are read from column 0 and row 0, which are headers only if the grid has fixed
    // ones.
    if (!is_answer_cell(grid, row, col) || grid.FixedCols() == 0 || grid.FixedRows() == 0)
        return {};
    const std::string& left = grid.text_at(row, 0);
    const std::string& top = grid.text_at(0, col);
    if (left.empty() || top.empty())
        return {};
    return left + " plus " + top;
}

std::string cell_place(const rt::FlexGrid& grid, std::int32_t row, std::int32_t col)
{
    if (!is_answer_cell(grid, row, col))
        return {};
    return "row " + std::to_string(row) + ", column " + std::to_string(col);
}

std::string cell_place_and_task(const rt::FlexGrid& grid, std::int32_t row, std::int32_t col)
{
    std::string description = cell_place(grid, row, col);
    const std::string task = cell_task(grid, row, col);
    // With a header digit absent the task is empty, and the place stands alone without a colon.
    if (!description.empty() && !task.empty())
        description += ": " + task;
    return description;
}

std::string cell_description(const rt::FlexGrid& grid, std::int32_t row, std::int32_t col)
{
    std::string description = cell_place_and_task(grid, row, col);
    // An empty description also keeps text_at from being asked for a cell off the grid.
    if (!description.empty() && !grid.text_at(row, col).empty())
        description += ", answer " + grid.text_at(row, col);
    return description;
}

std::string current_description(const rt::FlexGrid& grid) { return cell_description(grid, grid.Row(), grid.Col()); }

std::string count_of(std::int32_t number, const char* unit)
{
    // Zero takes the plural: "0 seconds".
    return std::to_string(number) + " " + unit + (number == 1 ? "" : "s");
}

const char* length_name(std::int32_t rows)
{
    switch (rows) {
    case 3:
        return "Short";
    case 5:
        return "Middle";
    case 10:
        return "Long";
    default:
        return "";
    }
}

std::string best_comparison(std::int32_t rows, std::optional<std::int32_t> best, std::int32_t seconds)
{
    const std::string length = length_name(rows);
    if (!best || length.empty())
        return {};
    // Only a faster time is a new best; 41 against 41 gives "Your best on Short: 41."
    if (seconds < *best)
        return "A new best on " + length + ": the best was " + std::to_string(*best) + ".";
    return "Your best on " + length + ": " + std::to_string(*best) + ".";
}

std::string sentences(const std::vector<std::string>& parts)
{
    std::string text;
    // Each part is copied, as its first letter may change.
    for (std::string part : parts) {
        if (part.empty())
            continue;
        // Only a to z are raised, so "4 plus 7" keeps its digit.
        if (part[0] >= 'a' && part[0] <= 'z')
            part[0] = static_cast<char>(part[0] - 'a' + 'A');
        if (!text.empty())
            text += ' ';
        // The stop is added unconditionally, so parts have to come without one.
        text += part + '.';
    }
    return text;
}

} // namespace present
