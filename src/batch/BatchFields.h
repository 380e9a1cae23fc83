// Field=Value arguments of quillmark-batch applied to a kind's record, by the
// record's own field names.
#pragma once

#include <glib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "labels/Cable.Flags.h"
#include "labels/Currency.h"
#include "labels/SysUtils.h"
#include "report/Errors.h"
#include "report/ReportModel.h"
#include "report/TextMeasure.h"

namespace qm {

class TFieldBinder {
public:
    explicit TFieldBinder(std::string kind) : FKind(std::move(kind)) {}

    void Str(const std::string& name, std::string& f) {
        Add(name, "text", [&f](const std::string& v) { f = v; });
    }
    // A designation: the dialog's edit turns typed letters into capitals, and
    // so does the batch tool.
    void Upper(const std::string& name, std::string& f) {
        Add(name, "text, in capitals", [&f](const std::string& v) {
            // Bytes that are not UTF-8 become the replacement character, as
            // they print, so the letters around them are still capitalised.
            const std::string valid = SanitizeUtf8(v);
            gchar* up = g_utf8_strup(valid.data(), static_cast<gssize>(valid.size()));
            f = up;
            g_free(up);
        });
    }
    void Int(const std::string& name, std::int32_t& f) {
        Add(name, "whole number", [&f](const std::string& v) { f = StrToInt(v); });
    }
    // Millimetres in tenths ("6.5"), as the cable flags dialog takes them.
    void Mm(const std::string& name, double& f) {
        Add(name, "decimal number of mm, up to 1 decimal", [&f, name](const std::string& v) {
            auto mm = cableflags::ParseMm(v);
            if (!mm) throw Exception("\"" + v + "\" is not a valid number of millimetres for " + name);
            f = *mm;
        });
    }
    void Bool(const std::string& name, bool& f) {
        Add(name, "true|false", [&f, name](const std::string& v) {
            if (v == "true" || v == "1") f = true;
            else if (v == "false" || v == "0") f = false;
            else throw Exception(name + " takes true or false, not \"" + v + "\"");
        });
    }
    void Currency(const std::string& name, TCurrency& f) {
        Add(name, "decimal number, up to 4 decimals", [&f, name](const std::string& v) {
            auto c = TCurrency::Parse(v);
            if (!c) throw Exception("\"" + v + "\" is not a valid number for " + name);
            f = *c;
        });
    }
    // A field shown in a drop-down list: the item text or the item index.
    template <class T>
    void Items(const std::string& name, T& f, std::vector<std::string> items) {
        Add(name, ItemsDesc(items),
            [&f, name, items](const std::string& v) { f = static_cast<T>(ItemIndex(name, items, v)); });
    }

    // A text field shown in a drop-down list: the item text or the item
    // index; the record keeps the item's text.
    void ItemText(const std::string& name, std::string& f, std::vector<std::string> items) {
        Add(name, ItemsDesc(items), [&f, name, items](const std::string& v) { f = items[ItemIndex(name, items, v)]; });
    }

    // Entries bound from here on are the dialog's own, not fields of the
    // record (the tie cable's First Tie): Apply leaves them alone and
    // ApplyDialogEntries sets them, once the record is in the controls.
    void BeginDialogEntries() { FDialogEntries = true; }

    // Applies Field=Value pairs in order. An unknown field is an error that
    // lists the known ones; so is a value holding a line break, or one
    // longer than a label's text may be.
    void Apply(const std::vector<std::pair<std::string, std::string>>& fields) const { ApplyPart(fields, false); }
    void ApplyDialogEntries(const std::vector<std::pair<std::string, std::string>>& fields) const {
        ApplyPart(fields, true);
    }

    // The fields for --help: "Name=..." and what it takes.
    std::vector<std::pair<std::string, std::string>> HelpEntries() const {
        std::vector<std::pair<std::string, std::string>> entries;
        for (const auto& e : FEntries) entries.emplace_back(e.Name + "=...", e.Desc);
        return entries;
    }

    // The field names, in the order they were bound.
    std::vector<std::string> FieldNames() const {
        std::vector<std::string> names;
        for (const auto& e : FEntries) names.push_back(e.Name);
        return names;
    }

private:
    static std::string ItemsDesc(const std::vector<std::string>& items) {
        std::string desc;
        for (std::size_t i = 0; i < items.size(); ++i)
            desc += (i ? "|" : "") + std::string("\"") + items[i] + "\"";
        return desc + " or its index";
    }
    static std::size_t ItemIndex(const std::string& name, const std::vector<std::string>& items, const std::string& v) {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (v == items[i]) return i;
        const bool digits = !v.empty() && v.find_first_not_of("0123456789") == std::string::npos;
        if (digits && v.size() < 6) {
            const std::size_t i = std::stoul(v);
            if (i < items.size()) return i;
        }
        throw Exception(name + " takes one of the items or its index 0.." + std::to_string(items.size() - 1) +
                        ", not \"" + v + "\"");
    }

    struct Entry {
        std::string Name, Desc;
        std::function<void(const std::string&)> Set;
        bool DialogOnly = false;
    };
    void Add(const std::string& name, const std::string& desc, std::function<void(const std::string&)> set) {
        FEntries.push_back({name, desc, std::move(set), FDialogEntries});
    }
    void ApplyPart(const std::vector<std::pair<std::string, std::string>>& fields, bool dialogOnly) const {
        for (const auto& [name, value] : fields) {
            const Entry* e = Find(name);
            if (!e) throw Exception("Unknown field \"" + name + "\" for " + FKind + "; fields: " + Names());
            // A dialog's edit holds one line; a value with a line break (CR,
            // LF, U+2028, U+2029) would print as two lines clipped in a
            // one-line cell.
            if (value.find_first_of("\r\n") != std::string::npos || value.find("\xe2\x80\xa8") != std::string::npos ||
                value.find("\xe2\x80\xa9") != std::string::npos)
                throw Exception("The value of " + name + " holds a line break; a field takes one line");
            if (!TextFits(value)) throw Exception(TextTooLong("The value of " + name));
            if (e->DialogOnly == dialogOnly) e->Set(value);
        }
    }
    const Entry* Find(const std::string& name) const {
        for (const auto& e : FEntries) if (e.Name == name) return &e;
        return nullptr;
    }
    std::string Names() const {
        std::string s;
        for (const auto& e : FEntries) s += (s.empty() ? "" : ", ") + e.Name;
        return s;
    }
    std::string FKind;
    std::vector<Entry> FEntries;
    bool FDialogEntries = false;
};

} // namespace qm
