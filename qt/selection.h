#pragma once

// Reading the clipboard and X11's primary selection without waiting on the program that owns
// them. Qt's own read waits on the UI thread, up to 5 s for each of several requests, for an
// owner that may never answer; this asks on a connection of its own to the X server and hears
// the answer through the event loop, so the window keeps drawing and the clock keeps running
// meanwhile. An owner that says nothing for half a second is given up on, and its text, should
// it come later, is not used. The text arrives as UTF-8, as the core keeps it, in one copy.
//
// On Wayland the owner is handed a pipe through Qt's offer of the clipboard or the selection, and
// the pipe is read through the event loop in the same way. Where neither can be had, Qt's
// clipboard is read instead, in its own way.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QClipboard>
#include <QObject>

class SelectionReader : public QObject {
    Q_OBJECT

public:
    // The one reader of the program, made at the first use.
    static SelectionReader& instance();
    ~SelectionReader() override;

    // What became of a request: the text, or nothing (no owner, no text, no answer in time,
    // or a text too large for the memory that is left: then `too_large` is its size in bytes).
    struct Result {
        std::optional<std::string> text;
        std::size_t too_large { 0 };
    };
    using Done = std::function<void(Result)>;

    // Asks for the text of the clipboard or the primary selection. `done` is called once, from
    // the event loop, never inside this call; a request made while one is on its way replaces it
    // (the earlier one's `done` is not called).
    void request(QClipboard::Mode mode, Done done);
    bool pending() const;

    // Whether the clipboard or the selection has an owner: the X server answers, not the owner.
    bool has_owner(QClipboard::Mode mode);

private:
    SelectionReader();
    struct X;
    std::unique_ptr<X> m_x;
    struct W;
    std::unique_ptr<W> m_w;
    bool request_wayland(QClipboard::Mode mode);
    void read_wayland();
    Done m_done;
    bool m_pending { false };
    void finish(Result result);
};
