#include "progress/reading.h"

#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "progress/facts.h"
#include "progress/from_record.h"
#include "record/csv.h"
#include "record/store.h"

namespace progress {

namespace {

bool exists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

std::optional<std::string> write_file(const std::string& to, const std::string& text)
{
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
        return to + ": cannot be written";
    return std::nullopt;
}

} // namespace

std::optional<Drill> from_session(const record::Drill& drill)
{
    record::Summary summary;
    summary.begun = drill.begun;
    summary.rows = drill.rows;
    summary.col_digits = drill.col_digits;
    summary.row_digits = drill.row_digits;
    summary.seconds = drill.seconds;
    summary.done = drill.done();
    for (const record::Answer& answer : drill.answers)
        summary.wrong += static_cast<std::int32_t>(answer.wrong.size());
    return from_record(summary, drill.answers);
}

Reading read_record(const std::string& path, Moment now, const std::vector<record::Drill>& session, const std::string& write_trouble)
{
    Reading reading;
    // The drills that the file holds, by their digits: a drill of this session is the same as
    // one of the file's with its digits begun within a few seconds of it (the writer took the
    // wall clock's time for it separately).
    std::unordered_multimap<std::string, std::int64_t> held;
    const auto is_held = [&](const record::Drill& drill) {
        const auto [first, last] = held.equal_range(drill.col_digits + drill.row_digits);
        for (auto it = first; it != last; ++it)
            if (it->second > drill.begun.unix_ms - 5000 && it->second < drill.begun.unix_ms + 5000)
                return true;
        return false;
    };
    if (exists(path)) {
        try {
            record::Store store(path);
            const std::int64_t since_ms = (now.utc - fact_days * 86400) * 1000;
            const std::vector<record::Summary> summaries = store.drills();
            reading.drills.reserve(summaries.size() + session.size());
            for (const record::Summary& summary : summaries) {
                held.emplace(summary.col_digits + summary.row_digits, summary.begun.unix_ms);
                const auto drill = from_record(summary, summary.begun.unix_ms >= since_ms ? store.answers(summary.id) : std::vector<record::Answer> {});
                if (drill)
                    reading.drills.push_back(std::move(*drill));
            }
        } catch (const record::Error& error) {
            reading.trouble = Trouble::CannotRead;
            reading.detail = error.what();
        }
    }
    for (const record::Drill& drill : session)
        if (!is_held(drill))
            if (auto plain = from_session(drill))
                reading.drills.push_back(std::move(*plain));
    if (reading.trouble == Trouble::None && !write_trouble.empty()) {
        reading.trouble = Trouble::CannotWrite;
        reading.detail = write_trouble;
    }
    return reading;
}

std::string answers_path(const std::string& to)
{
    const std::filesystem::path path(to);
    return (path.parent_path() / (path.stem().string() + "-answers" + (path.has_extension() ? path.extension().string() : ".csv"))).string();
}

std::optional<std::string> export_record(const std::string& path, const std::string& to, const std::string& answers_to)
{
    try {
        if (!exists(path))
            return "no drill has been written to " + path + " yet";
        record::Store store(path);
        const std::vector<record::Summary> summaries = store.drills();
        if (auto error = write_file(to, record::drills_csv(summaries)))
            return error;
        return write_file(answers_to, record::answers_csv(store, summaries));
    } catch (const record::Error& error) {
        return std::string(error.what());
    }
}

std::optional<std::string> forget_record(const std::string& path)
{
    if (!exists(path))
        return std::nullopt;
    try {
        record::Store store(path);
        store.forget();
        return std::nullopt;
    } catch (const record::Error& error) {
        return std::string(error.what());
    }
}

} // namespace progress
