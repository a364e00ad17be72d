#pragma once

#include "pages/framework/fIn.h"
#include "settings/Common.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QCheckBox;
class TDevOrvel;
class TMaskEdit;

// "Общие настройки": object number, master key, alarm-button mode, siren, the panel clock and the
// service buttons.
class TformCommon : public TformIncl {
    Q_OBJECT
  public:
    explicit TformCommon(QWidget* parent = nullptr);

    void PrepareForReadAll() override { ApplyClearRule(*this); }
    void PrepareForWriteAll() override { ApplyMarkReset(*this); }
    void RestoreDefaults() override { ApplyHintDefaults(*this); }
    QHash<QString, QWidget*> WriteLabels() const override { return StatusLabels(); }
    QList<QWidget*> ReadFields() const override;
    // The service buttons start operations of their own; see the definition for the reboot.
    QList<QWidget*> OperationLockedControls() const override;
    void ConnectionChanged(bool connected) override { SetServiceButtonsEnabled(connected); }

    void SetServiceButtonsEnabled(bool enabled);

    QLineEdit* etO = nullptr;
    QLineEdit* etTime = nullptr;
    TMaskEdit* meMasterKey = nullptr;
    QCheckBox* cbSyr = nullptr;
    QRadioButton* rbAlarmBtnOff = nullptr;
    QRadioButton* rbAlarmBtnOn4 = nullptr;
    QRadioButton* rbAlarmBtnOn = nullptr;
    QLabel* lbO = nullptr;
    QLabel* lbetTime = nullptr;
    QLabel* lbKey = nullptr;
    QLabel* lbAlarmBtnOn = nullptr;
    QLabel* lbAlarmBtnOn4 = nullptr;
    QLabel* lbAlarmBtnOff = nullptr;
    QLabel* lbSyr = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnReboot = nullptr;
    QPushButton* btLamptest = nullptr;
    QPushButton* btnWriteText = nullptr;

  private:
    // The label beside each field, which the transfer's states colour.
    QHash<QString, QWidget*> StatusLabels() const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void etOKeyPress(QKeyEvent* key, bool& drop);
    void meMasterKeyChange();
};
