// The Progress page's core: the page reads the drills from the origin's IndexedDB, hands them
// here as numbers, and draws what comes back as JSON: the summary and every other sentence, the
// chart's display list (which the page turns into SVG elements one for one), the table of facts
// with its colours and words, and the list's rows; and the record's CSV export, the same text as
// the desktop's (numora_progress_csv). Nothing here reads a clock or the database.
//
//   numora_progress_view(drills, count, rows, width, height, now_ms, offset_minutes, theme, back, text)
//
// `theme` is 0 light, 1 dark, 2 high contrast, or 3 the browser's forced colours, whose
// background and text (0xRRGGBB) are `back` and `text`.
//
// `drills` holds `count` numbers: for each drill its start (milliseconds since 1970 UTC), its
// offset from UTC in minutes, its rows, its seconds, 1 if done, its wrong answers and the number
// of its answer cells, then for each cell its row digit, its column digit, its milliseconds to
// the right answer (-1: never right) and its count of wrong values.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <emscripten/emscripten.h>

#include "json.h"
#include "progress/chart.h"
#include "progress/facts.h"
#include "progress/words.h"
#include "record/csv.h"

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

progress::Rgb rgb(int c) { return { static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c) }; }

char* handed_out(const std::string& text)
{
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// The drills as the export reads them, in the order of the record (oldest first), each with its
// answer cells.
struct Exported {
    std::vector<record::Summary> drills;
    std::vector<std::vector<record::Answer>> answers;
};

// `data` holds `count` numbers: for each drill its id, its start (milliseconds since 1970 UTC),
// its offset in minutes, its rows, seconds, cells right, done, stopped, length changed, wrong
// answers and refused keys, the lengths in bytes of its column digits and of its row digits, and
// the number of its answer cells; then for each cell its row, its column, its milliseconds to
// the right answer (-1: never right) and its number of wrong values, each of these with its
// milliseconds since Start and the length in bytes of the value typed. `text` holds the strings
// whose lengths are given, one after another, in UTF-8.
Exported exported_of(const double* data, int count, const char* text, int text_size)
{
    Exported out;
    int i = 0;
    std::size_t at = 0;
    const auto next = [&] { return i < count ? data[i++] : 0.0; };
    const auto whole = [&] { return static_cast<std::int64_t>(next()); };
    const auto string = [&](std::int64_t length) {
        const std::size_t n = std::min(static_cast<std::size_t>(std::max<std::int64_t>(length, 0)), static_cast<std::size_t>(text_size) - at);
        std::string s(text + at, n);
        at += n;
        return s;
    };
    while (i + 14 <= count) {
        record::Summary d;
        d.id = whole();
        d.begun.unix_ms = whole();
        d.begun.offset_minutes = static_cast<std::int32_t>(whole());
        d.rows = static_cast<std::int32_t>(whole());
        d.seconds = static_cast<std::int32_t>(whole());
        d.cells_right = static_cast<std::int32_t>(whole());
        d.done = next() != 0;
        d.stopped = next() != 0;
        d.length_changed = next() != 0;
        d.wrong = static_cast<std::int32_t>(whole());
        d.refused = static_cast<std::int32_t>(whole());
        const std::int64_t col_length = whole(), row_length = whole();
        d.col_digits = string(col_length);
        d.row_digits = string(row_length);
        std::vector<record::Answer> answers;
        for (std::int64_t cells = whole(); cells > 0 && i + 4 <= count; --cells) {
            record::Answer a;
            a.row = static_cast<std::int32_t>(whole());
            a.col = static_cast<std::int32_t>(whole());
            if (const double ms = next(); ms >= 0)
                a.ms = static_cast<std::int64_t>(ms);
            for (std::int64_t wrong = whole(); wrong > 0 && i + 2 <= count; --wrong) {
                record::Wrong w;
                w.at_ms = whole();
                w.value = string(whole());
                a.wrong.push_back(std::move(w));
            }
            answers.push_back(std::move(a));
        }
        // Row by row, as the desktop's record lists a drill's cells.
        std::stable_sort(answers.begin(), answers.end(), [](const record::Answer& a, const record::Answer& b) {
            return std::pair { a.row, a.col } < std::pair { b.row, b.col };
        });
        out.drills.push_back(std::move(d));
        out.answers.push_back(std::move(answers));
    }
    return out;
}

} // namespace

// The record's CSV export, both tables as record/csv.h writes them: the drills, then their
// answers. What comes back holds the length in bytes of each text (two 32-bit numbers), then the
// two texts one after the other, in UTF-8, which the page makes into its two files as they are.
extern "C" EMSCRIPTEN_KEEPALIVE char* numora_progress_csv(const double* data, int count, const char* text, int text_size)
{
    Exported record = exported_of(data, count, text, text_size);
    const std::string drills = record::drills_csv(record.drills);
    const std::string answers = record::answers_csv(record.drills,
        [&](const record::Summary& d) { return std::move(record.answers[static_cast<std::size_t>(&d - record.drills.data())]); });
    const std::uint32_t sizes[2] = { static_cast<std::uint32_t>(drills.size()), static_cast<std::uint32_t>(answers.size()) };
    char* out = static_cast<char*>(std::malloc(sizeof sizes + drills.size() + answers.size()));
    std::memcpy(out, sizes, sizeof sizes);
    std::memcpy(out + sizeof sizes, drills.data(), drills.size());
    std::memcpy(out + sizeof sizes + drills.size(), answers.data(), answers.size());
    return out;
}

extern "C" EMSCRIPTEN_KEEPALIVE char* numora_progress_view(const double* data, int count, int rows, double width, double height,
    double now_ms, int offset_minutes, int theme, int forced_back, int forced_text)
{
    const progress::History history(drills_of(data, count));
    const progress::Length length = progress::length_of_rows(rows).value_or(progress::Length::Short);
    const progress::Moment now { static_cast<std::int64_t>(now_ms / 1000), offset_minutes * 60 };
    const progress::Palette palette = theme == 3 ? progress::forced_palette(rgb(forced_back), rgb(forced_text))
                                                 : progress::palette(static_cast<progress::Theme>(theme >= 0 && theme <= 2 ? theme : 0));

    Json json;
    json.begin_object();
    // The page's own background and words, in the colours of the chart and the table.
    json.key("back").value(hex(palette.back)).key("text").value(hex(palette.text));
    json.key("scheme").value(progress::light_on_dark(palette) ? "dark" : "light");
    json.key("export").begin_object().key("drills").value(progress::export_file_name)
        .key("answers").value(progress::export_answers_file_name).end_object();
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
    return handed_out(json.text());
}

// Nothing runs at load: the page calls the view when it has read the drills.
int main() { return 0; }
