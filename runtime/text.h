#pragma once

// A text that the controls and records which hold the same words share rather than copy: the
// entry box's text, the cell that mirrors it, the current cell as the form last reported it
// and as the event's record carries it are one copy, however long the text. It reads as a
// `const std::string&`; a change makes a new copy only while another holder still has the old
// one, so a key typed into a pasted megabyte costs one copy of it at most, never four.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace rt {

class SharedText {
public:
    SharedText() = default;
    SharedText(std::string text) // NOLINT: a text is taken wherever a string is
        : m_text(text.empty() ? nullptr : std::make_shared<std::string>(std::move(text)))
    {
    }
    SharedText(const char* text)
        : SharedText(std::string(text))
    {
    }
    SharedText(std::string_view text)
        : SharedText(std::string(text))
    {
    }

    const std::string& str() const { return m_text ? *m_text : empty_text(); }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }

    std::size_t size() const { return str().size(); }
    bool empty() const { return str().empty(); }
    const char* data() const { return str().data(); }
    char operator[](std::size_t at) const { return str()[at]; }
    std::string substr(std::size_t at, std::size_t count = std::string::npos) const { return str().substr(at, count); }
    std::string::const_iterator begin() const { return str().begin(); }
    std::string::const_iterator end() const { return str().end(); }

    // Whether both hold the very same copy (then they are equal without a look at the bytes).
    bool shares(const SharedText& other) const { return m_text == other.m_text; }

    // Replaces bytes [from, from + removed) by `inserted`, both clamped to the text: in place when
    // nothing else holds this copy, in a new one otherwise.
    void replace(std::size_t from, std::size_t removed, std::string_view inserted)
    {
        const std::string& now = str();
        from = std::min(from, now.size());
        removed = std::min(removed, now.size() - from);
        if (m_text && m_text.use_count() == 1) {
            m_text->replace(from, removed, inserted);
        } else {
            auto made = std::make_shared<std::string>();
            made->reserve(now.size() - removed + inserted.size());
            made->append(now, 0, from);
            made->append(inserted);
            made->append(now, from + removed);
            m_text = std::move(made);
        }
        if (m_text->empty())
            m_text.reset();
    }

    friend bool operator==(const SharedText& a, const SharedText& b) { return a.shares(b) || a.str() == b.str(); }
    friend bool operator==(const SharedText& a, std::string_view b) { return a.str() == b; }
    friend bool operator==(const SharedText& a, const char* b) { return a.str() == b; }
    friend bool operator==(const SharedText& a, const std::string& b) { return a.str() == b; }
    friend std::ostream& operator<<(std::ostream& out, const SharedText& text) { return out << text.str(); }

private:
    static const std::string& empty_text()
    {
        static const std::string empty;
        return empty;
    }
    std::shared_ptr<std::string> m_text;
};

} // namespace rt
