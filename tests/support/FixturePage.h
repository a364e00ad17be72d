/*
 * Builds a TformIncl settings page in code, with a label, a line edit, a mask edit, two check
 * boxes, three radio buttons in a group box, two combo boxes, a spin box and a button, each given
 * an object name and a starting value text through the Add helpers. Tests read the public control
 * pointers. Each radio click appends that button's name to clicks, each toggle of cbSyr increments
 * syrToggles, and LoadFromIni calls onLoad with the page's object name before the base class loads
 * the controls.
 */
#pragma once

#include "pages/framework/fIn.h"
#include "widgets/MaskEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <functional>

// A small settings page with one control of every kind the rules know, built like a real page.
// It counts the rule runs a program change must cause.
class TFixturePage : public TformIncl {
  public:
    // The name given to TformIncl is the object name that LoadFromIni later passes to onLoad.
    explicit TFixturePage(const QString& name = QStringLiteral("formFixture")) : TformIncl(name) {
        lbCode = AddLabel(this, QStringLiteral("lbCode"), QStringLiteral("Код"));
        etCode1 = AddEdit(this, QStringLiteral("etCode1"), QStringLiteral("0050"), 4);
        meDelay =
            AddMaskEdit(this, QStringLiteral("meDelay"), QStringLiteral("015"), QStringLiteral("!999;1;_"));
        cbSyr = AddCheckBox(this, QStringLiteral("cbSyr"), QString());
        cbFlag = AddCheckBox(this, QStringLiteral("cbFlag"), QStringLiteral("true"));
        auto* group = AddGroupBox(this, QStringLiteral("gbMode"), QStringLiteral("Режим"));
        rbOff = AddRadioButton(group, QStringLiteral("rbOff"), QStringLiteral("false"));
        rbOn4 = AddRadioButton(group, QStringLiteral("rbOn4"), QStringLiteral("true"));
        // rbOn4 and rbOn are given the same value text, "true".
        rbOn = AddRadioButton(group, QStringLiteral("rbOn"), QStringLiteral("true"));
        cbKind =
            AddComboBox(this, QStringLiteral("cbKind"), QStringLiteral("замкнутое"),
                        {QStringLiteral("Разомкнутое"), QStringLiteral("Замкнутое"), QStringLiteral("Нет")});
        cbIndex = AddComboBox(this, QStringLiteral("cbIndex"), QStringLiteral("2"),
                              {QStringLiteral("0 с"), QStringLiteral("1 с"), QStringLiteral("2 с")});
        seCount = AddSpinEdit(this, QStringLiteral("seCount"), QString(), 0, 100);
        AddButton(this, QStringLiteral("btnStop"), QStringLiteral("Стоп"));

        // clicked is emitted on activation or click() but not on setChecked, so clicks records
        // click runs rather than every change of checked state.
        for (QRadioButton* radio : {rbOff, rbOn4, rbOn})
            connect(radio, &QRadioButton::clicked, this,
                    [this, radio] { clicks.append(radio->objectName()); });
        // toggled, unlike clicked, is emitted on every change of checked state, including one made
        // by setChecked.
        connect(cbSyr, &QCheckBox::toggled, this, [this] { ++syrToggles; });
    }

    void LoadFromIni(TIniFile& ini) override {
        // onLoad is optional and runs before the base class loads the controls, so a test sees
        // each load as it starts.
        if (onLoad)
            onLoad(objectName());
        TformIncl::LoadFromIni(ini);
    }

    QLabel* lbCode;
    QLineEdit* etCode1;
    TMaskEdit* meDelay;
    QCheckBox* cbSyr;
    QCheckBox* cbFlag;
    QRadioButton* rbOff;
    QRadioButton* rbOn4;
    QRadioButton* rbOn;
    QComboBox* cbKind;
    QComboBox* cbIndex;
    QSpinBox* seCount;

    // Each entry is the object name of the radio button clicked.
    QStringList clicks; // radio click rules run, in order
    int syrToggles = 0; // check box rule runs
    std::function<void(const QString&)> onLoad;
};
