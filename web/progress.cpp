// The Progress page's core: the page reads the drills from the origin's IndexedDB, hands them
// here as numbers, and draws what comes back as JSON: the summary and every other sentence, the
// chart's display list (which the page turns into SVG elements one for one), the table of facts
// with its colours and words, and the list's rows. Nothing here reads a clock or the database.
//
//   numora_progress_view(drills, count, rows, width, height, now_ms, offset_minutes, theme)
//
// `drills` holds `count` numbers: for each drill its start (milliseconds since 1970 UTC), its
// offset from UTC in minutes, its rows, its seconds, 1 if done, its wrong answers and the number
// of its answer cells, then for each cell its row digit, its column digit, its milliseconds to
// the right answer (-1: never right) and its count of wrong values.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <emscripten/emscripten.h>

#include "json.h"
#include "progress/chart.h"
#include "progress/facts.h"
#include "progress/words.h"

namespace {

std::string hex(progress::Rgb c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

// Coordinates to a hundredth of a pixel, as JSON numbers.
std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

std::vector<progress::Drill> drills_of(const double* data, int count)
{
    std::vector<progress::Drill> drills;
    int i = 0;
    const auto next = [&] { return i < count ? data[i++] : 0.0; };
    while (i + 7 <= count) {
        progress::Drill drill;
        const auto ms = static_cast<std::int64_t>(next());
        drill.begun = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        drill.offset = static_cast<std::int32_t>(next()) * 60;
        const auto length = progress::length_of_rows(static_cast<int>(next()));
        drill.seconds = static_cast<int>(next());
        drill.done = next() != 0;
        drill.wrong = static_cast<int>(next());
        const int cells = static_cast<int>(next());
        for (int c = 0; c < cells && i + 4 <= count; ++c) {
            progress::Answer answer;
            answer.row_digit = static_cast<int>(next());
            answer.col_digit = static_cast<int>(next());
            const double right = next();
            if (right >= 0)
                answer.ms = static_cast<std::int64_t>(right);
            answer.wrong.resize(static_cast<std::size_t>(next()));
            drill.answers.push_back(std::move(answer));
        }
        if (length) {
            drill.length = *length;
            drills.push_back(std::move(drill));
        }
    }
    return drills;
}

void write_chart(Json& json, const progress::DisplayList& list)
{
    json.begin_object();
    json.key("width").raw(number(list.width)).key("height").raw(number(list.height)).key("background").value(hex(list.background));
    json.key("items").begin_array();
    for (const progress::Item& item : list.items) {
        json.begin_object();
        if (const auto* line = std::get_if<progress::Line>(&item)) {
            json.key("kind").value("line").key("x1").raw(number(line->x1)).key("y1").raw(number(line->y1));
            json.key("x2").raw(number(line->x2)).key("y2").raw(number(line->y2)).key("width").raw(number(line->width));
            json.key("colour").value(hex(line->colour));
        } else if (const auto* box = std::get_if<progress::Box>(&item)) {
            json.key("kind").value("box").key("x").raw(number(box->x)).key("y").raw(number(box->y));
            json.key("w").raw(number(box->w)).key("h").raw(number(box->h));
            json.key("fill");
            box->fill ? json.value(hex(*box->fill)) : json.null();
            json.key("stroke");
            box->stroke ? json.value(hex(*box->stroke)) : json.null();
            json.key("stroke_width").raw(number(box->stroke_width));
        } else if (const auto* text = std::get_if<progress::Text>(&item)) {
            json.key("kind").value("text").key("x").raw(number(text->x)).key("y").raw(number(text->y));
            json.key("text").value(text->text).key("colour").value(hex(text->colour)).key("size").raw(number(text->size));
            json.key("anchor").value(text->anchor == progress::Anchor::Start ? "start" : text->anchor == progress::Anchor::Middle ? "middle" : "end");
        }
        json.end_object();
    }
    json.end_array().end_object();
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE char* numora_progress_view(
    const double* data, int count, int rows, double width, double height, double now_ms, int offset_minutes, int theme)
{
    const progress::History history(drills_of(data, count));
    const progress::Length length = progress::length_of_rows(rows).value_or(progress::Length::Short);
    const progress::Moment now { static_cast<std::int64_t>(now_ms / 1000), offset_minutes * 60 };
    const progress::Palette& palette = progress::palette(static_cast<progress::Theme>(theme >= 0 && theme <= 2 ? theme : 0));

    Json json;
    json.begin_object();
    json.key("summary").value(history.empty() ? progress::empty_state : progress::summary(history, length, now));
    json.key("chart");
    write_chart(json, progress::chart(history, length, width, height, 1, palette));
    json.key("chart_words").value(progress::chart_words(history, length));
    const progress::FactTable table = progress::fact_table(history, now, palette);
    json.key("facts").begin_object();
    json.key("name").value(progress::fact_table_name).key("rows").value(progress::fact_rows_words).key("columns").value(progress::fact_columns_words);
    json.key("cells").begin_array();
    for (int r = 1; r <= 9; ++r) {
        json.begin_array();
        for (int c = 1; c <= 9; ++c) {
            const progress::FactCell& cell = table.cell(r, c);
            json.begin_object().key("figure").value(cell.figure).key("wrong").value(cell.wrong_text).key("spoken").value(cell.spoken);
            json.key("back").value(hex(cell.look.back)).key("fore").value(hex(cell.look.fore)).end_object();
        }
        json.end_array();
    }
    json.end_array();
    json.key("slowest").value(progress::slowest_words(table));
    json.key("legend_words").value(progress::fact_legend_words);
    json.key("legend").begin_array();
    for (std::size_t band = 0; band < progress::band_count; ++band)
        json.begin_object().key("words").value(progress::band_words(band)).key("back").value(hex(palette.bands[band].back))
            .key("fore").value(hex(palette.bands[band].fore)).end_object();
    json.end_array().end_object();
    json.key("columns").begin_array();
    for (const char* column : progress::drill_columns)
        json.value(column);
    json.end_array();
    json.key("drills").begin_array();
    for (std::size_t row = 0; row < history.drills().size(); ++row) {
        const progress::DrillRow r = progress::drill_row(history, row);
        json.begin_array().value(r.when).value(r.length).value(r.seconds).value(r.wrong).value(r.done).end_array();
    }
    json.end_array();
    json.end_object();
    char* out = static_cast<char*>(std::malloc(json.text().size() + 1));
    std::memcpy(out, json.text().c_str(), json.text().size() + 1);
    return out;
}

// Nothing runs at load: the page calls the view when it has read the drills.
int main() { return 0; }
