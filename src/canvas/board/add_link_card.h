#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <optional>

class CanvasStore;
class CanvasViewport;
class QLineEdit;

// The address the card opens with: the pasteboard text trimmed, when it starts with "http".
QString linkPrefill(const std::optional<QString> &pasteboard);
// The web address a submitted text adds, a bare host getting "https://"; none otherwise.
std::optional<QUrl> linkToAdd(const QString &text);

// "Add a link": an address field, Cancel and Add. It closes in every case.
class AddLinkCard : public QWidget
{
    Q_OBJECT
public:
    AddLinkCard(CanvasStore *store, CanvasViewport *viewport, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    void submit();
    void cancel();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void prefillFromPasteboard();

    QPointer<CanvasStore> m_store;
    QPointer<CanvasViewport> m_viewport;
    QLineEdit *m_field = nullptr;
};

// The link card centred over the board, dimmed at 0.35 black; a click on the dimming closes it.
class LinkCardBackdrop : public QWidget
{
    Q_OBJECT
public:
    LinkCardBackdrop(CanvasStore *store, CanvasViewport *viewport, QWidget *parent = nullptr);

    AddLinkCard *card() const { return m_card; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<CanvasViewport> m_viewport;
    AddLinkCard *m_card = nullptr;
    QWidget *m_surface = nullptr;
};
