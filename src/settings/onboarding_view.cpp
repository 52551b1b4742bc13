/*
 * Builds the guide's page from the current state and replaces the whole page when that state
 * changes through setState. Button clicks go to perform, which runs a service or finishes the
 * guide, and otherwise hands the state computed by OnboardingContent to setState; the permission
 * poll ends in setState too. When the step changes on a visible view, a picture of the old page
 * fades out over the new one. A change of shortcuts calls rebuild directly, since shortcuts are
 * not part of the state.
 */
#include "settings/onboarding_view.h"

#include "history/key_chord_text.h"
#include "history/screenshot_watcher.h"
#include "history/shortcut.h"
#include "platform/accessibility_trust.h"
#include "platform/file_utils.h"
#include "platform/key_positions.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/platform.h"
#include "platform/reduce_motion.h"
#include "platform/tray.h"
#include "platform/workspace.h"
#include "settings/guide_check_box.h"
#include "settings/key_tile.h"
#include "settings/labeled_tile.h"
#include "settings/mini_history.h"
#include "settings/onboarding_colors.h"
#include "settings/open_at_login.h"
#include "settings/pill_button.h"
#include "settings/typing_field.h"
#include "ui/glass_surface.h"
#include "ui/text_styles.h"

#include <QDir>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace {

// Loaded on each call and never kept, which is why the shortcutsChanged observer needs no more
// than a rebuild.
OnboardingShortcuts currentShortcuts()
{
    return {Shortcut::load(Shortcut::Slot::History).text(), Shortcut::load(Shortcut::Slot::Canvas).text()};
}

QLabel *textLabel(const QString &text, const QFont &font, const QColor &color)
{
    auto *label = new QLabel(text);
    // Left to itself QLabel guesses the format, and a text that looks like markup would be
    // rendered instead of shown.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QLabel *symbol(const QString &name, double size, const QColor &color)
{
    QLabel *label = symbolLabel(name, size);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// Two lines stacked 6 apart: a large key and its name.
QWidget *keyStack(QLabel *key, const QString &caption, const QPalette &palette)
{
    auto *stack = new QWidget();
    auto *layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(key, 0, Qt::AlignHCenter);
    layout->addWidget(
        textLabel(caption, systemFont(12), OnboardingColors::secondary(palette)), 0, Qt::AlignHCenter);
    return stack;
}

// The size, at most largest, at which every one of the texts fits its tile: tiles side by side
// show their keys alike.
double shortcutKeySize(const QStringList &texts, double largest = 34, QFont::Weight weight = QFont::Medium)
{
    constexpr double roomInTile = KeyTile::side - 12;
    double size = largest;
    // Takes size by reference, so each round of the loop below measures with the reduced value.
    const auto fits = [&size, weight](const QString &text) {
        return QFontMetricsF(systemFont(size, weight)).horizontalAdvance(text) <= roomInTile;
    };
    // Goes down by 1 until the widest text fits or the size reaches 12, so a very long text can
    // still exceed the room. If one text fits at 34 and its neighbour only at 27, both get 27.
    while (size > 12 && !std::all_of(texts.cbegin(), texts.cend(), fits))
        size -= 1;
    return size;
}

QLabel *shortcutKey(const QString &text, double size, const QPalette &palette)
{
    return textLabel(text, systemFont(size, QFont::Medium), OnboardingColors::primary(palette));
}

// The history shortcut as the keys to press: its modifiers on one tile, "+", its key on another.
QList<QWidget *> historyKeyTiles(const QPalette &palette)
{
    using namespace OnboardingColors;
    const Shortcut history = Shortcut::load(Shortcut::Slot::History);
    // The shown text is the modifiers, each followed by "+", then the key.
    const QString modifiers = keyChordText(physicalModifiers(quint32(history.modifiers)), QString());
    // Cuts the key off by length, which relies on text() beginning with exactly the string
    // keyChordText gives for the modifiers alone: in "Ctrl+Shift+V" the prefix "Ctrl+Shift+" has
    // 11 characters and "V" remains.
    const QString key = history.text().mid(modifiers.size());
    // Drops the trailing "+", leaving "Ctrl+Shift". Without modifiers there is nothing to drop,
    // and the modifier tile and the "+" after it are left out.
    const QString held = modifiers.chopped(modifiers.isEmpty() ? 0 : 1);
    QList<QWidget *> tiles;
    if (!held.isEmpty()) {
        // More than two modifiers take two lines, smaller, so that the tile holds them.
        const QStringList names = held.split(QLatin1Char('+'));
        // Rounds up, so the first line takes the odd name: three modifiers give half = 2 and the
        // lines "Ctrl+Alt+" and "Shift", while four split two and two.
        const qsizetype half = (names.size() + 1) / 2;
        const QStringList lines = names.size() > 2
            ? QStringList {names.mid(0, half).join(QLatin1Char('+')) + QLatin1Char('+'),
                names.mid(half).join(QLatin1Char('+'))}
            : QStringList {held};
        // The wider of two lines sets the size for both.
        const double size = shortcutKeySize(lines, lines.size() > 1 ? 22 : 44, QFont::Light);
        const QString caption = names.size() > 1 ? QStringLiteral("keys") : QStringLiteral("key");
        tiles << new KeyTile(false,
            keyStack(
                textLabel(lines.join(QLatin1Char('\n')), systemFont(size, QFont::Light), primary(palette)),
                caption, palette))
              << textLabel(QStringLiteral("+"), systemFont(28, QFont::Light), tertiary(palette));
    }
    tiles << new KeyTile(true, shortcutKey(key, shortcutKeySize({key}, 46), palette));
    return tiles;
}

// Expects widgets without a parent: adding them to the layout makes them children of the
// container, which then deletes them with itself.
QWidget *row(int spacing, const QList<QWidget *> &widgets)
{
    auto *container = new QWidget();
    auto *layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *widget : widgets)
        layout->addWidget(widget, 0, Qt::AlignVCenter);
    return container;
}

QString lastPathComponent(const QString &path)
{
    // cleanPath drops a trailing slash and resolves "..", so "/home/a/Pictures/" gives "Pictures".
    // The root has no parts and is returned as it is.
    const QStringList parts = QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? path : parts.last();
}

} // namespace

// Four dots, the current one long.
class OnboardingView::PageIndicator : public QWidget
{
public:
    explicit PageIndicator(int position)
        : m_position(position)
    {
        // One long dot of 20, three short ones of 6 and three gaps of 6: 20 + 18 + 18 = 56,
        // exactly what paintEvent fills.
        setFixedSize(20 + 3 * 6 + 3 * 6, 6);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        double x = 0;
        // Positions count from 1. With position 2 current, the dots start at x = 0, 12, 38 and 50;
        // a position outside 1 to 4 would leave four short dots.
        for (int position = 1; position <= 4; ++position) {
            const bool current = position == m_position;
            const double width = current ? 20 : 6;
            painter.setBrush(OnboardingColors::primary(palette(), current ? 1.0 : 0.25));
            painter.drawRoundedRect(QRectF(x, 0, width, 6), 3, 3);
            x += width + 6;
        }
    }

private:
    int m_position;
};

// The function in onFinish must be set, since perform calls it without a check; the functions in
// services may be left empty.
OnboardingView::OnboardingView(
    OnboardingStep step, OnboardingServices services, std::function<void()> onFinish, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_onFinish(std::move(onFinish))
{
    m_state.step = step;
    m_state.openAtLogin = PendingOpenAtLogin::value();
    m_state.autoPasteOn = platform().accessibility->isTrusted();
    // This class reads the tray, launcher and trust-change values only here, whereas autoPasteOn
    // is refreshed later by checkPermission.
    m_state.trayShown = Tray::isAvailable();
    m_state.launcherEntry = Tray::launcherEntryInstalled();
    m_state.trustCanChange = platform().accessibility->canChange();
    // On X11 the one thing auto paste needs is the server's XTEST.
    m_state.x11Session = QGuiApplication::platformName() == QLatin1String("xcb");

    m_content = new QWidget();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(glassSurface(m_content, SurfaceShape::roundedRectangle(cornerRadius)));
    setFixedSize(size);
    // Needs m_content and the state filled in above. The first page exists before the poll or the
    // observer can call back.
    rebuild();

    m_permissionCheck
        = platform().mainQueue->scheduleRepeating(permissionCheckInterval, 0, [this] { checkPermission(); });
    // A shortcut recorded in the settings while the guide is open shows at once.
    m_shortcutsObserver
        = platform().notifications->addObserver(Notifications::shortcutsChanged, [this] { rebuild(); });
}

OnboardingView::~OnboardingView()
{
    // The observer's callback captures this view, so its registration has to end with it. The
    // check allows for a platform that no longer has a notification center.
    if (platform().notifications)
        platform().notifications->removeObserver(m_shortcutsObserver);
}

void OnboardingView::checkPermission()
{
    // The timer ticks on every step, but the permission is read only on AutoPaste; elsewhere
    // autoPasteOn keeps its last value.
    if (m_state.step != OnboardingStep::AutoPaste)
        return;
    OnboardingState next = m_state;
    next.autoPasteOn = platform().accessibility->isTrusted();
    setState(next);
}

// Runs a button's action. Actions that finish the guide or relaunch return early; the others,
// including those with no side effect here, let afterAction work out the next state.
void OnboardingView::perform(OnboardingAction action)
{
    using A = OnboardingAction;
    bool turnedOn = false;
    QString problem;
    switch (action) {
    case A::TurnOn:
    case A::CreateFolder: {
        const QString folder = ScreenshotWatcher::systemFolder();
        // TurnOn skips making the folder, so its error is empty. The chain below stops at the
        // first failure: with a folder error or an unset service nothing is turned on, and
        // turnOnProblem supplies the text to show.
        const std::optional<QString> error
            = action == A::CreateFolder ? FileUtils::makeFolder(folder) : std::nullopt;
        turnedOn = !error && m_services.turnOnScreenshots && m_services.turnOnScreenshots();
        if (!turnedOn)
            problem = OnboardingContent::turnOnProblem(folder, error);
        break;
    }
    case A::OpenFileManager:
        platform().workspace->openUrl(
            QUrl::fromLocalFile(OnboardingContent::folderToShow(ScreenshotWatcher::systemFolder())));
        break;
    case A::OpenSettings:
        if (m_services.requestAccessibilityTrust)
            m_services.requestAccessibilityTrust();
        break;
    case A::TurnedItOn:
        if (m_services.relaunchIntoOnboarding)
            m_services.relaunchIntoOnboarding(OnboardingStep::AutoPaste);
        // Returns without touching the state, so the page stays as it was if the relaunch does not
        // happen.
        return;
    case A::StartUsing:
        // Within this class the login choice is applied only by this action; Skip and Done finish
        // without touching the login item.
        setOpenAtLogin(m_state.openAtLogin);
        m_onFinish();
        return;
    case A::Skip:
    case A::Done:
        m_onFinish();
        return;
    default:
        break;
    }
    setState(OnboardingContent::afterAction(m_state, action, turnedOn, problem));
}

void OnboardingView::setState(const OnboardingState &state)
{
    // Keeps the poll cheap: a tick that finds the same permission ends here instead of rebuilding
    // the page every time.
    if (state == m_state)
        return;
    const bool stepChanged = state.step != m_state.step;
    // The picture has to be taken before rebuild deletes the old page. It stays null, meaning no
    // fade, for a change within a step, a hidden view or reduced motion. Taken during a running
    // fade, it includes the overlay, so the next fade starts from what was on screen.
    const QPixmap before
        = stepChanged && isVisible() && !ReduceMotion::isOn() ? m_content->grab() : QPixmap();
    // Must come before rebuild, which reads the step and everything else from m_state.
    m_state = state;
    rebuild();
    if (!before.isNull())
        crossFade(before);
}

void OnboardingView::crossFade(const QPixmap &from)
{
    // A step change in the middle of a fade starts over. Stopping an animation before its end does
    // not emit finished, so the handler below does not run for the old one, which is then deleted
    // together with its parent m_fade.
    if (m_fadeAnimation)
        m_fadeAnimation->stop();
    delete m_fade;
    m_fade = new QLabel(m_content);
    // Clicks pass through the picture, so the new page can be used while the fade still runs.
    m_fade->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fade->setPixmap(from);
    m_fade->setGeometry(m_content->rect());
    m_fade->show();
    // The effect and the animation both belong to the label, so deleting the label is enough to
    // remove all three.
    auto *opacity = new QGraphicsOpacityEffect(m_fade);
    m_fade->setGraphicsEffect(opacity);
    m_fadeAnimation = new QVariantAnimation(m_fade);
    // stepFade is in seconds and the animation takes milliseconds: 0.25 becomes 250.
    m_fadeAnimation->setDuration(static_cast<int>(stepFade * 1000));
    m_fadeAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    m_fadeAnimation->setStartValue(1.0);
    m_fadeAnimation->setEndValue(0.0);
    connect(m_fadeAnimation, &QVariantAnimation::valueChanged, opacity,
        [opacity](const QVariant &value) { opacity->setOpacity(value.toDouble()); });
    connect(m_fadeAnimation, &QVariantAnimation::finished, this, [this] {
        // Deletion is deferred because the signal comes from the animation, a child of this label.
        // Clearing both pointers tells rebuild and the next crossFade that no fade is running.
        m_fade->deleteLater();
        m_fade = nullptr;
        m_fadeAnimation = nullptr;
    });
    m_fadeAnimation->start();
}

// Returns a new widget without a parent; rebuild adds it to the picture's layout, which gives it
// one.
QWidget *OnboardingView::illustration() const
{
    using namespace OnboardingColors;
    const QPalette &colors = palette();
    const OnboardingShortcuts shortcuts = currentShortcuts();
    switch (m_state.step) {
    case OnboardingStep::Welcome:
        // The shortcut the user has, which the next step names.
        return row(18, historyKeyTiles(colors));
    case OnboardingStep::History:
        return new MiniHistory();
    case OnboardingStep::Screenshots:
        return row(22,
            {new LabeledTile(QStringLiteral("folder"), lastPathComponent(ScreenshotWatcher::systemFolder()),
                 m_state.screenshotFolderExists ? QStringLiteral("found for you")
                                                : QStringLiteral("not made yet"),
                 false),
                symbol(QStringLiteral("arrow.right"), 20, tertiary(colors)),
                new LabeledTile(QStringLiteral("doc.on.clipboard"), QStringLiteral("Clipboard"),
                    QStringLiteral("copied instantly"), true)});
    case OnboardingStep::ScreenshotsOff:
        return new KeyTile(false, symbol(QStringLiteral("camera.badge.ellipsis"), 40, secondary(colors)));
    case OnboardingStep::AutoPaste: {
        // The Return key gives way to a check mark once the permission is there: the poll changes
        // autoPasteOn, and setState rebuilds the page.
        QWidget *key = m_state.autoPasteOn
            ? static_cast<QWidget *>(symbol(QStringLiteral("checkmark"), 40, primary(colors)))
            : keyStack(textLabel(QStringLiteral("↩"), systemFont(40), primary(colors)),
                keyChordText({}, MacKeyCode::Return), colors);
        return row(22,
            {new KeyTile(true, key), symbol(QStringLiteral("arrow.right"), 20, tertiary(colors)),
                new TypingField()});
    }
    case OnboardingStep::Ready: {
        const double size = shortcutKeySize({shortcuts.history, shortcuts.canvas});
        return row(22,
            {new KeyTile(true,
                 keyStack(shortcutKey(shortcuts.history, size, colors), QStringLiteral("history"), colors)),
                new KeyTile(false,
                    keyStack(
                        shortcutKey(shortcuts.canvas, size, colors), QStringLiteral("canvas"), colors))});
    }
    }
    return new QWidget();
}

QWidget *OnboardingView::controls()
{
    auto *container = new QWidget();
    auto *layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    if (m_state.step == OnboardingStep::Ready) {
        auto *box = new GuideCheckBox(QStringLiteral("Open at login"));
        box->setObjectName(QStringLiteral("openAtLogin"));
        box->setFont(systemFont(12));
        box->setChecked(m_state.openAtLogin);
        // Writes the member directly instead of through setState: the box already shows the new
        // value, and a rebuild would replace it for nothing. The pending value carries the choice
        // over to a later guide window.
        connect(box, &QCheckBox::toggled, this, [this](bool on) {
            m_state.openAtLogin = on;
            PendingOpenAtLogin::set(on);
        });
        layout->addWidget(box);
        layout->addSpacing(6);
    }
    for (const OnboardingButton &button : OnboardingContent::buttons(m_state)) {
        auto *pill = new PillButton(button.title, button.primary);
        // Copied by value, because the click comes long after the loop variable and the list of
        // buttons are gone.
        const OnboardingAction action = button.action;
        connect(pill, &QAbstractButton::clicked, this, [this, action] { perform(action); });
        layout->addWidget(pill);
        // The keyboard starts on the step's main button.
        if (button.primary)
            setFocusProxy(pill);
    }
    return container;
}

void OnboardingView::rebuild()
{
    using namespace OnboardingColors;
    // Takes every widget of the old page with it, including the button that served as focus proxy;
    // controls names a new one for a primary button. On the first call m_page is null and nothing
    // happens.
    delete m_page;
    m_page = new QWidget(m_content);
    const QPalette &colors = palette();
    // Read again each time: the folder can be made while the guide is open.
    m_state.screenshotFolderExists = QFileInfo(ScreenshotWatcher::systemFolder()).isDir();

    auto *stack = new QVBoxLayout(m_page);
    stack->setContentsMargins(56, 36, 56, 32);
    stack->setSpacing(0);

    auto *picture = new KeyTileShadows();
    auto *pictureLayout = new QVBoxLayout(picture);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    pictureLayout->addWidget(illustration(), 0, Qt::AlignCenter);
    // Only the picture stretches, so it takes the height left over by the text and the buttons: a
    // longer body shrinks the picture's area and the bar stays at the bottom.
    stack->addWidget(picture, 1);

    const OnboardingShortcuts shortcuts = currentShortcuts();
    stack->addSpacing(20);
    QFont titleFont = systemFont(28, QFont::DemiBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    const QString titleText = OnboardingContent::title(m_state, shortcuts);
    // The window manager and scripted runs name the guide's window by its step.
    setWindowTitle(titleText);
    QLabel *title = textLabel(titleText, titleFont, primary(colors));
    title->setObjectName(QStringLiteral("title"));
    stack->addWidget(title);
    stack->addSpacing(10);
    const bool markdown = OnboardingContent::bodyIsMarkdown(m_state);
    const QString bodyText = OnboardingContent::body(m_state, shortcuts);
    auto *body = new QLabel(markdown ? OnboardingContent::withBoldRunsWhole(bodyText) : bodyText);
    body->setObjectName(QStringLiteral("body"));
    // A body that is not markdown keeps characters such as "*" as they are written.
    body->setTextFormat(markdown ? Qt::MarkdownText : Qt::PlainText);
    body->setFont(systemFont(15));
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignCenter);
    // Narrower than the page allows: 720 less two margins of 56 leaves 608.
    body->setFixedWidth(480);
    // An aligned item gets its size hint, so the wrapped height is given outright.
    body->setFixedHeight(body->heightForWidth(480));
    QPalette bodyPalette = body->palette();
    bodyPalette.setColor(QPalette::WindowText, secondary(colors));
    body->setPalette(bodyPalette);
    stack->addWidget(body, 0, Qt::AlignHCenter);
    stack->addSpacing(24);

    auto *bar = new QHBoxLayout();
    bar->setContentsMargins(0, 0, 0, 0);
    auto *indicator = new PageIndicator(OnboardingContent::pagePosition(m_state.step));
    indicator->setAccessibleName(OnboardingContent::pageLabel(m_state.step));
    // The last step keeps the indicator's room so the buttons stay where they were.
    QSizePolicy keepRoom = indicator->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    indicator->setSizePolicy(keepRoom);
    indicator->setVisible(OnboardingContent::pageIndicatorShown(m_state.step));
    bar->addWidget(indicator, 0, Qt::AlignVCenter);
    bar->addStretch();
    bar->addWidget(controls());
    stack->addLayout(bar);

    // Made on the first call and used again afterwards, since a widget can have only one layout.
    auto *contentLayout = m_content->layout() ? m_content->layout() : new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(m_page);
    // A child created under a parent that is already on screen starts hidden, as on every rebuild
    // after the window opened.
    m_page->show();
    // The focused button may have gone with the old page, so the new main button takes over, but
    // only in the active window.
    if (focusProxy() && window()->isActiveWindow())
        focusProxy()->setFocus();
    // The new page was created after the overlay and would cover it, for instance when the
    // shortcuts change in mid-fade.
    if (m_fade)
        m_fade->raise();
}
