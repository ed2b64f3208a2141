#include "selection.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <typeinfo>
#include <utility>

#include <QGuiApplication>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTimer>
#include <QtGui/private/qinternalmimedata_p.h>

#include <xcb/xcb.h>

#include "present/utf8.h"

namespace QtWaylandClient {

// Qt 6.4's interface of a Wayland data offer, as its private header qwaylanddataoffer_p.h
// declares it (Debian ships no headers of Qt's Wayland client).
class QWaylandAbstractDataOffer {
public:
    virtual void startReceiving(const QString& mimeType, int fd) = 0;
    virtual QMimeData* mimeData() = 0;
    virtual ~QWaylandAbstractDataOffer() = default;
};

} // namespace QtWaylandClient

namespace {

// How long an owner may say nothing before its text is given up on: far longer than any owner
// that answers takes, short enough that the keys held back behind a paste land without a wait
// that a player would notice as more than a stumble.
constexpr std::chrono::milliseconds owner_patience { 500 };

// The length of a valid UTF-8 sequence starting at `at`, or 0 where none starts there.
std::size_t valid_sequence(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (lead > 0xF4 || length == 0 || at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    const unsigned char second = byte(at + 1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90)
        || (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

// The owner's bytes as the core takes them: UTF-8 as it stands, every malformed byte as U+FFFD
// (as Qt reads a text); Latin-1 (an owner that offers only STRING) encoded.
void make_utf8(std::string& text, bool latin1)
{
    bool clean = !latin1;
    for (std::size_t at = 0; clean && at < text.size();) {
        const std::size_t length = valid_sequence(text, at);
        clean = length != 0;
        at += length;
    }
    if (clean)
        return;
    std::string made;
    made.reserve(text.size() + text.size() / 2);
    for (std::size_t at = 0; at < text.size();) {
        if (latin1) {
            present::append_utf8(made, static_cast<unsigned char>(text[at++]));
            continue;
        }
        const std::size_t length = valid_sequence(text, at);
        if (length == 0) {
            present::append_utf8(made, 0xFFFD);
            ++at;
        } else {
            made.append(text, at, length);
            at += length;
        }
    }
    text = std::move(made);
}

// Qt's Wayland clipboard reads the owner's pipe on the UI thread, and waits a second each time
// for an owner that never writes. Here the pipe is handed to the owner through Qt's own offer of
// the clipboard, and read through the event loop. Qt gives that offer out nowhere (Debian ships
// no headers of Qt's Wayland client, and does not export its data device): it is the first
// member of Qt's clipboard data, QWaylandMimeData, and it is taken from there only where the
// running Qt is the one that the program was built with, of the 6.4 series whose headers lay it
// out so, and both objects are of the types that Qt makes there; otherwise the clipboard is read
// Qt's way. (A data device of the program's own gets offers of its own, but weston and wlroots
// write only for the offer that they made last, which is Qt's.)
QtWaylandClient::QWaylandAbstractDataOffer* offer_behind(const QMimeData* data)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    if (!data || std::strcmp(qVersion(), QT_VERSION_STR) != 0
        || std::strcmp(typeid(*data).name(), "N15QtWaylandClient16QWaylandMimeDataE") != 0)
        return nullptr;
    QtWaylandClient::QWaylandAbstractDataOffer* offer = nullptr;
    std::memcpy(&offer, reinterpret_cast<const char*>(data) + sizeof(QInternalMimeData), sizeof offer);
    if (!offer)
        return nullptr;
    const char* type = typeid(*offer).name();
    if (std::strcmp(type, "N15QtWaylandClient17QWaylandDataOfferE") != 0
        && std::strcmp(type, "N15QtWaylandClient32QWaylandPrimarySelectionOfferV1E") != 0)
        return nullptr;
    return offer;
#else
    (void)data;
    return nullptr;
#endif
}

// How much of a property is read at a time: the server copies each piece into a reply of its
// own, which lives only until it is appended.
constexpr std::uint32_t piece = 1 << 18;

enum class Read { Text, Increment, TooLarge, Failed };

} // namespace

struct SelectionReader::X {
    xcb_connection_t* connection { nullptr };
    std::unique_ptr<QSocketNotifier> notifier;
    QTimer patience;
    xcb_atom_t clipboard { XCB_NONE }, utf8 { XCB_NONE }, incr { XCB_NONE }, property { XCB_NONE };
    xcb_window_t root { XCB_NONE };
    // The window that the running request's answer comes to: each request has a window of its
    // own, so that the late answer to one given up on is told from the next one's.
    xcb_window_t window { XCB_NONE };
    xcb_atom_t selection { XCB_NONE }, target { XCB_NONE };
    bool incremental { false };
    std::string text;
    // The size of a text that did not fit in the memory left.
    std::size_t too_large { 0 };

    ~X()
    {
        if (connection)
            xcb_disconnect(connection);
    }

    xcb_atom_t intern(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return atom;
    }

    xcb_atom_t selection_of(QClipboard::Mode mode) const
    {
        return mode == QClipboard::Selection ? static_cast<xcb_atom_t>(XCB_ATOM_PRIMARY) : clipboard;
    }

    void close_window()
    {
        if (window != XCB_NONE) {
            xcb_destroy_window(connection, window);
            xcb_flush(connection);
        }
        window = XCB_NONE;
        incremental = false;
        too_large = 0;
        std::string().swap(text);
    }

    // Reads the property that the owner filled into `text`, a piece at a time, so that the
    // server's reply is never a second copy of a long text; then deletes it, which tells an
    // owner that sends increments to send the next one. `ended`: an increment of no bytes, the
    // end of the text.
    Read read_property(bool& ended)
    {
        std::uint32_t offset = 0; // in units of 4 bytes, as the server counts
        std::size_t got = 0;
        for (;;) {
            xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
                xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, offset, piece / 4),
                nullptr);
            const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> held(reply, &std::free);
            if (!reply)
                return Read::Failed;
            if (reply->type == incr) {
                // The owner sends the pieces, and has said how many bytes at least they come to;
                // the room for them is had at once.
                xcb_delete_property(connection, window, property);
                incremental = true;
                if (xcb_get_property_value_length(reply) >= 4) {
                    std::uint32_t size = 0;
                    std::memcpy(&size, xcb_get_property_value(reply), 4);
                    if (!room_for(size))
                        return Read::TooLarge;
                }
                return Read::Increment;
            }
            const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply));
            if (offset == 0 && !room_for(text.size() + length + reply->bytes_after))
                return Read::TooLarge;
            try {
                text.append(static_cast<const char*>(xcb_get_property_value(reply)), length);
            } catch (const std::bad_alloc&) {
                too_large = text.size() + length + reply->bytes_after;
                return Read::TooLarge;
            }
            got += length;
            if (reply->bytes_after == 0 || length == 0)
                break;
            offset += static_cast<std::uint32_t>(length / 4);
        }
        xcb_delete_property(connection, window, property);
        ended = got == 0;
        return Read::Text;
    }

    // Room in `text` for `size` bytes in all, had now; false (and too_large set) where there is
    // none. Increments beyond what the owner announced grow it by half at a time.
    bool room_for(std::size_t size)
    {
        if (size <= text.capacity())
            return true;
        for (const std::size_t ask : { std::max(size, text.capacity() + text.capacity() / 2), size }) {
            try {
                text.reserve(ask);
                return true;
            } catch (const std::bad_alloc&) {
            } catch (const std::length_error&) {
            }
        }
        too_large = size;
        return false;
    }

    void convert(xcb_atom_t to)
    {
        target = to;
        xcb_delete_property(connection, window, property);
        xcb_convert_selection(connection, window, selection, target, property, XCB_CURRENT_TIME);
        xcb_flush(connection);
    }
};

// A Wayland read under way: the pipe's end that the owner writes, and the text so far.
struct SelectionReader::W {
    int fd { -1 };
    std::unique_ptr<QSocketNotifier> notifier;
    QTimer patience;
    std::string text;
    bool latin1 { false };

    ~W() { close(); }

    void close()
    {
        notifier.reset();
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        patience.stop();
        std::string().swap(text);
    }
};

SelectionReader& SelectionReader::instance()
{
    static SelectionReader* reader = new SelectionReader; // lives until the process ends
    return *reader;
}

SelectionReader::SelectionReader()
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        m_w = std::make_unique<W>();
        m_w->patience.setSingleShot(true);
        m_w->patience.setInterval(owner_patience);
        connect(&m_w->patience, &QTimer::timeout, this, [this] {
            m_w->close();
            finish({});
        });
        return;
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto x = std::make_unique<X>();
    x->connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x->connection))
        return;
    const xcb_setup_t* setup = xcb_get_setup(x->connection);
    x->root = xcb_setup_roots_iterator(setup).data->root;
    x->clipboard = x->intern("CLIPBOARD");
    x->utf8 = x->intern("UTF8_STRING");
    x->incr = x->intern("INCR");
    x->property = x->intern("_NUMORA_PASTE");
    if (x->clipboard == XCB_NONE || x->utf8 == XCB_NONE || x->incr == XCB_NONE || x->property == XCB_NONE)
        return;
    x->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(x->connection), QSocketNotifier::Read);
    x->patience.setSingleShot(true);
    x->patience.setInterval(owner_patience);
    m_x = std::move(x);
    X* x_ = m_x.get();

    connect(&m_x->patience, &QTimer::timeout, this, [this] {
        m_x->close_window();
        finish({});
    });
    connect(m_x->notifier.get(), &QSocketNotifier::activated, this, [this, x_] {
        while (xcb_generic_event_t* event = xcb_poll_for_event(x_->connection)) {
            const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> held(event, &std::free);
            const std::uint8_t type = event->response_type & 0x7F;
            bool answered = false;
            bool finished = false;
            if (type == XCB_SELECTION_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
                if (notify->requestor != x_->window || x_->incremental)
                    continue;
                answered = true;
                if (notify->property == XCB_NONE) {
                    // No UTF-8 from this owner: ask for Latin-1 text; nothing at all is no paste.
                    if (x_->target == x_->utf8) {
                        x_->convert(XCB_ATOM_STRING);
                        x_->patience.start();
                        continue;
                    }
                    finished = true;
                }
            } else if (type == XCB_PROPERTY_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (notify->window != x_->window || notify->atom != x_->property || !x_->incremental
                    || notify->state != XCB_PROPERTY_NEW_VALUE)
                    continue;
                answered = true;
            } else if (type == 0) {
                // An error: the owner went away, or the window did; a running request ends.
                if (x_->window == XCB_NONE)
                    continue;
                finished = true;
            } else {
                continue;
            }
            if (x_->window == XCB_NONE)
                continue;
            Result result;
            if (answered && !finished) {
                // The property holds the text, an increment of it, or the end of an increment.
                bool ended = false;
                const Read read = x_->read_property(ended);
                if (read == Read::Failed) {
                    finished = true;
                } else if (read == Read::TooLarge) {
                    result.too_large = x_->too_large;
                    finished = true;
                } else if (read == Read::Text && (!x_->incremental || ended)) {
                    try {
                        make_utf8(x_->text, x_->target == XCB_ATOM_STRING);
                        result.text = std::move(x_->text);
                    } catch (const std::bad_alloc&) {
                        result.too_large = x_->text.size();
                    }
                    finished = true;
                }
                xcb_flush(x_->connection);
            }
            if (finished) {
                x_->patience.stop();
                x_->close_window();
                finish(std::move(result));
            } else {
                x_->patience.start();
            }
        }
        if (xcb_connection_has_error(x_->connection)) {
            // The X server is gone: Qt's own connection says so and the program ends.
            x_->notifier->setEnabled(false);
        }
    });
}

// Hands the owner a pipe through Qt's offer; false where there is no offer to be had this way.
bool SelectionReader::request_wayland(QClipboard::Mode mode)
{
    W& w = *m_w;
    w.close();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode); // Qt's offer, not read yet
    QtWaylandClient::QWaylandAbstractDataOffer* offer = offer_behind(data);
    if (!offer)
        return false;
    const QStringList types = data->formats();
    QString type;
    for (const char* wanted : { "text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "TEXT", "STRING" })
        if (type.isEmpty() && types.contains(QLatin1String(wanted)))
            type = QLatin1String(wanted);
    int ends[2] = { -1, -1 };
    if (type.isEmpty() || pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        QMetaObject::invokeMethod(this, [this] { finish({}); }, Qt::QueuedConnection);
        return true;
    }
    offer->startReceiving(type, ends[1]); // sent, with its own copy of the pipe's end
    ::close(ends[1]);
    w.fd = ends[0];
    w.latin1 = type == QLatin1String("STRING");
    w.notifier = std::make_unique<QSocketNotifier>(w.fd, QSocketNotifier::Read);
    connect(w.notifier.get(), &QSocketNotifier::activated, this, [this] { read_wayland(); });
    w.patience.start();
    return true;
}

// Reads what the owner has written to the pipe so far; at its end the text is done.
void SelectionReader::read_wayland()
{
    W& w = *m_w;
    char chunk[64 * 1024];
    Result result;
    for (;;) {
        const ssize_t got = ::read(w.fd, chunk, sizeof chunk);
        if (got > 0) {
            try {
                w.text.append(chunk, static_cast<std::size_t>(got));
            } catch (const std::bad_alloc&) {
                result.too_large = w.text.size() + static_cast<std::size_t>(got);
                break;
            }
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            w.patience.start(); // the owner is writing: it has another while
            return;
        }
        if (got == 0) {
            try {
                make_utf8(w.text, w.latin1);
                result.text = std::move(w.text);
            } catch (const std::bad_alloc&) {
                result.too_large = w.text.size();
            }
        }
        break;
    }
    w.close();
    finish(std::move(result));
}

SelectionReader::~SelectionReader() = default;

bool SelectionReader::pending() const { return m_pending; }

void SelectionReader::request(QClipboard::Mode mode, Done done)
{
    m_done = std::move(done);
    m_pending = true;
    if (m_w && request_wayland(mode))
        return;
    if (!m_x) {
        // Qt's clipboard, which waits in its own way; the answer still comes from the loop.
        QMetaObject::invokeMethod(this, [this, mode] {
            Result result;
            try {
                const QByteArray text = QGuiApplication::clipboard()->text(mode).toUtf8();
                if (!text.isEmpty())
                    result.text = text.toStdString();
            } catch (const std::bad_alloc&) {
                result.too_large = 1;
            }
            finish(std::move(result));
        }, Qt::QueuedConnection);
        return;
    }
    X& x = *m_x;
    x.patience.stop();
    x.close_window();
    x.window = xcb_generate_id(x.connection);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x.connection, XCB_COPY_FROM_PARENT, x.window, x.root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    x.selection = x.selection_of(mode);
    x.convert(x.utf8);
    x.patience.start();
}

void SelectionReader::finish(Result result)
{
    if (!m_pending)
        return;
    m_pending = false;
    Done done = std::exchange(m_done, nullptr);
    if (done)
        done(std::move(result));
}

bool SelectionReader::has_owner(QClipboard::Mode mode)
{
    if (!m_x) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
        return data && data->hasText();
    }
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        m_x->connection, xcb_get_selection_owner(m_x->connection, m_x->selection_of(mode)), nullptr);
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}
