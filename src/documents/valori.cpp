/*
 * Implements the kind's values window. The constructor chains the fields so Enter moves round
 * them, and FormCreate caps each field at its record width. showValues copies the editor's labels
 * in and stamps the caller tag. Apply refuses any value cp1252 cannot hold, then writes back only
 * when the tag still matches and an editor exists.
 */
#include "documents/valori.h"

#include "kit/bridge.h"
#include "platform/core/cp1252.h"
#include "platform/core/formats.h"
#include "platform/core/text.h"
#include "platform/ui/input.h"
#include "documents/editor.h"

namespace orv::documents {
using namespace orv::platform;
} // namespace orv::documents

namespace orv::documents {

using namespace orv::platform::ui;

ValuesDialog::ValuesDialog(QWidget* owner, const FormSpec& spec, const Layout& layout, QList<ValueField> fields,
                           QString tag, std::function<DocumentEditor*()> editor)
    : Form(owner, spec, layout), fields_(std::move(fields)), tag_(std::move(tag)), editor_(std::move(editor))
{
    onCreate = [this] { FormCreate(); };
    std::vector<Control*> chain;
    for (const ValueField& f : fields_) chain.push_back(&control<Control>(f.edit));
    // Modulo wraps the last field to the first: with three fields, field 2 chains to (3 % 3) = 0.
    // With no fields, nothing is chained.
    for (size_t i = 0; i < chain.size(); ++i) chainEnter({chain[i], chain[(i + 1) % chain.size()]}, false);
    btnApplica.onClick = [this] { btnApplicaClick(); };
    btnAnnulla.onClick = [this] { btnAnnullaClick(); };
}

void ValuesDialog::FormCreate()
{
    applyProgramFormats();
    for (const ValueField& f : fields_) {
        Control& c = control<Control>(f.edit);
        // Only Edit and ComboEdit controls receive a maximum length.
        if (auto* e = dynamic_cast<Edit*>(&c)) e->setMaxLength(f.width);
        else if (auto* combo = dynamic_cast<ComboEdit*>(&c)) combo->setMaxLength(f.width);
    }
}

void ValuesDialog::showValues(const DocumentEditor& editor)
{
    // Stamping the tag is what lets Apply write the values back.
    lblMemory.setText(tag_);
    for (const ValueField& f : fields_)
        kit::setControlText(control<Control>(f.edit), trimmed(editor.control<Label>(f.label).text()));
}

void ValuesDialog::btnApplicaClick()
{
    // The record would keep "?" in its place: said here, where the value is typed.
    for (const ValueField& f : fields_) {
        Control& c = control<Control>(f.edit);
        // firstMissing is empty when every character fits. The first offending field takes focus,
        // and nothing is written.
        const QString lost = cp1252::firstMissing(trimmed(kit::controlText(c)));
        if (lost.isEmpty()) continue;
        // For example, "Città:" becomes "Città" in the message.
        const QString caption = f.caption.endsWith(u':') ? f.caption.chopped(1) : f.caption;
        warningBox(u"Attenzione: il carattere \"%1\" del campo \"%2\" non pu\u00f2 essere archiviato.\r\n\r\n"
                   u"Correggere il valore e premere di nuovo Applica e chiudi."_qs.arg(namedCharacter(lost), caption));
        c.setFocus();
        return;
    }
    // With no editor function, or a null editor, Apply just closes.
    DocumentEditor* editor = editor_ ? editor_() : nullptr;
    if (trimmed(lblMemory.text()) == tag_ && editor) {
        for (const ValueField& f : fields_)
            editor->control<Label>(f.label).setText(trimmed(kit::controlText(control<Control>(f.edit))));
    }
    close();
}

void ValuesDialog::btnAnnullaClick() { close(); }

Item valueCaption(const ValueField& f, int x, int y, int w)
{
    // The label is named "lbl" plus the edit's name from its fourth character, so "txtNote" gives
    // "lblNote".
    return label(u"lbl"_qs + f.edit.mid(3), x, y, w, 16, f.caption)
        .font({u"Verdana"_qs, 11, true, false, false, QColor(0x00, 0x00, 0x8B)});
}

const FontSpec& valueFont()
{
    // Built once on first use. Every caller shares the same object.
    static const FontSpec f{u"Verdana"_qs, 12, true, false, false, QColor()};
    return f;
}

} // namespace orv::documents
