#pragma once

#include "pages/framework/fIn.h"
#include "settings/Network.h"

#include <QString>

#include <optional>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QRadioButton;
class TDevOrvel;
class TMaskEdit;

// "Настройка связи": the password the panel uses towards its server, the server's address and port,
// the services the panel offers, and the panel's own MAC, IP address, subnet mask and gateway or
// DHCP instead.
class TformLAN : public TformIncl {
    Q_OBJECT
  public:
    explicit TformLAN(QWidget* parent = nullptr);

    // Before a read of this page alone: cleared, then the factory defaults, so a field the panel
    // does not answer for shows its default.
    void ClearFields() override;
    void LoadFromIni(TIniFile& ini) override;
    void StoreValues(TPanelSettings& values) override;
    void RestoreDefaults() override { ApplyHintDefaults(*this); }
    void PrepareForWrite() override;
    void PrepareForWriteAll() override { FinishTypedEntries(); }
    QHash<QString, QWidget*> WriteLabels() const override;
    QList<QWidget*> ReadFields() const override;

    // Runs the address rule over the fields whose octet being typed is not finished yet, so a
    // write or a settings file gets what the rule allows.
    void FinishTypedEntries();

    QLineEdit* etPswd = nullptr;
    TMaskEdit* meRIP = nullptr;
    TMaskEdit* mePort = nullptr;
    QCheckBox* cbICMP = nullptr;
    QCheckBox* cbWEB = nullptr;
    QCheckBox* cbLAN = nullptr;
    TMaskEdit* meMIP = nullptr;
    TMaskEdit* meMASK = nullptr;
    TMaskEdit* meGAT = nullptr;
    TMaskEdit* meMac = nullptr;
    QRadioButton* rb1 = nullptr;
    QRadioButton* rb2 = nullptr;
    QLabel* lbPswd = nullptr;
    QLabel* lbRIP = nullptr;
    QLabel* lbPort = nullptr;
    QLabel* lbMac = nullptr;
    QLabel* lbMIP = nullptr;
    QLabel* lbMASK = nullptr;
    QLabel* lbGAT = nullptr;

  private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void etPswdKeyPress(QKeyEvent* key, bool& drop);
    void meMacKeyPress(QKeyEvent* key, bool& drop);
    // Typing into an address field the way address fields are typed: digits fill the current octet,
    // "." (or a full octet) finishes it and moves to the next.
    bool AddressKeyPress(TMaskEdit* field, QKeyEvent* key);
    void SelectClickedOctet(TMaskEdit* field);
    void meRIPChange(TMaskEdit* field);
    void mePortChange();
    void meMacChange();
    // rb1Click and rb2Click: the DHCP rule.
    void DhcpRule();

    // Set while an address key is handled: the field's own rules wait for the key's end.
    bool m_addressKey = false;
};
