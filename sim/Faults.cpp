/*
 * Maps fault kinds to their names and back, and keeps the per-prefix fault rules. FaultFromName
 * tries each table name as written and then hyphenated, ignoring ASCII letter case.
 * FaultRules::Take picks the rule with the longest prefix that starts the line and counts a
 * limited rule down, dropping it when it reaches zero.
 */
#include "sim/Faults.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace sim {

namespace {

constexpr std::array<std::pair<Fault, std::string_view>, 8> kNames{{
    {Fault::Silence, "Silence"},
    {Fault::Error, "Error"},
    {Fault::ErrorOnly, "ErrorOnly"},
    {Fault::NoCarrier, "NoCarrier"},
    {Fault::Garbage, "Garbage"},
    {Fault::Split, "Split"},
    {Fault::Trickle, "Trickle"},
    {Fault::EchoOnly, "EchoOnly"},
}};

bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

char Lower(char c) {
    return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// "ErrorOnly" -> "error-only": the spelling of the README and the usage text.
std::string Hyphenated(std::string_view camelCase) {
    std::string text;
    for (const char c : camelCase) {
        // A hyphen goes before every capital except the first, so "ErrorOnly" becomes "error-only"
        // and the leading letter is only lowered.
        if (IsUpper(c) && !text.empty())
            text += '-';
        text += Lower(c);
    }
    return text;
}

} // namespace

std::string_view FaultName(Fault fault) {
    for (const auto& [kind, name] : kNames) {
        if (kind == fault)
            return name;
    }
    // Empty for a value that has no row in kNames.
    return {};
}

std::optional<Fault> FaultFromName(std::string_view name) {
    for (const auto& [kind, text] : kNames) {
        if (EqualsIgnoringCase(text, name) || EqualsIgnoringCase(Hyphenated(text), name))
            return kind;
    }
    return std::nullopt;
}

void FaultRules::Set(std::string prefix, Fault fault, int times) {
    // Keeps at most one rule per prefix: setting a prefix again replaces its fault and count
    // together.
    std::erase_if(m_rules, [&](const Rule& rule) { return rule.prefix == prefix; });
    if (times != 0)
        m_rules.push_back(Rule{std::move(prefix), fault, times});
}

std::optional<Fault> FaultRules::Take(std::string_view line) {
    auto best = m_rules.end();
    for (auto rule = m_rules.begin(); rule != m_rules.end(); ++rule) {
        if (line.starts_with(rule->prefix) &&
            (best == m_rules.end() || rule->prefix.size() > best->prefix.size()))
            best = rule;
    }
    if (best == m_rules.end())
        return std::nullopt;
    // The fault is copied before the erase, because erase invalidates best.
    const Fault fault = best->fault;
    // A negative count is never decremented, so that rule stays. A rule set with times 2 answers
    // two lines and is then erased.
    if (best->remaining > 0 && --best->remaining == 0)
        m_rules.erase(best);
    return fault;
}

} // namespace sim
