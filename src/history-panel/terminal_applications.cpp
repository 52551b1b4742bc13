/*
 * Decides whether a window belongs to a terminal by looking its identifiers up in a fixed set of
 * names. The set is built on first use and shared by later calls; one matching identifier is
 * enough, and an empty list gives false.
 */
#include "history-panel/terminal_applications.h"

const QSet<QString> &terminalIdentifiers()
{
    // The lambda runs once, even when several threads race for the first call, and callers share
    // the resulting set by reference.
    static const QSet<QString> identifiers = [] {
        const char *const names[] = {
            "gnome-terminal",
            "gnome-terminal-server",
            "org.gnome.terminal",
            "org.gnome.console",
            "kgx",
            "org.gnome.ptyxis",
            "ptyxis",
            "konsole",
            "org.kde.konsole",
            "yakuake",
            "org.kde.yakuake",
            "xterm",
            "uxterm",
            "kitty",
            "alacritty",
            "org.alacritty",
            "wezterm",
            "org.wezfurlong.wezterm",
            "tilix",
            "com.gexperts.tilix",
            "terminator",
            "xfce4-terminal",
            "foot",
            "footclient",
            "ghostty",
            "com.mitchellh.ghostty",
            "urxvt",
            "rxvt",
            "st",
            "st-256color",
            "terminology",
            "qterminal",
            "lxterminal",
            "mate-terminal",
            "sakura",
            "guake",
            "tilda",
            "warp",
            "dev.warp.warp",
            "hyper",
            "cool-retro-term",
            "contour",
            "rio",
            "com.raggesilver.blackbox",
            "blackbox",
        };
        QSet<QString> set;
        for (const char *name : names)
            set.insert(QLatin1String(name));
        return set;
    }();
    return identifiers;
}

bool isTerminalApplication(const QStringList &identifiers)
{
    for (const QString &identifier : identifiers) {
        // Only the input is lowered here, so a name added to the list must be lower case to be
        // found. Whole names are compared: "XTerm" matches "xterm", but "test" does not match
        // "st".
        if (terminalIdentifiers().contains(identifier.toLower()))
            return true;
    }
    return false;
}
