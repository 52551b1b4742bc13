#pragma once

#include <QWidget>
#include <functional>

class QAbstractButton;
class QLabel;

// The content of the screenshot set-up card: the question, the folder screenshots are saved
// in, and the Later and Turn On buttons. Return turns copying on.
class SetupCardView : public QWidget
{
    Q_OBJECT
public:
    SetupCardView(const QString &folderName, std::function<void()> onTurnOn, std::function<void()> onLater,
        QWidget *parent = nullptr);

    QAbstractButton *laterButton() const { return m_later; }
    QAbstractButton *turnOnButton() const { return m_turnOn; }
    // The folder is not there yet: the card says so and its button makes it.
    void setFolderMissing(const QString &folderName);

    static constexpr int width = 320;
    static constexpr int height = 210;
    static constexpr double cornerRadius = 26;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    class CapsuleButton;

    std::function<void()> m_onTurnOn;
    std::function<void()> m_onLater;
    QAbstractButton *m_later = nullptr;
    QAbstractButton *m_turnOn = nullptr;
    QLabel *m_folderLine = nullptr;
};
