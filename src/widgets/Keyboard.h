#pragma once

class QKeyEvent;
class QWidget;

// Whether a key is the copy or cut key of a text field that has text selected: the field takes it
// before the window's own short-cuts on the same keys.
bool SelectionTakesKey(const QWidget* focus, const QKeyEvent* key);

// Tab enters each group of radio buttons under root (auto-exclusive buttons sharing a parent) at
// its selected button, and leaves the group with the next Tab; the arrow keys move within it. A
// group with nothing selected is entered at each button, as before.
void EnterRadioGroupsAtSelection(QWidget* root);

// Long drop-down lists under root show about 20 items with a scroll bar, also in styles whose lists
// would otherwise take the screen's height; every list shows its items' whole texts.
void ScrollLongDropDowns(QWidget* root);
