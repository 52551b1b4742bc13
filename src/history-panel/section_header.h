#pragma once

#include <QLabel>

// The small capitalised title above a group of rows.
class SectionHeader : public QLabel
{
    Q_OBJECT
public:
    explicit SectionHeader(const QString &title, QWidget *parent = nullptr);
};
