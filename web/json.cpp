/*
 * Appends JSON to one string, where the flag m_first decides whether the next value needs a comma.
 * No stack of levels is kept, so the caller must balance the brackets and follow each key with a
 * value.
 */
#include "json.h"

#include <charconv> // std::to_chars

Json& Json::begin_object()
{
    separate();
    m_text += '{';
    m_first = true;
    return *this;
}

Json& Json::end_object()
{
    m_text += '}';
    // The closed object is itself a value of the outer level, so a sibling after it needs a comma.
    m_first = false;
    return *this;
}

Json& Json::begin_array()
{
    separate();
    m_text += '[';
    m_first = true;
    return *this;
}

Json& Json::end_array()
{
    m_text += ']';
    m_first = false;
    return *this;
}

Json& Json::key(std::string_view name)
{
    // The name gets its comma, quotes and escapes here: after {"a":1 the key b adds ,"b": to the
    // text.
    value(name);
    m_text += ':';
    m_first = true; // the value takes no comma
    return *this;
}

Json& Json::value(std::string_view text)
{
    separate();
    m_text += '"';
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            m_text += '\\';
            m_text += c;
        } else if (byte < 0x20) {
            static constexpr char hex[] = "0123456789abcdef";
            m_text += "\\u00";
            m_text += hex[byte >> 4];
            m_text += hex[byte & 0xF];
        } else {
            m_text += c; // UTF-8 passes as it is
        }
    }
    m_text += '"';
    return *this;
}

Json& Json::value(std::int64_t number)
{
    separate();
    char buffer[24];
    m_text.append(buffer, std::to_chars(std::begin(buffer), std::end(buffer), number).ptr);
    return *this;
}

Json& Json::value(bool flag)
{
    separate();
    m_text += flag ? "true" : "false";
    return *this;
}

Json& Json::null()
{
    separate();
    m_text += "null";
    return *this;
}

Json& Json::raw(std::string_view json)
{
    separate();
    // Copied unescaped, so it must be one complete JSON value.
    m_text += json;
    return *this;
}

void Json::clear()
{
    m_text.clear();
    m_first = true;
}

void Json::separate()
{
    if (!m_first)
        m_text += ',';
    m_first = false;
}
