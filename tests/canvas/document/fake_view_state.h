/*
 * Takes the place of a window for code that works with a CanvasViewState: calls that change
 * something leave their values or a count in public fields, and most queries answer from fields a
 * test can set beforehand.
 */
#pragma once

#include "canvas/document/canvas_view_state.h"
#include "canvas/model/canvas_meta.h"

#include <QStringList>
#include <memory>

// A window's view state that records what the document asks of it.
struct FakeViewState : CanvasViewState
{
    CanvasStore *store = nullptr;
    std::optional<QUuid> zoomed;
    bool showing = true;
    bool presentingSlides = false;
    bool exportingNow = false;
    int fits = 0;
    std::optional<CanvasMeta> applied;
    QStringList notices;
    // Pictures shown as coming now; shared, since a hold may outlive the view.
    std::shared_ptr<int> coming = std::make_shared<int>(0);

    void setStore(CanvasStore *s) override { store = s; }
    std::optional<QUuid> zoomedImage() const override { return zoomed; }
    void dropImageZoom() override { zoomed.reset(); }
    bool showingTemplates() const override { return showing; }
    void setShowingTemplates(bool value) override { showing = value; }
    bool presenting() const override { return presentingSlides; }
    void fitToContent() override { ++fits; }
    void setExporting(bool exporting) override { exportingNow = exporting; }
    void apply(const CanvasMeta &meta) override { applied = meta; }
    QRectF visibleRect() const override { return QRectF(1000, 0, 400, 200); }
    // A call without text is recorded as a null string, so clearing a notice adds an entry too.
    void showNotice(const std::optional<QString> &text) override { notices.append(text.value_or(QString())); }
    std::shared_ptr<const void> pictureComing() override
    {
        ++*coming;
        // The pointer is null, but a shared_ptr made with a deleter still runs it when the last
        // copy goes, so each hold lowers the count once. The lambda owns its own reference to the
        // counter.
        return std::shared_ptr<const void>(nullptr, [count = coming](const void *) { --*count; });
    }
};
