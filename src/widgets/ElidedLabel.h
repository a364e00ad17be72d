#pragma once

#include <QLabel>

// A one-line label that never widens its window: it takes the room the layout gives it and ends a
// longer text with "…". text() and the tool tip keep the whole text, however it was set.
class TElidedLabel : public QLabel {
  public:
    explicit TElidedLabel(QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
