#pragma once

#include <QString>

class QWidget;

// Why a field's value will not go to the panel as shown. Each mark is set and cleared on its own;
// the field's text is red while any of them holds.
enum class TFieldMark {
    Unwritten = 1, // the write leaves it out (a code with no partition)
    Invalid = 2,   // a settings file gave a value the field cannot take
};

void SetFieldMark(QWidget* field, TFieldMark mark, bool on);
bool HasFieldMark(const QWidget* field, TFieldMark mark);

// The Invalid mark, with the value the file gave. It goes when the field's value next changes: typed,
// read, loaded or set by a rule.
void MarkInvalidValue(QWidget* field, const QString& given);
// Clears the Invalid marks of root's fields: a load, a read or the defaults give them values anew,
// whether or not a value then changes.
void ClearInvalidValues(QWidget* root);
// The value a file gave that the field could not take (HasFieldMark tells whether there is one).
QString InvalidValue(const QWidget* field);
