#pragma once

#include <QString>

class QFormLayout;
class QGroupBox;
class QLabel;
class QVBoxLayout;
class QWidget;

// The grouped form of the settings tabs: a group box per section, form rows inside, and
// footers as small wrapped text in the secondary colour.
namespace SettingsForm {
QVBoxLayout *page(QWidget *tab);
QGroupBox *section(QVBoxLayout *page, const QString &title = {});
QFormLayout *rows(QGroupBox *section);
QLabel *footnote(const QString &text, QWidget *parent = nullptr);
// A footer under a section.
QLabel *footer(QVBoxLayout *page, const QString &text);
// A row's label: a title with a footnote under it.
QWidget *titleWithSubtitle(const QString &title, const QString &subtitle);
} // namespace SettingsForm
