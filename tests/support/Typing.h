#pragma once

#include "widgets/MaskEdit.h"

#include <QtTest/QTest>

// Types a number into a field as a user does: all selected, the digits, Enter.
inline void TypeNumber(TMaskEdit* field, const QString& digits) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, digits);
    QTest::keyClick(field, Qt::Key_Return);
}
