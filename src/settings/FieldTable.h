#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>

// How a field holds its value, and so how a settings file stores it.
enum class TValueKind {
    Text,   // an edit box: its text
    Masked, // a masked edit: its text as shown, with the mask's literal characters
    Number, // a spin box: its number as text
    Check,  // a check box: "1" or "0"
    Radio,  // a radio button of a group: "1" for the selected one
    Choice, // a drop-down list: the item index
};

// One field of a settings page, as the page shows it and a settings file stores it.
struct TFieldInfo {
    const char* key;     // the control name: the key in the page's section of a settings file
    const char* caption; // as the page names the field (UTF-8), for lists of differences
    TValueKind kind;
    const char* factory; // the factory default as the page's Hint holds it (UTF-8)
    const char* mask;    // a masked edit's mask in the page's own syntax; empty for other kinds
    const char* items;   // a drop-down's items, one a line (UTF-8); empty when the catalogue gives them
    int minimum;         // a spin box's range; 0 and 0 for other kinds
    int maximum;
    bool written; // a write sends it to the panel (a reading, a clock or a derived text is not)
};

// The fields of one page in the order the page creates them, which is their order in the file.
struct TPageFields {
    const char* section; // the page's section of a settings file
    std::span<const TFieldInfo> fields;
};

// A factory default of a check box or radio button: "true" / "false" in any letter case, or a whole
// number (0 false, any other true); otherwise none.
std::optional<bool> HintAsBool(QStringView hint);

// Every settings page's fields.
std::span<const TPageFields> SettingsPages();

// The table of a page by section, letter case ignored; nullptr when there is none.
const TPageFields* FindPageFields(const QString& section);
// The field of a page by section and key, letter case ignored; nullptr when there is none.
const TFieldInfo* FindFieldInfo(const QString& section, const QString& key);
// The radio buttons of key's group: the run of radio buttons around it in its page's table; none
// when key is no radio button of the page.
QStringList RadioGroup(const TPageFields& page, const QString& key);
