/*
 * Connects the archive editor to platform forms by giving it two things. FormView finds a form's
 * controls by name and passes text, check state, focus and captions to them. boxMessages turns the
 * archive's message kinds into the platform's message boxes and turns the user's answer back into
 * an archive button. Text access goes through controlText and setControlText, which pick the
 * concrete control type at run time.
 */
#include "kit/bridge.h"

#include "platform/ui/services.h"

#include <stdexcept>

namespace orv::kit {

using namespace orv::platform::ui;

// The casts are tried in the order Edit, ComboEdit, Label, Memo, and the first one that matches
// supplies the text. Any other control type throws a logic_error that names the control.
QString controlText(const Control& c)
{
    if (auto* e = dynamic_cast<const Edit*>(&c)) return e->text();
    if (auto* e = dynamic_cast<const ComboEdit*>(&c)) return e->text();
    if (auto* l = dynamic_cast<const Label*>(&c)) return l->text();
    if (auto* m = dynamic_cast<const Memo*>(&c)) return m->text();
    throw std::logic_error(("control " + c.name() + " shows no text").toStdString());
}

// Uses the same type order as controlText, so any control that can be read this way can also be
// written. Each branch returns the void result of setText, which ends the function at the first
// match.
void setControlText(Control& c, const QString& text)
{
    if (auto* e = dynamic_cast<Edit*>(&c)) return e->setText(text);
    if (auto* e = dynamic_cast<ComboEdit*>(&c)) return e->setText(text);
    if (auto* l = dynamic_cast<Label*>(&c)) return l->setText(text);
    if (auto* m = dynamic_cast<Memo*>(&c)) return m->setText(text);
    throw std::logic_error(("control " + c.name() + " shows no text").toStdString());
}

// findControl returns null for an unknown name, and that null becomes a logic_error naming both
// the control and the form. This is why text, setText and setFocus throw instead of dereferencing
// null.
Control& FormView::find(const QString& control) const
{
    Control* c = form_.findControl(control);
    if (!c) throw std::logic_error(("no control " + control + " in " + form_.objectName()).toStdString());
    return *c;
}

QString FormView::text(const QString& control) const { return controlText(find(control)); }

// Goes straight to the form without find, so this call does not raise FormView's own error for an
// unknown name.
QString FormView::caption(const QString& control) const { return form_.captionOf(control); }

void FormView::setText(const QString& control, const QString& text) { setControlText(find(control), text); }

bool FormView::isChecked(const QString& control) const
{
    // Looks up the control through the form's typed accessor rather than find, so the control must
    // be a CheckBox.
    return form_.control<CheckBox>(control).isChecked();
}

void FormView::setChecked(const QString& control, bool checked)
{
    form_.control<CheckBox>(control).setChecked(checked);
}

void FormView::setFocus(const QString& control) { find(control).setFocus(); }

namespace {

class Boxes final : public archive::MessageService {
public:
    // A plain message always answers Ok, and a confirmation answers Yes or No. Warnings, errors
    // and information show OK and Cancel, and answer maps the dialog's result.
    archive::MessageButton show(archive::MessageKind kind, const QString& text) override
    {
        using archive::MessageButton;
        using archive::MessageKind;
        switch (kind) {
        case MessageKind::Plain:
            platform::ui::showMessage(text);
            return MessageButton::Ok;
        case MessageKind::Confirmation:
            return platform::ui::confirmBox(text) ? MessageButton::Yes : MessageButton::No;
        case MessageKind::Warning:
            return answer(messages().messageDlg(text, MsgType::Warning, mbOk | mbCancel));
        case MessageKind::Error:
            return answer(messages().messageDlg(text, MsgType::Error, mbOk | mbCancel));
        case MessageKind::Information:
            return answer(messages().messageDlg(text, MsgType::Information, mbOk | mbCancel));
        }
        // Reached only when kind holds a value that none of the cases above handle.
        return archive::MessageButton::Ok;
    }

private:
    static archive::MessageButton answer(int r)
    {
        // Any result other than mrOk, not only an explicit Cancel, is reported as Cancel.
        return r == mrOk ? archive::MessageButton::Ok : archive::MessageButton::Cancel;
    }
};

} // namespace

archive::MessageService& boxMessages()
{
    // Built on the first call. Every later call returns the same instance.
    static Boxes boxes;
    return boxes;
}

} // namespace orv::kit
