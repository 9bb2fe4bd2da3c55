#pragma once
// Texts that fields tidy while the user types: codes upper-cased (A-Z only) as they are
// typed or when a key is released, addresses without blanks.
#include "archive/editor.h"
#include "platform/core/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <functional>
#include <optional>
#include <vector>

namespace orv::kit {

// After each change the user types, the text becomes its upper-case form when `upper`
// is set, and trimmed when `trim` is set. Works on edits and combo edits.
template <class Field>
void tidyWhileTyping(Field& f, bool upper, bool trim)
{
    f.onTyping = [&f, upper, trim] {
        QString t = f.text();
        if (trim) t = orv::platform::trimmed(t);
        if (upper) t = orv::platform::upperAZ(t);
        if (t != f.text()) f.setText(t);
    };
}

// On key release the text becomes its upper-case form, not trimmed, the caret kept.
void upperOnKeyUp(platform::ui::Edit& e);

// An IBAN as it is printed, its groups split by blanks of any width (non-breaking ones
// too), after the word "IBAN" ("IBAN IT60 X054 2811 1010 0000 0123 456", "IT60 X 05428
// 11101 000000123456"), joined: "IT60X0542811101000000123456"; so are groups of four
// letters and digits, the last one shorter (the rest of an IBAN whose beginning is typed
// already). Any other text stays as it is.
QString joinPrintedIban(const QString& text);
// A card number printed in groups of digits ("4111 1111 1111 1111", "3782 822463 10005":
// four digits, then groups of three to six) joined; any other text as it is.
QString joinPrintedCard(const QString& text);

// A tax code as it is printed, its groups split by blanks of any width ("RSS MRA 85T10
// A562S", "rss mra 85t10 a562s"), or the eleven digits of a company's code the same fields
// take ("1234 5670 157"), joined and upper-cased: "RSSMRA85T10A562S". Nothing for a text
// that, joined, is neither sixteen letters and digits nor eleven digits; an empty text as
// it is.
std::optional<QString> joinPrintedTaxCode(const QString& text);

// How an IBAN field, a card number field and a tax-code field take a paste or a drop:
// joined as printed codes are, and whole or not at all, as a code cut to the field is
// another code; a tax-code field refuses any text that is no tax code once joined.
platform::ui::PasteRule ibanPaste();
platform::ui::PasteRule cardPaste();
platform::ui::PasteRule taxCodePaste();

// An IBAN field and a tax-code field: trimmed and upper-cased while typing, pastes taken
// as ibanPaste() and taxCodePaste() say.
void ibanField(platform::ui::Edit& e);
void taxCodeField(platform::ui::Edit& e);

// The rules that leaving a field applies to its text (amounts, quantities, rates). The
// commands that read such a field are pictures, which never take the focus, so the field
// being typed is not left before they read it: they first tidy the focused field as
// leaving it would, and what they calculate and store is what the field shows.
class TidyOnLeave {
public:
    using Rule = std::function<QString(const QString&)>;
    // Registers the rule; the field's OnExit is the caller's, which calls tidy(). The field
    // takes a paste as a number (Edit::setNumberInput) under the same rule; `decimals` when
    // its key filter lets the comma through.
    void add(platform::ui::Edit& field, Rule rule, bool decimals = true);
    // A registered field whose value Save computes again from the others: what it shows
    // is not the user's, so notANumber() passes it by (an old record may bring a text no
    // field reads, and only Save can put it right).
    void computedBySave(const platform::ui::Edit& field);
    // Applies the field's rule, when it has one; a text already tidy is not set again.
    void tidy(platform::ui::Control& field) const;
    // The same for the control holding the window's focus.
    void tidyFocused(const platform::ui::Form& form) const;
    // Save's first step. A field whose text is not a number ("1,2,3" typed, or letters a
    // record brought) would be stored as another value, or as no value: Save is refused
    // with a warning naming the field by its caption, the focus on it (through the
    // editor's view, which shows its page first), and false is returned. Otherwise the
    // focused field is tidied as leaving it would and true is returned.
    bool readyToSave(const platform::ui::Form& form, archive::ArchiveEditor& editor) const;
    // The first field, in the order they were registered (with `focusedOnly`: the focused
    // field), whose text its rule cannot read as a number; nullptr when there is none.
    platform::ui::Edit* notANumber(const platform::ui::Form& form, bool focusedOnly = false) const;

private:
    struct Field {
        platform::ui::Edit* edit;
        Rule rule;
        bool computed = false;
    };
    const Field* find(const platform::ui::Control& c) const;
    std::vector<Field> fields_;  // in the order they were registered
};

// The refusal of a number field whose text is not a number; Save wrote nothing.
QString notANumberMessage(const QString& caption, const QString& value);

} // namespace orv::kit
