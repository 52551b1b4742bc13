/*
 * Supplies the building blocks of a settings tab, meant to be called from the top down: page once,
 * then a section on it, rows inside that section and, where wanted, a footer below. Sections and
 * footers become children of the tab when added to its page, so callers need not delete them.
 */
#include "settings/settings_form.h"

#include "ui/text_styles.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

QVBoxLayout *SettingsForm::page(QWidget *tab)
{
    auto *layout = new QVBoxLayout(tab);
    layout->setSpacing(6);
    return layout;
}

QGroupBox *SettingsForm::section(QVBoxLayout *page, const QString &title)
{
    auto *box = new QGroupBox(title);
    // Sets a section 8 further from whatever is above it; on an empty page the gap is 0.
    page->addSpacing(page->count() ? 8 : 0);
    page->addWidget(box);
    return box;
}

QFormLayout *SettingsForm::rows(QGroupBox *section)
{
    auto *form = new QFormLayout(section);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    return form;
}

QLabel *SettingsForm::footnote(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    // Relative to the label's own font: 10 points become 8.5.
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    setSecondaryStyle(label);
    return label;
}

QLabel *SettingsForm::footer(QVBoxLayout *page, const QString &text)
{
    // Made without a parent; adding it to the page gives it one.
    QLabel *label = footnote(text);
    label->setContentsMargins(4, 0, 4, 0);
    page->addWidget(label);
    return label;
}

QWidget *SettingsForm::titleWithSubtitle(const QString &title, const QString &subtitle)
{
    auto *box = new QWidget();
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(new QLabel(title));
    // A short line beside its field: wrapped, the form would squeeze it into a narrow column.
    QLabel *note = footnote(subtitle);
    note->setWordWrap(false);
    layout->addWidget(note);
    return box;
}
