#include "accessibletext.h"

#include <algorithm>

#include <QTextBoundaryFinder>

namespace {

struct Segment {
    int start, end;
};

// Whether a word or sentence finder's boundary starts or ends a segment.
bool splits(const QTextBoundaryFinder& finder)
{
    return finder.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem);
}

// The segment of `text` that holds `at`, 0 <= at < text.size(): characters are graphemes; words
// and sentences run between the boundaries that start or end one (the spaces between two words
// are a segment of their own, as Qt's line edit has them); a line or a paragraph is the text.
Segment segment_holding(const QString& text, int at, QAccessible::TextBoundaryType boundary)
{
    const int size = static_cast<int>(text.size());
    QTextBoundaryFinder::BoundaryType type = QTextBoundaryFinder::Grapheme;
    switch (boundary) {
    case QAccessible::CharBoundary:
        break;
    case QAccessible::WordBoundary:
        type = QTextBoundaryFinder::Word;
        break;
    case QAccessible::SentenceBoundary:
        type = QTextBoundaryFinder::Sentence;
        break;
    default:
        return { 0, size };
    }
    QTextBoundaryFinder finder(type, text);
    // The finder's positions run from 0 to size; past either end it answers -1.
    finder.setPosition(at + 1);
    int start = static_cast<int>(finder.toPreviousBoundary());
    while (start > 0 && type != QTextBoundaryFinder::Grapheme && !splits(finder))
        start = static_cast<int>(finder.toPreviousBoundary());
    finder.setPosition(std::max(start, 0));
    int end = static_cast<int>(finder.toNextBoundary());
    while (end >= 0 && end < size && type != QTextBoundaryFinder::Grapheme && !splits(finder))
        end = static_cast<int>(finder.toNextBoundary());
    start = std::clamp(start, 0, at);
    end = end < 0 ? size : std::clamp(end, at + 1, size);
    return { start, end };
}

QString answer(const QString& text, Segment segment, int* start, int* end)
{
    *start = segment.start;
    *end = segment.end;
    return text.mid(segment.start, segment.end - segment.start);
}

} // namespace

QString SegmentedText::textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const
{
    const QString all = text(0, characterCount());
    const int size = static_cast<int>(all.size());
    if (offset == -1)
        offset = size;
    if (boundary == QAccessible::NoBoundary && offset >= 0 && offset <= size)
        return answer(all, { 0, size }, start, end);
    if (offset < 0 || offset >= size) {
        const int at = std::clamp(offset, 0, size);
        return answer(all, { at, at }, start, end);
    }
    return answer(all, segment_holding(all, offset, boundary), start, end);
}

QString SegmentedText::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const
{
    const QString all = text(0, characterCount());
    const int size = static_cast<int>(all.size());
    if (offset == -1)
        offset = size;
    if (boundary == QAccessible::NoBoundary || offset <= 0 || offset > size) {
        const int at = std::clamp(offset, 0, size);
        return answer(all, { at, at }, start, end);
    }
    // The segment that ends where the one at `offset` starts (the end's segment starts at it).
    const int from = offset < size ? segment_holding(all, offset, boundary).start : size;
    if (from == 0)
        return answer(all, { 0, 0 }, start, end);
    return answer(all, segment_holding(all, from - 1, boundary), start, end);
}

QString SegmentedText::textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const
{
    const QString all = text(0, characterCount());
    const int size = static_cast<int>(all.size());
    if (offset == -1)
        offset = size;
    if (boundary == QAccessible::NoBoundary || offset < 0 || offset >= size) {
        const int at = std::clamp(offset, 0, size);
        return answer(all, { at, at }, start, end);
    }
    const int to = segment_holding(all, offset, boundary).end;
    if (to >= size)
        return answer(all, { size, size }, start, end);
    return answer(all, segment_holding(all, to, boundary), start, end);
}
