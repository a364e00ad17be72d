/*
 * Builds the connection dialog: an editable port combo box whose list is refreshed from the
 * system's serial ports each time it drops down, and a masked master-key field that starts with
 * kFactoryMasterKey. TPortCombo::showPopup fetches the port paths and ComPortsDropDown refills the
 * list without losing what the user typed. Each edit of the key reruns the digit rule, and OK and
 * Cancel end the dialog through accept and reject.
 */
#include "shell/ConnectDlg.h"

#include "protocol/MasterKey.h"
#include "widgets/MaskEdit.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QVBoxLayout>

// Each port's system location (a device path, not the short name), sorted; empty when no port is
// found.
QStringList AvailablePortNames() {
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names << info.systemLocation();
    names.sort();
    return names;
}

void TPortCombo::showPopup() {
    // Rebuilt just before the list opens, so ports attached since the last opening appear.
    ComPortsDropDown(AvailablePortNames());
    QComboBox::showPopup();
}

void TPortCombo::ComPortsDropDown(const QStringList& ports) {
    // Read before clear(), which also empties the edit text.
    const QString typed = currentText();
    clear();
    QStringList sorted = ports;
    sorted.sort();
    addItems(sorted);
    // With the list ["/dev/ttyS0", "/dev/ttyUSB1"] and "/dev/ttyUSB1" typed, index 1 is selected;
    // with nothing typed, index 0 is.
    const int match = findText(typed);
    if (match >= 0)
        setCurrentIndex(match);
    else if (!typed.isEmpty())
        setEditText(typed); // a typed path such as the simulator's link is not lost
    else if (count() > 0)
        setCurrentIndex(0);
}

TdlgConnect::TdlgConnect(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgConnect"));
    setWindowTitle(QStringLiteral("Соединение"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* label1 = new QLabel(QStringLiteral("Com-порт"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ComPorts = new TPortCombo(this);
    ComPorts->setObjectName(QStringLiteral("ComPorts"));
    ComPorts->setEditable(true);
    ComPorts->setInsertPolicy(QComboBox::InsertAlphabetically);
    ComPorts->setMinimumWidth(140);

    auto* lbKey = new QLabel(QStringLiteral("Мастер-ключ"), this);
    lbKey->setObjectName(QStringLiteral("lbKey"));
    lbKey->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    meMasterKey = new TMaskEdit(QLatin1String(kMasterKeyMask), this);
    meMasterKey->setObjectName(QStringLiteral("meMasterKey"));
    meMasterKey->setMaxLength(kMasterKeyDigits);
    meMasterKey->SetNumberEntry(kMasterKeyDigits);
    meMasterKey->setText(QLatin1String(kFactoryMasterKey));
    // Connected after the factory key is set, so that initial text does not pass through the
    // number rule.
    connect(meMasterKey, &QLineEdit::textChanged, this, &TdlgConnect::meMasterKeyChange);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(label1, 0, 0);
    grid->addWidget(ComPorts, 0, 1);
    grid->addWidget(lbKey, 1, 0);
    grid->addWidget(meMasterKey, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Never smaller than 241×107, larger if the contents need it, and not resizable.
    setFixedSize(sizeHint().expandedTo(QSize(241, 107)));
}

void TdlgConnect::meMasterKeyChange() {
    meMasterKey->ApplyNumberRule(kMasterKeyDigits);
}
