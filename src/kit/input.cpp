#include "kit/input.h"

#include "archive/helpers.h"

namespace orv::kit {

void upperOnKeyUp(platform::ui::Edit& e)
{
    e.onKeyUp = [&e](platform::ui::Word&, QChar&, platform::ui::ShiftState) {
        const QString up = orv::platform::upperAZ(e.text());
        if (up == e.text()) return;
        const int caret = e.caretPosition();
        e.setText(up);
        e.setCaretPosition(caret);
    };
}

QString joinPrintedGroups(const QString& text)
{
    const QStringList groups = text.split(u' ', Qt::SkipEmptyParts);
    if (groups.size() < 2) return text;
    for (qsizetype i = 0; i < groups.size(); ++i)
        if (groups[i].size() > 4 || (i + 1 < groups.size() && groups[i].size() != 4)) return text;
    return groups.join(QString());
}

void ibanField(platform::ui::Edit& e)
{
    tidyWhileTyping(e, true, true);
    e.setPasteRule(&joinPrintedGroups);
}

void TidyOnLeave::add(platform::ui::Edit& field, Rule rule, QString caption, bool decimals)
{
    field.setNumberInput({decimals, rule});
    fields_.push_back({&field, std::move(rule), std::move(caption)});
}

void TidyOnLeave::computedBySave(const platform::ui::Edit& field)
{
    for (Field& f : fields_)
        if (f.edit == &field) f.computed = true;
}

const TidyOnLeave::Field* TidyOnLeave::find(const platform::ui::Control& c) const
{
    for (const Field& f : fields_)
        if (f.edit == &c) return &f;
    return nullptr;
}

void TidyOnLeave::tidy(platform::ui::Control& field) const
{
    const Field* f = find(field);
    if (!f) return;
    const QString tidy = f->rule(f->edit->text());
    if (tidy != f->edit->text()) f->edit->setText(tidy);
}

void TidyOnLeave::tidyFocused(const platform::ui::Form& form) const
{
    if (platform::ui::Control* focused = form.focusedControl()) tidy(*focused);
}

platform::ui::Edit* TidyOnLeave::notANumber(const platform::ui::Form& form, bool focusedOnly) const
{
    for (const Field& f : fields_) {
        if (f.computed || (focusedOnly && f.edit != form.focusedControl())) continue;
        if (!archive::readsAsAmount(f.edit->text())) return f.edit;
    }
    return nullptr;
}

bool TidyOnLeave::readyToSave(const platform::ui::Form& form, archive::ArchiveEditor& editor) const
{
    if (platform::ui::Edit* bad = notANumber(form)) {
        editor.messages().show(archive::MessageKind::Warning, notANumberMessage(find(*bad)->caption, bad->text()));
        editor.view().setFocus(bad->name());
        return false;
    }
    tidyFocused(form);
    return true;
}

QString notANumberMessage(const QString& caption, const QString& value)
{
    return QStringLiteral("Attenzione: il valore \"%1\" del campo \"%2\" non \u00e8 un numero.\n\r\n\rLa scheda non "
                          "\u00e8 stata salvata. Correggere il valore e premere di nuovo Salva.")
        .arg(orv::platform::trimmed(value), caption);
}

} // namespace orv::kit
