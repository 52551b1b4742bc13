#pragma once

#include "platform/pasteboard.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

struct xcb_connection_t;

// Reads what the owner of the X11 CLIPBOARD selection offers, on an X connection of its own, so
// that the thread waiting for an owner is never the one that paints. Every request has a
// deadline, and so has each read as a whole, in time and in bytes: an owner that misses one is
// not asked again within the same read, and one that trickles its answer cannot keep the reader
// for longer than a read may take. Used by one thread at a time, except abandonRead().
class X11SelectionReader
{
public:
    // How long an owner may take to start answering, and between two parts of a long answer.
    static constexpr std::chrono::milliseconds answerDeadline {2000};
    // How long one read of a copy may take, all its answers together, unless the owner keeps
    // sending: past it a read goes on while it took in at least leastReadRate bytes a second
    // since it began.
    static constexpr std::chrono::milliseconds defaultReadDeadline {10000};
    static constexpr qint64 leastReadRate = 1024 * 1024;
    // How often a read in parts asks who owns the clipboard: a new owner ends it.
    static constexpr std::chrono::milliseconds ownerCheckInterval {100};
    // What one read may take in, all its answers together.
    static constexpr qint64 maxReadBytes = PasteboardContents::maxAnswerBytes;
    // The formats of a copy looked at; an owner may list any number of them.
    static constexpr int maxTargets = 256;

    explicit X11SelectionReader(
        QByteArray displayName, std::chrono::milliseconds readDeadline = defaultReadDeadline);
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader &) = delete;
    X11SelectionReader &operator=(const X11SelectionReader &) = delete;

    // The contents of the selection as it is now; valid until the next call.
    const PasteboardContents &contents();
    // Any thread: the clipboard changed. A read under way ends at once, cut short, so that the
    // newer copy can be read.
    void abandonRead();
    // The caller is done with the contents: the answers they hold are let go.
    void endRead();
    // The bytes the answers of the present read hold.
    qint64 heldBytes() const;

private:
    class Contents;
    // What is left of one read.
    struct Read
    {
        std::chrono::steady_clock::time_point start;
        std::chrono::steady_clock::time_point end;
        qint64 received = 0;
        // Who owned the clipboard when the read first asked, and when that was last checked.
        std::uint32_t owner = 0;
        std::chrono::steady_clock::time_point ownerCheckedAt;
        qint64 bytesLeft = maxReadBytes;
        quint64 changes = 0;
        // Set once the owner missed a deadline or the read was abandoned; nothing more is asked.
        bool cutShort = false;
        // Whether the last answer was refused unread, its announced size past the bound.
        bool refusedForSize = false;
    };

    bool connect();
    void disconnect();
    std::uint32_t atom(const QByteArray &name);
    QByteArray atomName(std::uint32_t atom);
    // Looks up the names of all these atoms at once; names no atom has are remembered as such.
    void lookUpNames(const QList<std::uint32_t> &atoms);
    // The owner's answer for one target, cut to maxBytes + 1 bytes when longer; none when it
    // refuses, is gone, or the read was cut short, and for an answer in parts announced past
    // maxBytes, of which nothing is taken.
    std::optional<QByteArray> convert(std::uint32_t target, qint64 maxBytes, Read &read);
    std::optional<QByteArray> takeProperty(std::uint32_t &type, qint64 maxBytes);
    // The parts of an answer sent incrementally; none at once when `announced`, the least
    // size the owner gives, is past maxBytes.
    std::optional<QByteArray> receiveIncrementally(qint64 maxBytes, qint64 announced, Read &read);
    // Whether a change was announced since the read began.
    bool abandoned(const Read &read) const { return m_changes.load() != read.changes; }
    // Whether another program took the clipboard since the read began; asked at most once an
    // interval.
    bool ownerChanged(Read &read);
    std::uint32_t selectionOwner();
    // When the next answer or part is due at the latest: within the answer deadline, and
    // within the read's own deadline as stretched by what the owner sent.
    std::chrono::steady_clock::time_point dueBy(const Read &read) const;
    void cutShort(Read &read);

    QByteArray m_displayName;
    std::chrono::milliseconds m_readDeadline;
    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_window = 0;
    std::uint32_t m_clipboard = 0;
    std::uint32_t m_property = 0;
    std::uint32_t m_incr = 0;
    QHash<QByteArray, std::uint32_t> m_atoms;
    QHash<std::uint32_t, QByteArray> m_names;
    // Atoms the server knows no name for: an owner may list a million of them.
    QSet<std::uint32_t> m_unnamed;
    std::unique_ptr<Contents> m_contents;
    // Counts the changes announced; a read ends once the count moves past the one it began with.
    std::atomic<quint64> m_changes {0};
    // Wakes a reader waiting for an owner when a change is announced.
    int m_wake = -1;
};
