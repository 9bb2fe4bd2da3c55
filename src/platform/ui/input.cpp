/*
 * Installs lambdas into the handler members of controls and forms, onMouseMove and onKeyDown. The
 * hint line, the field and the next controls are captured as raw pointers, so they are expected to
 * live as long as the handlers do. bindHints, bindHintClear and pickedOnly replace the handler
 * outright. chainEnter wraps whatever handler the control holds when it is called, so any filters
 * must be bound before it.
 */
#include "platform/ui/input.h"

#include "platform/ui/form.h"

#include <vector>

namespace orv::platform::ui {

void bindHints(Label& hintLine, std::initializer_list<std::pair<Control*, QString>> hints)
{
    Label* line = &hintLine;
    for (const auto& [control, text] : hints) {
        // The text is copied into the lambda; any mouse-move handler the control had before is
        // replaced.
        control->onMouseMove = [line, t = text](ShiftState, double, double) { line->setText(t); };
    }
}

void bindHintClear(Label& hintLine, Form& form, std::initializer_list<Control*> background)
{
    Label* line = &hintLine;
    auto clear = [line](ShiftState, double, double) { line->setText(QString()); };
    // The form and every background control share one lambda that empties the line.
    form.onMouseMove = clear;
    for (Control* c : background) c->onMouseMove = clear;
}

bool acceptOnly(Word& key, QChar& keyChar, QStringView extra)
{
    // The editing keys pass untouched; false means the key was not swallowed.
    if (isEditingKey(key)) return false;
    // The keypad's decimal key types a point on most layouts: where the comma is the
    // decimal separator the field takes, that key is the comma, as on the keypad's label.
    if (key == vk::Decimal && extra.contains(u',')) {
        keyChar = u',';
        return false;
    }
    // Keys with a null character, such as Tab or Enter, fail this test and are swallowed. '5'
    // always passes; ',' passes only when extra contains it.
    if (!keyChar.isNull() && ((keyChar >= u'0' && keyChar <= u'9') || extra.contains(keyChar))) return false;
    swallow(key, keyChar);
    return true;
}

void pickedOnly(ComboEdit& field)
{
    ComboEdit* f = &field;
    f->onKeyDown = [f](Word& key, QChar& keyChar, ShiftState) {
        if (key == vk::Left || key == vk::Right) return;
        // After emptying the field, Backspace and Delete are swallowed too, so the control does
        // not edit the field again.
        if (key == vk::Back || key == vk::Delete) f->setText(QString());
        swallow(key, keyChar);
    };
    f->foreseenTyping = [](QChar) { return Typing::TakenOut; };
    f->setListOnly(true);
}

void chainEnter(std::initializer_list<Control*> controls, bool wrap)
{
    const std::vector<Control*> list(controls);
    for (size_t i = 0; i < list.size(); ++i) {
        // With three controls a, b and c and no wrap, a leads to b and b to c, while c keeps its
        // handler as it was.
        Control* next = i + 1 < list.size() ? list[i + 1] : (wrap ? list.front() : nullptr);
        if (!next) continue;
        // The handler is copied now, so handlers bound later are not reached through the chain.
        KeyHandler previous = list[i]->onKeyDown;
        list[i]->onKeyDown = [next, previous](Word& key, QChar& keyChar, ShiftState shift) {
            if (key == vk::Return) {
                next->setFocus();
                return;
            }
            if (previous) previous(key, keyChar, shift);
        };
    }
}

} // namespace orv::platform::ui
