#pragma once

#include <QPointer>
#include <QWidget>

class CanvasStore;

// The two buttons under a picture being cropped: "Cancel" keeps its former crop, "Crop"
// applies the new one.
class CropBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int barHeight = 40;

    explicit CropBar(CanvasStore *store, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<CanvasStore> m_store;
};
