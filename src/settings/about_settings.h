#pragma once

#include <QUrl>
#include <QWidget>

// The About tab: the icon, the name, the version and the maker's pages.
class AboutSettings : public QWidget
{
    Q_OBJECT
public:
    explicit AboutSettings(const QString &makerSite, QWidget *parent = nullptr);

    // The four links by title: the site and its support, privacy and terms pages.
    static QList<std::pair<QString, QUrl>> links(const QString &makerSite);
};
