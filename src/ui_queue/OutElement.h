#pragma once

#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>

class QAction;
class QLabel;
class QPlainTextEdit;
class QTableWidget;
class QWidget;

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
// freed by the drain. Control references are not owned: they point to controls of the main window.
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
    TControlOut(QWidget* control, QString text, bool panelValue = true)
        : TOutElement(kControlOut), Control(control), Text(std::move(text)), PanelValue(panelValue) {}
    TControlOut(QWidget* control, QColor colour) : TOutElement(kColorOut), Control(control), Colour(colour) {}
    QWidget* Control;
    QString Text;
    QColor Colour;
    bool PanelValue = false;
};

struct TCompOut : TOutElement {
    TCompOut(QAction* item, QString text) : TOutElement(kCompOut), Item(item), Text(std::move(text)) {}
    QAction* Item;
    QString Text;
};

struct TTriSliderOut : TOutElement {
    TTriSliderOut(QWidget* slider, int value, QString text)
        : TOutElement(kTriSliderOut), Slider(slider), Value(value), Text(std::move(text)) {}
    QWidget* Slider;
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
    TStatusOut(QString text, QLabel* panel) : TOutElement(kStatusOut), Text(std::move(text)), Panel(panel) {}
    QString Text;
    QLabel* Panel;
};

struct TOutStringGrid : TOutElement {
    TOutStringGrid(QTableWidget* grid, int row, int column, QString text)
        : TOutElement(kGridOut), Grid(grid), Row(row), Column(column), Text(std::move(text)) {}
    QTableWidget* Grid;
    int Row;
    int Column;
    QString Text;
};
