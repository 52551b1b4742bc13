# Sourced by the end-to-end scripts that open the settings window from the tray: trayer hosts
# the tray ($tray), the application's icon embeds at the left of its bar. Needs $pid, the
# application's process.
trayer --edge top --align left --widthtype pixel --width 200 --heighttype pixel --height 24 & tray=$!

is_icon() { xdotool getwindowgeometry "$1" 2>/dev/null | grep -q "Geometry: 22x22"; }
# The tray's menu: the application's window named "Tavelko" that is larger than the icon.
menu_shown() {
    local w
    for w in $(windows_named "$pid" Tavelko); do is_icon "$w" || return 0; done
    return 1
}

# Chooses "Settings…", the item above "Quit Tavelko", the last of the tray's menu, and waits
# until the settings window has the keyboard focus; its id is left in $window.
open_settings_from_tray() {
    # The icon takes clicks once it has embedded and the menu keys once the menu shows.
    local attempt
    for attempt in $(seq 10); do
        xdotool mousemove 11 12 click 3
        wait_until 2 menu_shown || continue
        xdotool key Up Up Return
        wait_until 5 settings_shown && break
        xdotool key Escape
    done
    window=$(settings_window)
    [ -n "$window" ] || { echo "no settings window"; exit 1; }
    wait_until 5 has_focus "$window" || { echo "settings window without the focus"; exit 1; }
}
