#pragma once

#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>

// What a record is for, by name: a control of a settings page (scope: the page's name; an empty
// name is the page itself) or of the window (scope empty). Neither the queue nor whoever posts
// holds a widget: the main thread finds the control when it applies the record.
struct TViewTarget {
    QString scope;
    QString name;
    bool operator==(const TViewTarget&) const = default;
};

// Record kinds of the update queue; the numbers are the records' own.
enum TOutKind : std::uint8_t {
    kMemoOut = 1,
    kControlOut = 2,
    kCompOut = 3,
    kTriSliderOut = 6,
    kMsgOut = 9,
    kStatusOut = 10,
    kGridOut = 11,
    kColorOut = 12,
    kRefusalOut = 13,
};

// Base of every update record. Records are built by the poster, owned by the queue once posted and
// freed by the drain.
struct TOutElement {
    explicit TOutElement(std::uint8_t kind) : Kind(kind) {}
    virtual ~TOutElement() = default;
    const std::uint8_t Kind;
};

struct TMemoOut : TOutElement {
    TMemoOut(QString text, bool show) : TOutElement(kMemoOut), Text(std::move(text)), Show(show) {}
    QString Text;
    bool Show;
};

// Kind 2 carries a text for a control, kind 12 a colour. A text is the panel's value (what it
// answered or took) unless it puts back what a field held before a read that did not fill it.
struct TControlOut : TOutElement {
    TControlOut(TViewTarget control, QString text, bool panelValue = true)
        : TOutElement(kControlOut), Control(std::move(control)), Text(std::move(text)),
          PanelValue(panelValue) {}
    TControlOut(TViewTarget control, QColor colour)
        : TOutElement(kColorOut), Control(std::move(control)), Colour(colour) {}
    TViewTarget Control;
    QString Text;
    QColor Colour;
    bool PanelValue = false;
};

struct TCompOut : TOutElement {
    TCompOut(TViewTarget item, QString text)
        : TOutElement(kCompOut), Item(std::move(item)), Text(std::move(text)) {}
    TViewTarget Item;
    QString Text;
};

struct TTriSliderOut : TOutElement {
    TTriSliderOut(TViewTarget slider, int value, QString text)
        : TOutElement(kTriSliderOut), Slider(std::move(slider)), Value(value), Text(std::move(text)) {}
    TViewTarget Slider;
    int Value;
    QString Text;
};

struct TMsgOut : TOutElement {
    explicit TMsgOut(QString text) : TOutElement(kMsgOut), Text(std::move(text)) {}
    QString Text;
};

// The panel's refusal of an operation, as a result: the window shows it as a warning, the command
// line ends with it. The routine that refuses never opens a box itself.
struct TRefusalOut : TOutElement {
    TRefusalOut(QString caption, QString text)
        : TOutElement(kRefusalOut), Caption(std::move(caption)), Text(std::move(text)) {}
    QString Caption;
    QString Text;
};

struct TStatusOut : TOutElement {
    TStatusOut(QString text, TViewTarget panel)
        : TOutElement(kStatusOut), Text(std::move(text)), Panel(std::move(panel)) {}
    QString Text;
    TViewTarget Panel;
};

struct TOutStringGrid : TOutElement {
    TOutStringGrid(TViewTarget grid, int row, int column, QString text)
        : TOutElement(kGridOut), Grid(std::move(grid)), Row(row), Column(column), Text(std::move(text)) {}
    TViewTarget Grid;
    int Row;
    int Column;
    QString Text;
};
