#pragma once

#include "canvas/board/board_widget.h"
#include "canvas/board/canvas_view.h"
#include "canvas/board/canvas_viewport.h"
#include "canvas/document/canvas_settings.h"
#include "canvas/model/canvas_store_support.h"
#include "platform/clock.h"
#include "platform/fake/stepped_animation_driver.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <memory>

namespace BoardTest {

inline void send(QWidget *widget, QEvent::Type type, QPointF at, Qt::MouseButton button,
    Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {})
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

// What the widget shows, in one format for comparing.
inline QImage pixels(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The largest difference of any channel of any pixel.
inline int largestDifference(const QImage &one, const QImage &other)
{
    if (one.size() != other.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < one.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(one.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(other.constScanLine(y));
        for (int x = 0; x < one.width(); ++x) {
            for (const int shift : {0, 8, 16, 24})
                largest
                    = std::max(largest, std::abs(int((a[x] >> shift) & 0xff) - int((b[x] >> shift) & 0xff)));
        }
    }
    return largest;
}

// A press, moves through the points and a release, with the left button.
inline void drag(QWidget *widget, const QList<QPointF> &points)
{
    send(widget, QEvent::MouseButtonPress, points.first(), Qt::LeftButton, Qt::LeftButton);
    for (const QPointF &p : points.mid(1))
        send(widget, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    send(widget, QEvent::MouseButtonRelease, points.last(), Qt::LeftButton, Qt::NoButton);
}

// A millisecond passes at every reading, so a frame's budget counts the renderings it makes.
struct SteppingClock : Clock
{
    mutable double elapsed = 0;
    Timestamp now() const override { return Timestamp {elapsed}; }
    double monotonic() const override { return elapsed += 0.001; }
};

// A canvas view in a plain window of its own, on a store in a scratch folder.
class BoardFixture : public ::testing::Test
{
protected:
    BoardFixture()
    {
        viewport.setStore(&store);
        window.resize(1000, 700);
        view = new CanvasView(&store, &settings, &viewport, {}, {}, &window);
        view->resize(window.size());
        window.show();
        settle();
    }

    // Runs the queued board update and paints once.
    void settle()
    {
        // However many hops between the main thread and the workers a drop takes.
        fake.settle();
        view->board()->grab();
    }
    BoardWidget *board() const { return view->board(); }
    QString boardJson() const
    {
        return QString::fromUtf8(TestSupport::readFile(dir.path() + QStringLiteral("/board.json")));
    }

    FakePlatform fake;
    QTemporaryDir dir;
    CanvasStore store {dir.path()};
    CanvasViewport viewport;
    CanvasSettings settings;
    QWidget window;
    CanvasView *view = nullptr;
};

} // namespace BoardTest
