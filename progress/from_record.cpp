/*
 * Turns one recorded drill and its cells into the plain shape. The cells name rows and columns by
 * position, so each position is looked up in the summary's digit strings; a row count without a
 * length gives no drill.
 */
#include "progress/from_record.h"

namespace progress {

namespace {

// Positions count from 1: in "738", position 2 gives 3. A position outside the string gives 0
// rather than reading past it.
int digit_at(const std::string& digits, std::int32_t index)
{
    return index >= 1 && static_cast<std::size_t>(index) <= digits.size() ? digits[static_cast<std::size_t>(index - 1)] - '0' : 0;
}

} // namespace

std::optional<Drill> from_record(const record::Summary& summary, const std::vector<record::Answer>& answers)
{
    const auto length = length_of_rows(summary.rows);
    if (!length)
        return std::nullopt;
    Drill drill;
    // Rounds down to the whole second before 1970 too, where plain division would round towards
    // zero: -1500 ms gives -2, not -1.
    drill.begun = summary.begun.unix_ms >= 0 ? summary.begun.unix_ms / 1000 : -((-summary.begun.unix_ms + 999) / 1000);
    drill.offset = summary.begun.offset_minutes * 60;
    drill.length = *length;
    drill.seconds = summary.seconds;
    drill.done = summary.done;
    drill.wrong = summary.wrong;
    drill.answers.reserve(answers.size());
    for (const record::Answer& cell : answers) {
        Answer answer { digit_at(summary.row_digits, cell.row), digit_at(summary.col_digits, cell.col), cell.ms, {} };
        for (const record::Wrong& wrong : cell.wrong)
            answer.wrong.push_back(wrong.value);
        drill.answers.push_back(std::move(answer));
    }
    return drill;
}

} // namespace progress
