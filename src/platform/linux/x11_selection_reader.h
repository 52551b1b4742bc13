#pragma once

#include "platform/pasteboard.h"

#include <QByteArray>
#include <QHash>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

struct xcb_connection_t;

// Reads what the owner of the X11 CLIPBOARD selection offers, on an X connection of its own, so
// that the thread waiting for an owner is never the one that paints. Every request has a
// deadline; an owner that misses it is not asked again within the same read. Used by one
// thread at a time.
class X11SelectionReader
{
public:
    // How long an owner may take to start answering, and between two parts of a long answer.
    static constexpr std::chrono::milliseconds answerDeadline {2000};
    // Answers above this are refused rather than held in memory.
    static constexpr qint64 maxAnswerBytes = qint64(512) * 1024 * 1024;

    explicit X11SelectionReader(QByteArray displayName);
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader &) = delete;
    X11SelectionReader &operator=(const X11SelectionReader &) = delete;

    // The contents of the selection as it is now; valid until the next call.
    const PasteboardContents &contents();

private:
    class Contents;

    bool connect();
    void disconnect();
    std::uint32_t atom(const QByteArray &name);
    QByteArray atomName(std::uint32_t atom);
    // The owner's answer for one target; none when it refuses or is gone, and none with
    // `silent` set when it missed a deadline.
    std::optional<QByteArray> convert(std::uint32_t target, bool &silent);
    std::optional<QByteArray> takeProperty(std::uint32_t &type);
    std::optional<QByteArray> receiveIncrementally(bool &silent);

    QByteArray m_displayName;
    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_window = 0;
    std::uint32_t m_clipboard = 0;
    std::uint32_t m_property = 0;
    std::uint32_t m_incr = 0;
    QHash<QByteArray, std::uint32_t> m_atoms;
    QHash<std::uint32_t, QByteArray> m_names;
    std::unique_ptr<Contents> m_contents;
};
