#pragma once

#include "canvas/items/text_box_layout.h"
#include "canvas/model/canvas_colors.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <optional>

struct CanvasItem;

// Where everything of a note stands, in board points at a zoom: its card, the header with the
// title and the buttons, and the body. The painter, the board's hit test and the note's editors
// all read it, so that a click lands on what is drawn and an editor stands where its label was.
struct NoteLayout
{
    // The painted hit targets inside a note; the grip is ItemGrip::part.
    enum Part { None = 0, Title = 2, Body = 3, Toggle = 4, Delete = 5 };

    // What else decides the look besides the note itself.
    struct State
    {
        bool editing = false;
        bool drawing = false;
        bool hovering = false;
        bool selected = false;
        bool light = false;
    };

    StickyColors colors;
    QRectF card;
    double radius = 0;
    bool narrow = false; // below 130 units wide (the stored width)
    bool compactToggle = false; // below 230 units wide
    bool buttonsShown = false;

    QRectF header;
    QFont titleFont;
    QString titleText; // "Note" for an absent or empty title
    QRectF title; // the label; the field stretches to titleField while editing
    QRectF titleField;

    QRectF toggle; // the capsule, empty while the buttons are hidden
    QString toggleSymbol;
    QString toggleWord; // empty when compact
    QFont toggleWordFont;
    double toggleSymbolSize = 0; // icon pixel size
    QRectF toggleSymbolRect;
    QRectF toggleWordRect;
    QRectF rule; // empty when narrow or hidden
    QRectF deleteButton;
    double deleteSymbolSize = 0;

    QRectF body;
    QString bodyText; // the text, the placeholder or nothing
    double bodyOpacity = 1;

    // `shown`: the note's shown rectangle on the board (board points).
    static NoteLayout of(const CanvasItem &item, const QRectF &shown, double zoom, const State &state);

    // The body's text as its label and its editor lay it out: medium 14 x zoom in the ink colour.
    TextBoxLayout bodyLayout(double zoom) const;
    // The target under a board point; title and body take no clicks while drawing.
    Part partAt(QPointF point, bool drawing) const;
};
