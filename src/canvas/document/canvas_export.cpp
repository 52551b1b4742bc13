/*
 * Takes an export from the save dialog to a finished file. beginExport() opens the dialog and
 * passes the corrected path to exportTo(), which ends text editing, takes a snapshot of the items
 * and hands rendering and writing to a background job. The job reports back through the main
 * queue, where the view's exporting state is cleared and a failure is shown. The document and
 * window are tracked by QPointer, since either may go while the dialog or the job is still
 * running.
 */
#include "canvas/document/canvas_export.h"

#include "canvas/document/canvas_document.h"
#include "canvas/model/canvas_store.h"
#include "platform/alerts.h"
#include "platform/main_queue.h"
#include "platform/paths.h"
#include "platform/platform.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

namespace CanvasExport {

namespace {

// QSaveFile writes to a temporary file and puts it in place on commit(). If opening, writing in
// full or committing fails, the result is false and a file already at the path keeps its old
// contents.
bool writeAtomically(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

QString extension(bool pdf)
{
    return pdf ? QStringLiteral("pdf") : QStringLiteral("png");
}

// Puts the format's extension on the typed name before the dialog's own checks, so that the
// question before replacing a file asks about the file that will be written.
class ExportDialog : public QFileDialog
{
public:
    ExportDialog(QWidget *parent, bool pdf)
        : QFileDialog(parent)
        , m_pdf(pdf)
    {
    }

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        // A folder name is left alone, because the base class answers it by entering that folder;
        // adding an extension would turn it into a file name.
        if (chosen.size() == 1 && !QFileInfo(chosen.first()).isDir()) {
            const QString file = withFormatExtension(chosen.first(), m_pdf);
            if (file != chosen.first())
                selectFile(file);
        }
        QFileDialog::accept();
    }

private:
    bool m_pdf;
};

void showFailure(QWidget *window)
{
    const AlertRequest alert {QStringLiteral("Couldn't export the canvas"),
        QStringLiteral("Check that there's space on the disk and try again."), {QStringLiteral("OK")}};
    platform().alerts->beginSheet(window, alert, {});
}

} // namespace

bool canExport(const QList<CanvasItem> &items)
{
    return unionOfContent(items).has_value();
}

QString proposedFileName(const QString &displayName, bool pdf)
{
    const QString name = displayName.isEmpty() ? QStringLiteral("Canvas") : displayName;
    return name + (pdf ? QStringLiteral(".pdf") : QStringLiteral(".png"));
}

// For a PNG export, "Trip.PNG" is returned unchanged, "Trip.pdf" becomes "Trip.png", "Trip.v2"
// becomes "Trip.v2.png" and "Trip." becomes "Trip.png" without a doubled dot. A bare ".pdf" has no
// base name to keep, so it is not stripped and becomes ".pdf.png".
QString withFormatExtension(const QString &path, bool pdf)
{
    const QString wanted = extension(pdf);
    const QFileInfo file(path);
    const QString suffix = file.suffix();
    if (suffix.compare(wanted, Qt::CaseInsensitive) == 0)
        return path;
    QString stem = path;
    if (suffix.compare(extension(!pdf), Qt::CaseInsensitive) == 0 && file.completeBaseName() != QString())
        stem.chop(suffix.size() + 1);
    else if (stem.endsWith(QLatin1Char('.')))
        stem.chop(1);
    return stem + QLatin1Char('.') + wanted;
}

QString startFolder(const QUrl &fileUrl, bool pdf)
{
    if (fileUrl.isLocalFile())
        return QFileInfo(fileUrl.toLocalFile()).absolutePath();
    return pdf ? Paths::documents() : Paths::pictures();
}

std::optional<double> longSide(const QList<CanvasItem> &items)
{
    const auto bounds = unionOfContent(items);
    if (!bounds)
        return std::nullopt;
    // Content of 800 by 500 gives 1600; content of 4000 by 1000 would give 8000 and is held at
    // 6000.
    return std::min(maxLongSide, 2 * std::max(bounds->width(), bounds->height()));
}

void beginExport(CanvasDocument &document, QWidget *window, bool pdf)
{
    if (!window || !canExport(document.store().items()))
        return;
    auto *dialog = new ExportDialog(window, pdf);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The window's light or dark palette reaches the dialog.
    dialog->setAttribute(Qt::WA_WindowPropagation);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(QStringLiteral("Export"));
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Export"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(pdf ? QStringLiteral("PDF Document (*.pdf)") : QStringLiteral("PNG Image (*.png)"));
    dialog->setDefaultSuffix(extension(pdf));
    dialog->setDirectory(startFolder(document.fileUrl(), pdf));
    dialog->selectFile(proposedFileName(document.displayName(), pdf));
    const QPointer<CanvasDocument> target(&document);
    const QPointer<QWidget> sheetWindow(window);
    // The path goes through withFormatExtension() once more, which leaves a name already corrected
    // by accept() as it is. The dialog is the connection's context, so the handler goes away with
    // it.
    QObject::connect(
        dialog, &QFileDialog::fileSelected, dialog, [target, sheetWindow, pdf](const QString &path) {
            if (target && sheetWindow && !path.isEmpty())
                exportTo(*target, sheetWindow, withFormatExtension(path, pdf), pdf);
        });
    // open() returns at once; the choice arrives later through fileSelected, and a cancelled
    // dialog exports nothing.
    dialog->open();
}

void exportTo(CanvasDocument &document, QWidget *window, const QString &path, bool pdf)
{
    CanvasStore &store = document.store();
    // The text being typed belongs in the file.
    store.commitEditing();
    store.setEditingID(std::nullopt);
    // Copied after the editor is committed, so the typed text is included, while edits made during
    // rendering do not reach the file.
    const QList<CanvasItem> items = store.items();
    const std::optional<double> side = longSide(items);
    // Leaving here, before the exporting state is set, matters: only the job's last step clears
    // it, and no job would run.
    if (!side)
        return;
    const bool light = store.meta.light.value_or(false);
    if (CanvasViewState *view = document.viewState())
        view->setExporting(true);
    const CanvasStore *source = &store;
    const QPointer<CanvasDocument> target(&document);
    const QPointer<QWidget> sheetWindow(window);
    // The document waits for the job before its store and working folder go.
    Document::runWithWrites([source, items, light, side, path, pdf, target, sheetWindow] {
        // The long side applies to the PNG alone. Empty data counts as a failure and is never
        // written, so an existing file is not replaced by an empty one.
        const QByteArray data = pdf ? source->pdfData(items, light) : source->previewPNG(items, light, *side);
        const bool written = !data.isEmpty() && writeAtomically(path, data);
        // The view and the alert are touched on the main thread only. The exporting state is
        // cleared after success and failure alike, and each pointer is checked again because its
        // object may have gone meanwhile.
        platform().mainQueue->async([target, sheetWindow, written] {
            if (target && target->viewState())
                target->viewState()->setExporting(false);
            if (!written && sheetWindow)
                showFailure(sheetWindow);
        });
    });
}

} // namespace CanvasExport
