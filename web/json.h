#pragma once

// The record that the page's script reads, written as JSON: a flat builder of objects and arrays
// that escapes strings and nothing more. The page parses each record with JSON.parse.

#include <cstdint>
#include <string>
#include <string_view>

class Json {
public:
    Json& begin_object();
    Json& end_object();
    Json& begin_array();
    Json& end_array();
    // A member's name inside an object; the value follows.
    Json& key(std::string_view name);

    Json& value(std::string_view text);
    Json& value(const char* text) { return value(std::string_view { text }); }
    Json& value(const std::string& text) { return value(std::string_view { text }); }
    Json& value(std::int64_t number);
    Json& value(int number) { return value(std::int64_t { number }); }
    Json& value(bool flag);
    Json& null();
    // A value written by another builder.
    Json& raw(std::string_view json);

    const std::string& text() const { return m_text; }
    void clear();

private:
    void separate();

    std::string m_text;
    bool m_first { true }; // no value yet in the innermost object or array
};
