/*
 * Builds the About page once, in its constructor, as a single centred column; nothing on it is
 * refreshed later. The link row comes from links(), which derives three of its addresses from the
 * maker's site. A clicked link goes to the workspace's openUrl rather than being opened by the
 * label itself.
 */
#include "settings/about_settings.h"

#include "platform/platform.h"
#include "platform/workspace.h"
#include "settings/app_version.h"
#include "settings/settings_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QList<std::pair<QString, QUrl>> AboutSettings::links(const QString &makerSite)
{
    // The relative parts resolve against the site's path, so its trailing slash matters: a path of
    // /app/ gives /app/support/, while /app gives /support/.
    const QUrl site(makerSite);
    return {{QStringLiteral("Website"), site}, {QStringLiteral("Support"), site.resolved(QUrl("support/"))},
        {QStringLiteral("Privacy"), site.resolved(QUrl("privacy/"))},
        {QStringLiteral("Terms"), site.resolved(QUrl("terms/"))}};
}

namespace {

// The name stands above the body text at whatever size the desktop reads: 18 against 13.
QFont titleFont(const QFont &desktopFont)
{
    // A font is sized either in pixels or in points, and pixelSize() is -1 for the latter, so the
    // unit in use is the one scaled: 13 pixels become 18, 10 points about 13.8.
    constexpr double scale = 18.0 / 13;
    QFont font = desktopFont;
    if (desktopFont.pixelSize() > 0)
        font.setPixelSize(qRound(desktopFont.pixelSize() * scale));
    else
        font.setPointSizeF(desktopFont.pointSizeF() * scale);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

AboutSettings::AboutSettings(const QString &makerSite, QWidget *parent)
    : QWidget(parent)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 24, 0, 24);
    // The window is as tall as its tallest tab: the stack stays together, centred in it.
    stack->addStretch(1);
    stack->setSpacing(10);
    auto *icon = new QLabel();
    icon->setObjectName(QStringLiteral("icon"));
    const QIcon appIcon = QApplication::windowIcon();
    // The device pixel ratio asks for a pixmap sharp enough for the screen, while the label stays
    // 72 by 72 in layout units.
    icon->setPixmap(appIcon.pixmap(QSize(72, 72), devicePixelRatio()));
    icon->setFixedSize(72, 72);
    stack->addWidget(icon, 0, Qt::AlignHCenter);
    auto *name = new QLabel(QStringLiteral("Tavelko"));
    name->setObjectName(QStringLiteral("name"));
    name->setFont(titleFont(name->font()));
    stack->addWidget(name, 0, Qt::AlignHCenter);
    QLabel *version = SettingsForm::footnote(AppVersion::aboutVersionText());
    version->setObjectName(QStringLiteral("version"));
    stack->addWidget(version, 0, Qt::AlignHCenter);

    auto *linkRow = new QHBoxLayout();
    linkRow->setSpacing(16);
    // The address is escaped because it lands inside an HTML attribute, where a quote or ampersand
    // would be read as markup. The titles are fixed words and go in as they are.
    for (const auto &[title, url] : links(makerSite)) {
        auto *link
            = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toString().toHtmlEscaped(), title));
        link->setObjectName(title);
        link->setTextFormat(Qt::RichText);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // QLabel emits linkActivated only while its own opening of external links is off, which is
        // the default kept here.
        connect(link, &QLabel::linkActivated, link,
            [](const QString &address) { platform().workspace->openUrl(QUrl(address)); });
        linkRow->addWidget(link);
    }
    stack->addSpacing(4);
    stack->addLayout(linkRow);
    // Alignment can only be set on a layout that the stack already holds, so this follows
    // addLayout.
    stack->setAlignment(linkRow, Qt::AlignHCenter);
    stack->addSpacing(6);
    auto *copyright = new QLabel(QStringLiteral("© 2026 Quorint"));
    QFont small = copyright->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    copyright->setFont(small);
    QPalette tertiary = copyright->palette();
    QColor color = tertiary.color(QPalette::WindowText);
    // Only the alpha changes, so the line stays a faded form of the theme's own text colour, light
    // or dark.
    color.setAlphaF(0.35);
    tertiary.setColor(QPalette::WindowText, color);
    copyright->setPalette(tertiary);
    stack->addWidget(copyright, 0, Qt::AlignHCenter);
    stack->addStretch(1);
}
