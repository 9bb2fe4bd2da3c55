/*
 * Turns Qt key events into the virtual-key model. translateKey() combines three things: the
 * virtual-key code from virtualKey(), the typed character with control characters dropped, and the
 * modifier state. virtualKey() tries letters, then keypad keys (only when Qt flags the keypad),
 * then digits, function keys, a table of named keys and finally punctuation. keyTyping() builds a
 * synthetic key event for a character and sends it through translateKey(), so a simulated key
 * press is coded exactly like a real one.
 */
#include "platform/ui/keys.h"

#include <QKeyEvent>

namespace orv::platform::ui {

ShiftState shiftFromQt(Qt::KeyboardModifiers m, Qt::MouseButtons b)
{
    // Each Qt flag sets one Shift bit; any other modifiers, Meta among them, are dropped.
    ShiftState s;
    if (m & Qt::ShiftModifier) s |= Shift::Shift;
    if (m & Qt::AltModifier) s |= Shift::Alt;
    if (m & Qt::ControlModifier) s |= Shift::Ctrl;
    if (b & Qt::LeftButton) s |= Shift::Left;
    if (b & Qt::RightButton) s |= Shift::Right;
    if (b & Qt::MiddleButton) s |= Shift::Middle;
    return s;
}

namespace {

// Punctuation keys by the character they carry, as on a US layout; shifted digits give
// the digit key.
Word punctuationKey(int qtKey)
{
    // Qt names the character typed, so both characters of one keycap give the same code: Key_Colon
    // and Key_Semicolon both give Oem1 (0xBA).
    switch (qtKey) {
    case Qt::Key_Semicolon: case Qt::Key_Colon: return vk::Oem1;
    case Qt::Key_Equal: case Qt::Key_Plus: return vk::OemPlus;
    case Qt::Key_Comma: case Qt::Key_Less: return vk::OemComma;
    case Qt::Key_Minus: case Qt::Key_Underscore: return vk::OemMinus;
    case Qt::Key_Period: case Qt::Key_Greater: return vk::OemPeriod;
    case Qt::Key_Slash: case Qt::Key_Question: return vk::Oem2;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return vk::Oem3;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return vk::Oem4;
    case Qt::Key_Backslash: case Qt::Key_Bar: return vk::Oem5;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return vk::Oem6;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return vk::Oem7;
    // Shifted digits on a US layout give the digit's key, so '!' gives '1'.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: return 0;
    }
}

Word keypadKey(int qtKey)
{
    // Qt reports keypad digits as Key_0 to Key_9 together with the keypad flag, so Key_7 gives
    // 0x60 + 7 = 0x67.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return Word(vk::Numpad0 + (qtKey - Qt::Key_0));
    switch (qtKey) {
    case Qt::Key_Asterisk: return vk::Multiply;
    case Qt::Key_Plus: return vk::Add;
    case Qt::Key_Minus: return vk::Subtract;
    // Both the point and the comma from the keypad give Decimal, which acceptOnly() may turn into
    // a comma.
    case Qt::Key_Period: case Qt::Key_Comma: return vk::Decimal;
    case Qt::Key_Slash: return vk::Divide;
    default: return 0;
    }
}

Word virtualKey(const QKeyEvent& e)
{
    const int k = e.key();
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return Word('A' + (k - Qt::Key_A));
    // Keypad keys are checked before the digits so that keypad 5 gives Numpad5 and not '5'. Keypad
    // keys that keypadKey() does not list return 0 there and fall through.
    if (e.modifiers() & Qt::KeypadModifier) {
        if (Word w = keypadKey(k)) return w;
    }
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return Word('0' + (k - Qt::Key_0));
    // Key_F1 to Key_F24 are consecutive, so F5 gives 0x70 + 4 = 0x74.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return Word(vk::F1 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Backspace: return vk::Back;
    // Shift+Tab arrives as Backtab; it is still Tab here, with Shift carried in the shift state.
    case Qt::Key_Tab: case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Return: case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Shift: return vk::ShiftKey;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt: case Qt::Key_AltGr: return vk::Menu;
    case Qt::Key_Pause: return vk::Pause;
    case Qt::Key_CapsLock: return vk::Capital;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::Prior;
    case Qt::Key_PageDown: return vk::Next;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Print: return vk::Snapshot;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    case Qt::Key_Menu: return vk::Apps;
    default: return punctuationKey(k);
    }
}

} // namespace

KeyInfo translateKey(const QKeyEvent& e)
{
    KeyInfo info;
    info.key = virtualKey(e);
    const QString text = e.text();
    // Only single-character texts count. A code below 32, or 127, gives a null keyChar, so the
    // "\r" of Enter and Ctrl+letter combinations type nothing.
    if (text.size() == 1) {
        const QChar c = text.front();
        if (c.unicode() >= 32 && c.unicode() != 127) info.keyChar = c;
    }
    // Mouse buttons are left out; a key event carries only the modifiers.
    info.shift = shiftFromQt(e.modifiers());
    return info;
}

KeyInfo keyTyping(QChar c)
{
    // Only ASCII capitals get Shift: 'a' gives key 'A' with character 'a' and no Shift, while 'A'
    // gives the same key with Shift.
    const bool upper = c >= u'A' && c <= u'Z';
    // Printable ASCII characters map to the Qt key of the same code, so ';' gives Key_Semicolon
    // and then Oem1. Characters beyond ASCII give Key_unknown, so the key is 0 but the character
    // is still typed.
    const int code = c.unicode() < 128 ? c.toUpper().unicode() : int(Qt::Key_unknown);
    const QKeyEvent e(QEvent::KeyPress, code, upper ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
    return translateKey(e);
}

} // namespace orv::platform::ui
