#pragma once

#include <QWidget>

// The pill shown while a paste waits for the screenshot that was just taken.
class PasteWaitView : public QWidget
{
    Q_OBJECT
public:
    explicit PasteWaitView(QWidget *parent = nullptr);

    static constexpr int width = 250;
    static constexpr int height = 44;

private:
    class Spinner;
};
