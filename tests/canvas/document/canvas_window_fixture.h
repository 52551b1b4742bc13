/*
 * Gives canvas tests real documents and windows on a fake platform, so that time, pointer, alerts
 * and clipboard are under the test's control. The document controller answers its save, rename and
 * move panels from fields the test fills beforehand, and so no modal dialog opens. A test opens a
 * canvas, activates it when keys matter, and drives it; the destructor closes what is left and
 * resets the shared settings for the next test.
 */
#pragma once

#include "canvas/board/canvas_viewport.h"
#include "canvas/document/canvas_controller.h"
#include "canvas/document/canvas_document.h"
#include "canvas/document/canvas_document_controller.h"
#include "canvas/document/canvas_settings.h"
#include "canvas/document/canvas_window.h"
#include "canvas/model/canvas_store.h"
#include "platform/fake/fake_platform.h"
#include "test_support.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

// The shared document controller, with the panels answered by the test.
class PanelAnsweringController : public CanvasDocumentController
{
public:
    // Used up from the front, one for each save panel. When none is left the answer is an empty
    // URL.
    QList<QUrl> saveAnswers;
    // Unlike the save answers this one is kept after use, so it answers later rename panels too
    // until the test changes it.
    std::optional<QString> renameAnswer;
    std::optional<QString> moveAnswer;

    QUrl runSavePanel(Document *) override
    {
        return saveAnswers.isEmpty() ? QUrl() : saveAnswers.takeFirst();
    }
    std::optional<QString> runRenamePanel(Document *) override { return renameAnswer; }
    std::optional<QString> runMovePanel(Document *) override { return moveAnswer; }
};

// Canvas documents with real windows offscreen, on the fake platform, with the window manager
// watching them.
class CanvasWindowFixture : public ::testing::Test
{
protected:
    // The members are already built here, so the settings are reset with the fake platform in
    // place.
    CanvasWindowFixture()
    {
        CanvasSettings::resetShared();
        m_fake.fakePointer.at = QPointF(700, 400);
    }
    ~CanvasWindowFixture() override
    {
        for (Document *document : m_documents.documents())
            document->close();
        // Runs what the closes posted while the controllers and the fake platform still exist.
        QApplication::processEvents();
        CanvasSettings::resetShared();
    }

    CanvasController &canvas()
    {
        // Made at the first call, so a test that never asks runs without a canvas controller.
        if (!m_canvas)
            m_canvas = std::make_unique<CanvasController>();
        return *m_canvas;
    }
    CanvasDocument *newCanvas()
    {
        return static_cast<CanvasDocument *>(m_documents.openUntitledDocumentAndDisplay());
    }
    // Makes the canvas's window the active one, as the window manager would on a click.
    static void activate(CanvasDocument *document)
    {
        QApplication::setActiveWindow(document->window());
        QApplication::processEvents();
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    static CanvasItem note(double x = 0)
    {
        CanvasItem item;
        item.id = QUuid::createUuid();
        item.text = QStringLiteral("note");
        item.color = QStringLiteral("yellow");
        item.x = x;
        item.width = item.height = 100;
        return item;
    }

    // The order matters: members are destroyed from the last to the first, so the canvas
    // controller goes before the documents, and both before the fake platform and the data folder.
    TestSupport::ScratchDataHome m_home;
    FakePlatform m_fake;
    QTemporaryDir m_dir;
    PanelAnsweringController m_documents;
    std::unique_ptr<CanvasController> m_canvas;
};
