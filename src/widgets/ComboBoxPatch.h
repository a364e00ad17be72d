#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <stdexcept>

class QAbstractItemView;
class QLabel;
class QPoint;

// A second patch in one application.
class EComboBoxPatchException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Shows the full text of the item under the cursor of any open drop-down list of the application in
// a hint next to the item, so texts longer than the list is wide can still be read. One instance per
// application; it watches the mouse over the lists' views through an application-wide event filter.
class TComboBoxPatch : public QObject {
    Q_OBJECT
  public:
    // Throws EComboBoxPatchException when an instance exists already.
    explicit TComboBoxPatch(QObject* parent = nullptr);
    ~TComboBoxPatch() override;
    TComboBoxPatch(const TComboBoxPatch&) = delete;
    TComboBoxPatch& operator=(const TComboBoxPatch&) = delete;

    bool Active() const { return m_active; }
    void SetActive(bool active);
    // True: a hint for every item under the cursor; false: only for a text wider than its item.
    bool AlwaysShowHint = false;

    // Index of the item whose hint is shown; -1 for none.
    int LastItem = -1;
    // The hint window, for those who look at it (tests); hidden while no hint is shown.
    QLabel* HintWindow() const { return m_hint; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CheckCursor(QWidget* under, const QPoint& globalPos);
    void ShowItemHint(QAbstractItemView* list, const QPoint& globalPos);
    void ShowHintAt(const QPoint& point, const QString& text);
    void HideHint();

    bool m_active = false;
    QLabel* m_hint = nullptr; // a top-level tool tip window, owned here
};
