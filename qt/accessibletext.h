#pragma once

// The text of an accessible object by characters, words, sentences and lines, for the screen
// reader's reading and navigation commands. Qt's own answers (QAccessibleTextInterface's
// textAtOffset and its two neighbours, Qt 6.4) never return for a word, a sentence or a line
// asked at the end of the text, which is where the caret is after typing: the program would hang
// in the screen reader's call. These answer every offset and boundary at once: the segments tile
// the text, one line holds it all, the segment at the end of the text is empty, and an offset
// outside the text (other than -1, the end) has none.

#include <QAccessibleInterface>

class SegmentedText : public QAccessibleTextInterface {
public:
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override;
};
