#include "platform/ui/controls.h"

#include <QHash>

#include "platform/core/text.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/form.h"
#include "platform/ui/linelist.h"
#include "platform/ui/pasting.h"
#include "platform/ui/services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDial>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolButton>
#include <QScrollBar>
#include <QSlider>
#include <QGraphicsOpacityEffect>
#include <QToolTip>
#include <QWheelEvent>
#include <QComboBox>
#include <QCompleter>
#include <QResizeEvent>
#include <QGroupBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImageReader>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QItemSelectionModel>
#include <QDropEvent>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QValidator>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orv::platform::ui {

namespace {
const char* const kControlProperty = "orvControl";

Qt::Alignment qtAlign(Align a)
{
    switch (a) {
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

void setTextColour(QWidget* w, const QColor& c)
{
    // Hundreds of controls take one of a few colours over the same palette: each pair is
    // made once and shared.
    static QHash<QPair<qint64, QRgb>, QPalette> made;
    const QPalette base = w->palette();
    const QPair<qint64, QRgb> key(base.cacheKey(), c.rgba());
    auto it = made.constFind(key);
    if (it == made.constEnd()) {
        if (made.size() >= 64) made.clear();
        QPalette p = base;
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(role, c);
        it = made.insert(key, p);
    }
    w->setPalette(*it);
}

// Maximum length for typing only: text set by code passes whole, and a text already
// longer than the limit may still be shortened.
//
// What the user inserts (a key, a paste, a drop) is kept as far as it fits and the rest is
// dropped, as the edit's own limit does: a paste of 300 characters into a field of 50 keeps
// the first 50, one into a field 3 short of its limit keeps 3. The inserted piece is what
// stands between the text's unchanged head and its unchanged tail, which ends at the caret.
// A character of two units (outside the first plane) is kept whole or not at all.
class LengthLimit final : public QValidator {
public:
    LengthLimit(QObject* parent, const int* max) : QValidator(parent), max_(max) {}
    bool byCode = false;
    QString last;
    State validate(QString& input, int& caret) const override
    {
        if (byCode || *max_ <= 0 || input.size() <= *max_ || input.size() <= last.size())
            return Acceptable;
        const qsizetype end = std::clamp<qsizetype>(caret, 0, input.size());
        const qsizetype tail = input.size() - end;
        if (tail > last.size() || QStringView(input).right(tail) != QStringView(last).right(tail)) return Invalid;
        qsizetype head = 0;
        const qsizetype headMax = std::min(end, last.size() - tail);
        while (head < headMax && input[head] == last[head]) ++head;
        const qsizetype kept = head + tail;  // what stays of the old text
        const qsizetype room = std::max<qsizetype>(0, *max_ - kept);
        const qsizetype inserted = fittingLength(QStringView(input).sliced(head, end - head), room);
        if (inserted == 0 && kept == last.size()) return Invalid;  // nothing fits and nothing was replaced
        input = last.left(head) + input.mid(head, inserted) + last.right(tail);
        caret = int(head + inserted);
        return Acceptable;
    }

private:
    const int* max_;
};

// The whole text selected, the caret at its end (Right then leaves the caret there, where
// a number field's swallowed End cannot take it): what is typed replaces it.
void selectWhole(QLineEdit* le) { le->selectAll(); }

// QLineEdit makes an insertion one undo step with the typing just before it unless the
// caret moved in between, as its own paste does: a paste is a step of its own, so the
// caret steps aside and back around it. Replacing a selection is a step of its own anyway.
void separateUndoStep(QLineEdit* le)
{
    if (le->hasSelectedText() || le->text().isEmpty()) return;
    const int at = le->cursorPosition();
    const int aside = at > 0 ? at - 1 : at + 1;
    le->setCursorPosition(aside);
    le->setCursorPosition(at);
}

// Why a paste or a drop was refused whole.
enum class Refusal { NotANumber, NotACode, TooLong, NotTyped, CopyOnly, NotFromList };
// How a text reaches a field besides typing.
enum class Brought { Pasted, Dragged };

// A paste or a drop refused whole: the text stays, a beep and the window's hint line say
// why, naming the field by its caption where the window shows one.
void tellRefused(Control& c, Refusal why, Brought how)
{
    sound().beep();
    Form* f = c.form();
    if (!f) return;
    const QString caption = f->captionOf(c.name());
    const QString field = caption.isEmpty() ? QStringLiteral("il campo") : QStringLiteral("il campo \"%1\"").arg(caption);
    const QString text = how == Brought::Pasted ? QStringLiteral("il testo incollato") : QStringLiteral("il testo trascinato");
    QString told;
    switch (why) {
    case Refusal::NotANumber:
        told = QStringLiteral("Attenzione: %1 non \u00e8 un numero che %2 possa contenere.").arg(text, field);
        break;
    case Refusal::NotACode:
        told = QStringLiteral("Attenzione: %1 non \u00e8 un codice che %2 possa contenere.").arg(text, field);
        break;
    case Refusal::TooLong:
        told = QStringLiteral("Attenzione: %1 \u00e8 pi\u00f9 lungo di quanto %2 possa contenere.").arg(text, field);
        break;
    case Refusal::NotTyped:
        told = QStringLiteral("Attenzione: %1 contiene caratteri che %2 non accetta.").arg(text, field);
        break;
    case Refusal::CopyOnly:
        told = QStringLiteral("Attenzione: %1 pu\u00f2 prendere %2 soltanto come copia.").arg(field, text);
        break;
    case Refusal::NotFromList:
        told = QStringLiteral("Attenzione: %1 prende soltanto un valore scelto dal suo elenco, non %2.").arg(field, text);
        break;
    }
    f->tellRefusal(told + QStringLiteral(" Il campo non \u00e8 stato modificato."));
}

// A step of the user's went through: a refusal told in the window's hint line is over.
void stepTaken(const Control* c)
{
    if (c && c->form()) c->form()->stepTaken();
}

// Only the field's zero: a paste takes its place rather than standing beside it.
bool onlyZero(const QString& t)
{
    const QString z = orv::platform::trimmed(t);
    return z == u"0" || z == u"0,00";
}

// The line edit of an edit, of a combo edit and of a grid's cell. The keyboard's focus
// selects the whole text, and so does the first focus of a window just shown. What the
// user pastes or drops reaches the text on one line and trimmed; in an edit or a combo
// it is typed through the control (typedThrough) and kept as far as it fits, before it
// reaches the text, so that Ctrl+Z takes it back whole: a text changed by the validator
// afterwards would lose its undo steps. A number field takes it whole or not at all.
class LineEditWidget final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    QPointer<Control> owner;
    Edit* edit = nullptr;  // the owner when it is an edit
    const int* maxLength = nullptr;
    const bool* listOnly = nullptr;  // a combo edit's (ComboEdit::listOnly)

    void pasteTyped(QClipboard::Mode mode = QClipboard::Clipboard)
    {
        if (!isReadOnly()) insertPasted(QGuiApplication::clipboard()->text(mode), Brought::Pasted);
    }

    // What a paste or a drop brings, over the selection or at the caret; false when
    // nothing was taken.
    bool insertPasted(const QString& brought, Brought how)
    {
        if (listOnly && *listOnly) return pastedLine(brought).isEmpty() ? false : refuse(Refusal::NotFromList, how);
        const std::optional<QString> tidied = tidiedLine(brought);
        if (!tidied) return refuse(Refusal::NotACode, how);
        const QString& line = *tidied;
        if (edit && edit->numberInput()) return insertNumber(line, how);
        const bool whole = edit && edit->pasteRule().whole;
        QPointer<LineEditWidget> self(this);
        const QString before = text();
        auto [from, to] = insertionRange();
        const Joined joined = joinedAfter(QStringView(before).first(from), line);
        from -= int(joined.replaced);
        QString typed = owner ? owner->typedThrough(joined.text, whole ? -1 : room(from, to)) : joined.text;
        if (!self) return false;
        // A handler may have changed the text meanwhile: what is typed goes where the caret
        // is now.
        if (text() != before) std::tie(from, to) = insertionRange();
        const qsizetype fits = room(from, to);
        if (whole && typed.size() > fits) return refuse(Refusal::TooLong, how);
        typed.truncate(fittingLength(typed, fits));
        // Nothing of a text taken: the user hears why rather than seeing nothing happen.
        if (typed.isEmpty()) {
            if (joined.text.isEmpty()) return false;
            return refuse(fits == 0 ? Refusal::TooLong : Refusal::NotTyped, how);
        }
        putText(from, to, typed);
        stepTaken(owner);
        return true;
    }

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        QLineEdit::focusInEvent(e);
        const Qt::FocusReason r = e->reason();
        if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason) selectWhole(this);
        // The activation gives the window its first focus without a Tab: a field that
        // opens filled is typed over all the same.
        else if (r == Qt::ActiveWindowFocusReason && owner && owner->form() && owner->form()->opening())
            selectWhole(this);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->matches(QKeySequence::Paste)) {
            pasteTyped();
            e->accept();
            return;
        }
        // A key that types a combining mark puts it on the letter before the caret.
        if (const QString t = e->text(); !isReadOnly() && !t.isEmpty() && t.front().isMark()) {
            const auto [from, to] = insertionRange();
            const Joined joined = joinedAfter(QStringView(text()).first(from), t);
            if (joined.replaced > 0) {
                putText(from - int(joined.replaced), to, joined.text);
                e->accept();
                return;
            }
        }
        QLineEdit::keyPressEvent(e);
    }
    // A dead key or an input method commits its characters as one text, without key
    // presses: they are composed, and typed through the control as the keys would type
    // them.
    void inputMethodEvent(QInputMethodEvent* e) override
    {
        if (e->commitString().isEmpty() || isReadOnly() || !owner) {
            QLineEdit::inputMethodEvent(e);
            return;
        }
        QPointer<LineEditWidget> self(this);
        // Where the input method replaces text of its own, the letter before the caret is
        // not the one its marks go on.
        const Joined joined = e->replacementLength() != 0
                                  ? Joined{e->commitString().normalized(QString::NormalizationForm_C)}
                                  : joinedAfter(QStringView(text()).first(insertionRange().first), e->commitString());
        const QString typed = owner->typedThrough(joined.text, -1);
        if (!self) return;
        if (!typed.isEmpty()) stepTaken(owner);
        if (typed == e->commitString() && joined.replaced == 0) {
            QLineEdit::inputMethodEvent(e);
            return;
        }
        QInputMethodEvent kept(e->preeditString(), e->attributes());
        if (joined.replaced > 0) kept.setCommitString(typed, -int(joined.replaced), int(joined.replaced));
        else kept.setCommitString(typed, e->replacementStart(), e->replacementLength());
        QLineEdit::inputMethodEvent(&kept);
    }
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        QMenu* menu = createStandardContextMenu();
        if (!menu) return;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The menu's Paste takes the clipboard as Ctrl+V does.
        const QString paste = QLineEdit::tr("&Paste");
        for (QAction* a : menu->actions()) {
            if (a->text().section(u'\t', 0, 0) != paste) continue;
            a->disconnect(this);
            QObject::connect(a, &QAction::triggered, this, [this] { pasteTyped(); });
        }
        menu->popup(e->globalPos());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::MiddleButton && !isReadOnly() && QGuiApplication::clipboard()->supportsSelection()) {
            deselect();
            pasteTyped(QClipboard::Selection);
            return;
        }
        QLineEdit::mouseReleaseEvent(e);
    }
    // A text dragged over the field is judged as its drop would be, before anything is
    // typed: the program it comes from learns now whether the field takes it, and keeps it
    // when not (a source that moves its text deletes it once told the drop was taken). The
    // text is read from the source once, when the drag comes in: from another program each
    // read is a transfer of the whole text, and the drop puts in exactly the text judged.
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        dragged_ = readDragged(e->mimeData());
        dragOver(e);
        // The answer is the move's that always follows: the field stays the drag's target
        // whatever it says here, so that the moves keep coming (and the drop, and the
        // leave): a number may fit at one place of the text and not at another.
        if (!isReadOnly() && dragged_->text) e->accept();
    }
    void dragMoveEvent(QDragMoveEvent* e) override { dragOver(e); }
    void dragLeaveEvent(QDragLeaveEvent* e) override
    {
        toldOver_.reset();
        dragged_.reset();
        QLineEdit::dragLeaveEvent(e);
    }
    void dropEvent(QDropEvent* e) override
    {
        // A drop is preceded by the drag's enter; read here only where none was seen.
        const DraggedText dragged = dragged_ ? *std::exchange(dragged_, std::nullopt) : readDragged(e->mimeData());
        const DropPlan plan = planDrop(*e, dragged);
        const std::optional<Refusal> told = std::exchange(toldOver_, std::nullopt);
        if (!plan.taken) {
            if (plan.why && plan.why != told) refuse(*plan.why, Brought::Dragged);
            e->ignore();
            return;
        }
        QPointer<LineEditWidget> self(this);
        if (edit && edit->numberInput()) {
            // Where it is dropped, as a paste there.
            setCursorPosition(cursorPositionAt(e->position().toPoint()));
            const bool taken = insertPasted(*dragged.text, Brought::Dragged);
            if (!self) return;
            if (!taken) {
                e->ignore();
                return;
            }
        } else {
            const QString line = owner ? owner->typedThrough(plan.line, -1) : plan.line;
            if (!self) return;
            if (line.isEmpty()) {
                e->ignore();
                return;
            }
            // A text from elsewhere goes in as a step of Ctrl+Z of its own, as a paste does,
            // even where the caret already stands where it is dropped. A text moved inside
            // the field keeps the edit's own handling of its selection.
            const bool fromElsewhere = e->source() != this;
            if (fromElsewhere) {
                setCursorPosition(cursorPositionAt(e->position().toPoint()));
                separateUndoStep(this);
            }
            QMimeData typed;
            typed.setText(line);
            QDropEvent copy(e->position(), e->possibleActions(), &typed, e->buttons(), e->modifiers(), e->type());
            copy.setDropAction(plan.action);
            QLineEdit::dropEvent(&copy);
            if (!self) return;
            if (!copy.isAccepted()) {
                e->ignore();
                return;
            }
            if (fromElsewhere) separateUndoStep(this);
            stepTaken(owner);
        }
        e->setDropAction(plan.action);
        e->accept();
    }

private:
    // A number pasted or dropped, in the program's own form (pastedNumber()).
    struct PastedNumber {
        QString text;
        bool comma = false;
    };
    static std::optional<PastedNumber> numberOf(const QString& brought)
    {
        std::optional<QString> pasted = pastedNumber(brought);
        if (!pasted) return std::nullopt;
        const bool comma = pasted->contains(u',');
        return PastedNumber{std::move(*pasted), comma};
    }

    // What a drag brings, judged once for the whole drag: everything that does not
    // depend on where the pointer is over the field.
    struct DraggedText {
        // As the source gave it; nothing where it gives none, and left unread (empty) where
        // the field takes no text brought to it.
        std::optional<QString> text;
        std::optional<Refusal> refused;  // a refusal wherever it is dropped
        bool copyOnly = false;           // the key handler decides as it goes
        std::optional<PastedNumber> number;  // a number field's number
        QString line;                        // a text field's, before the key handler hears it
    };
    DraggedText readDragged(const QMimeData* mime) const
    {
        DraggedText d;
        if (isReadOnly() || !mime || !mime->hasText()) return d;
        // Whatever it is, the list's field takes no text brought to it: the other program
        // is asked for none.
        if (listOnly && *listOnly) {
            d.text.emplace();
            d.refused = Refusal::NotFromList;
            return d;
        }
        d.text = mime->text();
        const std::optional<QString> tidied = tidiedLine(*d.text);
        if (!tidied) {
            d.refused = Refusal::NotACode;
            return d;
        }
        if (edit && edit->numberInput()) {
            d.number = numberOf(*tidied);
            if (!d.number) d.refused = Refusal::NotANumber;
            return d;
        }
        d.line = joinedAfter({}, *tidied).text;
        if (owner && owner->foreseenTyping)
            for (QChar c : std::as_const(d.line)) {
                const Typing typing = owner->foreseenTyping(c);
                if (typing == Typing::TakenOut) {
                    d.refused = Refusal::NotTyped;
                    return d;
                }
                d.copyOnly = d.copyOnly || typing == Typing::Unforeseen;
            }
        return d;
    }

    // What dropping the dragged text here would do. `why` tells a refusal the user hears
    // of; a text the field could never take (a read-only field, no text) is refused
    // without a word, as a label refuses it.
    struct DropPlan {
        bool taken = false;
        std::optional<Refusal> why;
        Qt::DropAction action = Qt::IgnoreAction;
        QString line;  // a text field's, before the key handler hears it at the drop
    };
    DropPlan planDrop(const QDropEvent& e, const DraggedText& dragged)
    {
        DropPlan plan;
        if (isReadOnly() || !dragged.text) return plan;
        if (dragged.refused) {
            plan.why = dragged.refused;
            return plan;
        }
        plan.action = e.proposedAction();
        if (dragged.number) {
            const int at = cursorPositionAt(e.position().toPoint());
            if (!planNumber(*dragged.number, at, at)) {
                plan.why = Refusal::NotANumber;
                return plan;
            }
            plan.taken = true;
            return plan;
        }
        plan.line = dragged.line;
        if (plan.line.isEmpty()) return plan;
        // A drop goes in beside the whole text, and only whole: the source of a move gives
        // all of it away, and a copy is a text the user meant to have whole.
        const bool grows = e.source() != this || plan.action == Qt::CopyAction;
        if (grows && plan.line.size() > limit() - text().size()) {
            plan.why = Refusal::TooLong;
            return plan;
        }
        if (dragged.copyOnly) {
            if (!(e.possibleActions() & Qt::CopyAction)) {
                plan.why = Refusal::CopyOnly;
                return plan;
            }
            plan.action = Qt::CopyAction;
        }
        plan.taken = true;
        return plan;
    }

    void dragOver(QDragMoveEvent* e)
    {
        if (!dragged_) dragged_ = readDragged(e->mimeData());
        const DropPlan plan = planDrop(*e, *dragged_);
        if (!plan.taken) {
            e->ignore();
            // Told once while the verdict stands, not at every move of the pointer.
            if (plan.why && plan.why != toldOver_) refuse(*plan.why, Brought::Dragged);
            toldOver_ = plan.why;
            return;
        }
        // Over a place where a number fits after one where it did not.
        if (std::exchange(toldOver_, std::nullopt)) stepTaken(owner);
        QLineEdit::dragMoveEvent(e);  // the caret follows the pointer
        e->setDropAction(plan.action);
        e->accept();
    }

    // What a paste or a drop brings: on one line and trimmed, tidied by the field's rule;
    // nothing where the rule refuses it.
    std::optional<QString> tidiedLine(const QString& brought) const
    {
        QString line = pastedLine(brought);
        if (edit && edit->pasteRule().tidy) return edit->pasteRule().tidy(line);
        return line;
    }

    // Where an insertion goes: over the selection, or at the caret.
    std::pair<int, int> insertionRange() const
    {
        if (hasSelectedText()) return {selectionStart(), selectionEnd()};
        return {cursorPosition(), cursorPosition()};
    }

    // The most characters the field holds: its declared maximum, and never more than the
    // line edit's own limit, past which it would cut what it is given.
    int limit() const
    {
        const int own = QLineEdit::maxLength();
        return maxLength && *maxLength > 0 ? std::min(*maxLength, own) : own;
    }

    // Characters that may stand from `from` to `to`: the most the field holds less what
    // stays of the text around.
    qsizetype room(int from, int to) const
    {
        const qsizetype stays = text().size() - (to - from);
        return std::max<qsizetype>(0, limit() - stays);
    }

    // `typed` in place of the text from `from` to `to`, as one step of Ctrl+Z.
    void putText(int from, int to, const QString& typed)
    {
        if (from != to) setSelection(from, to - from);
        else if (hasSelectedText()) setCursorPosition(from);
        separateUndoStep(this);
        insert(typed);
        separateUndoStep(this);
    }

    // A number brought in place of the text from `from` to `to` (over the whole text where
    // that is only the field's zero): what goes where, or nothing where the field refuses it.
    // A number far longer than the field is refused by its length before it is composed: a
    // drag asks at every move of the pointer. A decimal for a field of whole numbers may be
    // longer than the field, as its leaving rule makes it shorter ("12,50" in a field of 2);
    // it still comes to the rule no longer than the line edit holds at all.
    struct NumberPlan {
        QString put;
        qsizetype from, to;
    };
    std::optional<NumberPlan> planNumber(const PastedNumber& pasted, qsizetype from, qsizetype to) const
    {
        const NumberInput& number = *edit->numberInput();
        const QString before = text();
        if (onlyZero(before)) {
            from = 0;
            to = before.size();
        }
        const int declared = maxLength && *maxLength > 0 ? *maxLength : number.length;
        const int limit = declared > 0 ? std::min(declared, this->limit()) : this->limit();
        const bool comma = pasted.comma || QStringView(before).first(from).contains(u',')
                           || QStringView(before).sliced(to).contains(u',');
        const qsizetype size = from + pasted.text.size() + (before.size() - to);
        // Only a decimal in a field of whole numbers may come out shorter than it goes in.
        if (size > (number.decimals || !comma ? limit : QLineEdit::maxLength())) return std::nullopt;
        const QString composed = before.left(from) + pasted.text + before.mid(to);
        if (!typedNumber(composed, true)) return std::nullopt;
        if (comma && !number.decimals) {
            // A field of whole numbers holds what its leaving rule makes of a decimal.
            if (!number.leaving) return std::nullopt;
            const QString put = number.leaving(composed);
            if (!typedNumber(put, false) || put.size() > limit) return std::nullopt;
            return NumberPlan{put, 0, before.size()};
        }
        // Nobody will leave a field that never had the focus: the paste is complete.
        if (!owner->isFocused() && number.leaving) return NumberPlan{number.leaving(composed), 0, before.size()};
        return NumberPlan{pasted.text, from, to};
    }

    // A number pasted or dropped into a number field (Edit::setNumberInput).
    bool insertNumber(const QString& brought, Brought how)
    {
        const auto [from, to] = insertionRange();
        const std::optional<PastedNumber> number = numberOf(brought);
        const std::optional<NumberPlan> plan = number ? planNumber(*number, from, to) : std::nullopt;
        if (!plan) return refuse(Refusal::NotANumber, how);
        const QString before = text();
        // The field's key handler sees each character as typing them would (a document's
        // row empties its amount); a character it would not type refuses the paste.
        QPointer<LineEditWidget> self(this);
        const QString typed = owner->typedThrough(plan->put, -1);
        if (!self) return false;
        if (typed != plan->put) return refuse(Refusal::NotANumber, how);
        // A handler may have changed the text meanwhile (the stock window empties a full
        // field): the number goes where the caret is now.
        if (text() == before) setSelection(int(plan->from), int(plan->to - plan->from));
        separateUndoStep(this);
        auto* limitCheck = static_cast<LengthLimit*>(const_cast<QValidator*>(validator()));
        // The leaving rule may write more than typing may ("1234567890,00").
        if (limitCheck) limitCheck->byCode = true;
        insert(plan->put);
        if (limitCheck) limitCheck->byCode = false;
        separateUndoStep(this);
        stepTaken(owner);
        return true;
    }

    bool refuse(Refusal why, Brought how)
    {
        if (owner) tellRefused(*owner, why, how);
        return false;
    }

    // The refusal told while the drag under way is over the field.
    std::optional<Refusal> toldOver_;
    // What the drag under way brings, read when it came in.
    std::optional<DraggedText> dragged_;
};

// Wires a line edit (of an Edit or a ComboEdit) to OnChange / OnTyping.
void wireLineEdit(QLineEdit* le, LengthLimit* limit, Handler* onChange, Handler* onTyping)
{
    le->setValidator(limit);
    auto typing = std::make_shared<bool>(false);
    QObject::connect(le, &QLineEdit::textChanged, le, [limit, onChange](const QString& t) {
        limit->last = t;
        fire(*onChange);
    });
    QObject::connect(le, &QLineEdit::textEdited, le, [le, limit, onTyping, typing](const QString&) {
        if (*typing) return;
        *typing = true;
        const int caret = le->cursorPosition();
        const QString before = le->text();
        limit->byCode = true;  // what the handler writes is the program's text
        fire(*onTyping);
        limit->byCode = false;
        if (le->text() != before) le->setCursorPosition(std::min<int>(caret, le->text().size()));
        *typing = false;
    });
}

// A text set by the program shows its beginning: the caret at the start, as a loaded
// name or note is read from its first word.
void setLineText(QLineEdit* le, LengthLimit* limit, const QString& t)
{
    limit->byCode = true;
    le->setText(t);
    limit->byCode = false;
    le->setCursorPosition(0);
}

LengthLimit* limitOf(QLineEdit* le) { return static_cast<LengthLimit*>(const_cast<QValidator*>(le->validator())); }

} // namespace

QFont FontSpec::apply(QFont f) const
{
    if (!family.isEmpty()) f.setFamily(family);
    if (size > 0) f.setPixelSize(size);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

QString numbered(const QString& prefix, int n, int digits)
{
    return prefix + QString::number(n).rightJustified(digits, QLatin1Char('0'));
}

// ---------------------------------------------------------------- Control

namespace {

// The combo's list opening and closing, told to its control.
//
// The drop-down list is a window of its own with a list view inside, and Qt builds it as
// soon as the combo's font changes. Every window of the program exists from the start, so
// building every combo's list up front cost more than all the other controls of the combo
// together. The list is built when it first drops down; it inherits the combo's font.
class ComboWidget : public QComboBox {
public:
    using QComboBox::QComboBox;
    ComboEdit* owner = nullptr;
    void showPopup() override
    {
        QPointer<ComboWidget> self(this);
        if (owner) fire(owner->onDropDown);
        if (!self) return;
        listReady_ = true;
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        const bool shown = view() && view()->isVisible();
        QComboBox::hidePopup();
        if (owner && shown) fire(owner->onCloseUp);
    }

protected:
    void changeEvent(QEvent* e) override
    {
        if (e->type() != QEvent::FontChange || listReady_) {
            QComboBox::changeEvent(e);
            return;
        }
        // What QComboBox does on a font change, less building the list: the edit field's
        // place follows the frame drawn in the new font.
        QWidget::changeEvent(e);
        QResizeEvent placed(size(), size());
        QComboBox::resizeEvent(&placed);
    }

private:
    bool listReady_ = false;
};

// QComboBox gives every line edit it receives a completer of its own unless the edit
// already has one, and the program's combos complete nothing. Handing each edit this one
// before the combo sees it, and taking it away after, saves building a completer and its
// models for every combo.
QCompleter* unusedCompleter()
{
    static QPointer<QCompleter> shared;
    if (!shared) shared = new QCompleter(qApp);
    return shared;
}

} // namespace

Control::Control(QWidget* w) : widget_(w)
{
    w->setAttribute(Qt::WA_NoMousePropagation);
    watch(w);
}

void Control::deferWidget(WidgetMaker make, Qt::FocusPolicy focus)
{
    make_ = std::move(make);
    // Focusable as the real widget will be, so that it can take this one's place in the
    // Tab order.
    widget_->setFocusPolicy(focus);
}

void Control::colourText(const QColor& c)
{
    setTextColour(widget_, c);
    if (make_) waitingColour_ = c;
}

void Control::withWidget(const std::function<void(QWidget*)>& setUp)
{
    if (!make_) {
        setUp(widget_);
        return;
    }
    make_ = [make = std::move(make_), setUp](QWidget* parent) {
        QWidget* w = make(parent);
        setUp(w);
        return w;
    };
}

void Control::realize()
{
    if (!make_) return;
    const WidgetMaker make = std::move(make_);
    make_ = nullptr;
    QWidget* holder = widget_;
    QWidget* parent = holder->parentWidget();
    QWidget* w = make(parent);
    w->setObjectName(holder->objectName());
    w->setAttribute(Qt::WA_NoMousePropagation);
    watch(w);
    if (takesDrops_) applyTakesDrops(w);
    w->setGeometry(holder->geometry());
    if (holder->testAttribute(Qt::WA_SetFont)) w->setFont(holder->font());
    if (waitingColour_.isValid()) setTextColour(w, waitingColour_);
    if (holder->testAttribute(Qt::WA_SetCursor)) w->setCursor(holder->cursor());
    if (holder->testAttribute(Qt::WA_ForceDisabled)) w->setEnabled(false);
    w->stackUnder(holder);
    if (parent && w->focusPolicy() != Qt::NoFocus) QWidget::setTabOrder(holder, w);
    // A widget built under a parent on screen stays hidden unless shown.
    if (holder->testAttribute(Qt::WA_WState_ExplicitShowHide)) w->setVisible(!holder->isHidden());
    else if (parent && parent->isVisible()) w->show();
    widget_ = w;
    holder->removeEventFilter(this);
    delete holder;
}

// Only the form deletes its controls, after it has let go of its focus. The window class
// around them is gone by then, so nothing a dying widget signals may reach a handler.
Control::~Control()
{
    if (!widget_) return;
    if (auto* combo = dynamic_cast<ComboWidget*>(widget_.data())) combo->owner = nullptr;
    widget_->removeEventFilter(this);
    widget_->blockSignals(true);
    for (QObject* o : widget_->findChildren<QObject*>()) {
        o->removeEventFilter(this);
        o->blockSignals(true);
    }
    delete widget_.data();
}

void Control::attach(Form* form, const QString& name)
{
    form_ = form;
    name_ = name;
    setObjectName(name);
    widget_->setObjectName(name);
}

void Control::watch(QWidget* inner)
{
    inner->installEventFilter(this);
    inner->setMouseTracking(true);
    inner->setProperty(kControlProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
}

// ---------------------------------------------------------------- Slider

namespace {

// Values are kept in hundredths, so that fractional limits and steps survive.
constexpr double kSliderScale = 100.0;

QAbstractSlider* makeSlider(QWidget* parent, Slider::Kind kind)
{
    switch (kind) {
    case Slider::Kind::ScrollBar:
        return new QScrollBar(Qt::Horizontal, parent);
    case Slider::Kind::Dial:
        return new QDial(parent);
    default:
        return new QSlider(Qt::Horizontal, parent);
    }
}

// A switch drawn as a rounded track with a knob at the side of its state.
class SwitchWidget : public QAbstractButton {
public:
    explicit SwitchWidget(QWidget* parent) : QAbstractButton(parent)
    {
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
    }
    QSize sizeHint() const override { return QSize(78, 27); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        const double radius = r.height() / 2;
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.setBrush(isChecked() ? QColor(0x33, 0x99, 0xFF) : QColor(0xE0, 0xE0, 0xE0));
        p.drawRoundedRect(r, radius, radius);
        const double knob = r.height() - 4;
        const double x = isChecked() ? r.right() - knob - 2 : r.left() + 2;
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(x, r.top() + 2, knob, knob));
    }
};

} // namespace

Slider::Slider(QWidget* parent, Kind kind) : Control(makeSlider(parent, kind))
{
    auto* s = slider();
    s->setFocusPolicy(Qt::StrongFocus);
    s->setRange(0, int(10 * kSliderScale));
    s->setSingleStep(int(kSliderScale));
    s->setPageStep(int(kSliderScale));
    QObject::connect(s, &QAbstractSlider::valueChanged, s, [this](int) { fire(onChange); });
    QObject::connect(s, &QAbstractSlider::sliderMoved, s, [this](int) { fire(onTracking); });
}

QAbstractSlider* Slider::slider() const { return static_cast<QAbstractSlider*>(widget_.data()); }
double Slider::min() const { return slider()->minimum() / kSliderScale; }
void Slider::setMin(double v) { slider()->setMinimum(int(std::lround(v * kSliderScale))); }
double Slider::max() const { return slider()->maximum() / kSliderScale; }
void Slider::setMax(double v) { slider()->setMaximum(int(std::lround(v * kSliderScale))); }
double Slider::value() const { return slider()->value() / kSliderScale; }
void Slider::setValue(double v) { slider()->setValue(int(std::lround(v * kSliderScale))); }
double Slider::smallChange() const { return slider()->singleStep() / kSliderScale; }
void Slider::setSmallChange(double v) { slider()->setSingleStep(std::max(1, int(std::lround(v * kSliderScale)))); }
bool Slider::vertical() const { return slider()->orientation() == Qt::Vertical; }
void Slider::setVertical(bool v) { slider()->setOrientation(v ? Qt::Vertical : Qt::Horizontal); }

// ---------------------------------------------------------------- Switch

Switch::Switch(QWidget* parent) : Control(new SwitchWidget(parent))
{
    auto* b = static_cast<QAbstractButton*>(widget_.data());
    QObject::connect(b, &QAbstractButton::toggled, b, [this](bool) { fire(onSwitch); });
    QObject::connect(b, &QAbstractButton::clicked, b, [this](bool) { fire(onClick); });
}

bool Switch::isChecked() const { return static_cast<QAbstractButton*>(widget_.data())->isChecked(); }
void Switch::setChecked(bool c) { static_cast<QAbstractButton*>(widget_.data())->setChecked(c); }

// ---------------------------------------------------------------- RadioButton

RadioButton::RadioButton(QWidget* parent) : Control(new QRadioButton(parent))
{
    auto* r = static_cast<QRadioButton*>(widget_.data());
    r->setAutoExclusive(false);
    r->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(r, &QRadioButton::toggled, r, [this](bool) { fire(onChange); });
    QObject::connect(r, &QRadioButton::clicked, r, [this](bool) { fire(onClick); });
}

QString RadioButton::text() const { return static_cast<QRadioButton*>(widget_.data())->text(); }
void RadioButton::setText(const QString& t) { static_cast<QRadioButton*>(widget_.data())->setText(t); }
bool RadioButton::isChecked() const { return static_cast<QRadioButton*>(widget_.data())->isChecked(); }
void RadioButton::setChecked(bool c) { static_cast<QRadioButton*>(widget_.data())->setChecked(c); }

// ---------------------------------------------------------------- ActivityIndicator

ActivityIndicator::ActivityIndicator(QWidget* parent) : Control(new QProgressBar(parent))
{
    auto* b = static_cast<QProgressBar*>(widget_.data());
    b->setTextVisible(false);
    b->setFocusPolicy(Qt::NoFocus);
    setRunning(false);
}

void ActivityIndicator::setRunning(bool r)
{
    running_ = r;
    auto* b = static_cast<QProgressBar*>(widget_.data());
    // A bar without a range is Qt's busy bar.
    b->setRange(0, r ? 0 : 1);
    b->setValue(0);
}

// ---------------------------------------------------------------- Expander

namespace {
constexpr int kExpanderHeader = 25;

// Keeps the header across the top and the content under it.
class ExpanderWidget final : public QWidget {
public:
    using QWidget::QWidget;
    QWidget* header = nullptr;
    QWidget* content = nullptr;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (header) header->setGeometry(0, 0, width(), kExpanderHeader);
        if (content) content->setGeometry(0, kExpanderHeader, width(), std::max(0, height() - kExpanderHeader));
    }
};
} // namespace

Expander::Expander(QWidget* parent) : Control(new ExpanderWidget(parent))
{
    auto* w = static_cast<ExpanderWidget*>(widget_.data());
    w->setFocusPolicy(Qt::NoFocus);
    auto* header = new QWidget(w);
    w->header = header;
    header->setGeometry(0, 0, 200, kExpanderHeader);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(2, 0, 2, 0);
    auto* arrow = new QToolButton(header);
    arrow->setArrowType(Qt::DownArrow);
    arrow->setCheckable(true);
    arrow->setChecked(true);
    arrow->setAutoRaise(true);
    arrow->setObjectName(QStringLiteral("toggle"));
    toggle_ = arrow;
    auto* check = new QCheckBox(header);
    check->setObjectName(QStringLiteral("check"));
    check_ = check;
    caption_ = new QLabel(header);
    row->addWidget(arrow);
    row->addWidget(check);
    row->addWidget(caption_, 1);
    content_ = new QWidget(w);
    w->content = content_;
    content_->setGeometry(0, kExpanderHeader, 200, 100);
    QObject::connect(arrow, &QToolButton::toggled, w, [this](bool on) { setExpanded(on); });
    QObject::connect(check, &QCheckBox::toggled, w, [this](bool) { fire(onCheckChange); });
}

QString Expander::text() const { return caption_->text(); }
void Expander::setText(const QString& t) { caption_->setText(t); }
bool Expander::checkVisible() const { return !check_->isHidden(); }
void Expander::setCheckVisible(bool v) { check_->setVisible(v); }
bool Expander::isChecked() const { return check_->isChecked(); }
void Expander::setChecked(bool c) { check_->setChecked(c); }

void Expander::setExpanded(bool e)
{
    if (e == expanded_) return;
    expanded_ = e;
    {
        QSignalBlocker block(toggle_);
        toggle_->setChecked(e);
    }
    static_cast<QToolButton*>(toggle_)->setArrowType(e ? Qt::DownArrow : Qt::RightArrow);
    // Collapsed, the control keeps only its header; expanded, its former height again.
    if (!e) {
        expandedHeight_ = widget_->height();
        widget_->resize(widget_->width(), kExpanderHeader);
    } else {
        widget_->resize(widget_->width(), std::max(expandedHeight_, kExpanderHeader));
    }
    content_->setVisible(e);
    fire(onExpandedChange);
}

// ---------------------------------------------------------------- ExpanderButton

ExpanderButton::ExpanderButton(QWidget* parent) : Control(new QToolButton(parent))
{
    auto* b = static_cast<QToolButton*>(widget_.data());
    b->setCheckable(true);
    b->setArrowType(Qt::RightArrow);
    b->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(b, &QToolButton::toggled, b,
                     [b](bool on) { b->setArrowType(on ? Qt::DownArrow : Qt::RightArrow); });
    QObject::connect(b, &QToolButton::clicked, b, [this](bool) { fire(onClick); });
}

bool ExpanderButton::isPressed() const { return static_cast<QToolButton*>(widget_.data())->isChecked(); }
void ExpanderButton::setPressed(bool p) { static_cast<QToolButton*>(widget_.data())->setChecked(p); }

// ---------------------------------------------------------------- PathShape

namespace {

class PathWidget final : public QWidget {
public:
    using QWidget::QWidget;
    QPainterPath path;
    QColor fill = Qt::black;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QRectF box = path.boundingRect();
        if (path.isEmpty() || box.width() <= 0 || box.height() <= 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double scale = std::min(width() / box.width(), height() / box.height());
        p.translate((width() - box.width() * scale) / 2, (height() - box.height() * scale) / 2);
        p.scale(scale, scale);
        p.translate(-box.topLeft());
        p.fillPath(path, fill);
    }
};

} // namespace

PathShape::PathShape(QWidget* parent) : Control(new PathWidget(parent))
{
    widget_->setFocusPolicy(Qt::NoFocus);
}

void PathShape::setPath(const QPainterPath& path)
{
    static_cast<PathWidget*>(widget_.data())->path = path;
    widget_->update();
}
const QPainterPath& PathShape::path() const { return static_cast<PathWidget*>(widget_.data())->path; }
void PathShape::setFill(const QColor& c)
{
    static_cast<PathWidget*>(widget_.data())->fill = c;
    widget_->update();
}
QColor PathShape::fill() const { return static_cast<PathWidget*>(widget_.data())->fill; }

Control* controlOf(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget()) {
        const QVariant v = p->property(kControlProperty);
        if (v.isValid()) return reinterpret_cast<Control*>(v.value<quintptr>());
        if (p->isWindow()) break;
    }
    return nullptr;
}

int Control::left() const { return widget_->x(); }
int Control::top() const { return widget_->y(); }
int Control::width() const { return widget_->width(); }
int Control::height() const { return widget_->height(); }
void Control::setBounds(int x, int y, int w, int h) { widget_->setGeometry(x, y, w, h); }
void Control::setPosition(int x, int y) { widget_->move(x, y); }
void Control::setSize(int w, int h) { widget_->resize(w, h); }
bool Control::visible() const { return widget_->isVisibleTo(widget_->parentWidget()); }
void Control::setVisible(bool v) { widget_->setVisible(v); }
bool Control::enabled() const { return widget_->isEnabled(); }
void Control::setEnabled(bool e) { widget_->setEnabled(e); }
void Control::bringToFront() { widget_->raise(); }
void Control::sendToBack() { widget_->lower(); }

void Control::setFont(const FontSpec& f)
{
    widget_->setFont(f.apply(widget_->font()));
    if (f.color.isValid()) colourText(f.color);
}

void Control::setHandCursor(bool hand)
{
    if (hand) widget_->setCursor(Qt::PointingHandCursor);
    else widget_->unsetCursor();
}

void Control::setFocus()
{
    if (!form_ || !form_->moveFocus(this)) return;
    QPointer<Control> self(this);
    if (QWidget* w = widget()) w->setFocus(Qt::OtherFocusReason);
    if (self) focusGiven();
}

QString Control::typedThrough(QStringView text, qsizetype room)
{
    QString kept;
    QPointer<Control> self(this);
    for (QChar c : text) {
        if (room >= 0 && kept.size() + (c.isHighSurrogate() ? 2 : 1) > room) break;
        const KeyInfo k = keyTyping(c);
        Word key = k.key;
        QChar ch = k.keyChar;
        if (ch.isNull()) continue;
        fire(onKeyDown, key, ch, k.shift);
        if (!self) return {};
        if (!ch.isNull()) kept += ch;
    }
    return kept;
}

bool Control::isFocused() const { return form_ && form_->focusedControl() == this; }

void Control::setHighlight(Shape* h)
{
    highlight_ = h;
    if (h) h->setVisible(isFocused());
}

void Control::click()
{
    if (auto* b = qobject_cast<QAbstractButton*>(widget_.data())) b->click();
    else fire(onClick);
}

bool Control::keyPress(QWidget* target, QEvent* ev)
{
    auto* k = static_cast<QKeyEvent*>(ev);
    const KeyInfo original = translateKey(*k);
    Word key = original.key;
    QChar ch = original.keyChar;
    QPointer<Control> self(this);
    fire(onKeyDown, key, ch, original.shift);
    if (!self || !widget_) return true;
    if (key == 0 && ch.isNull()) return true;  // swallowed: no character, no movement
    // A key that goes through is the user's next step; a modifier alone is none yet.
    if (key != vk::ShiftKey && key != vk::Control && key != vk::Menu && key != vk::Capital) stepTaken(this);
    if (keyDefault(key, ch, original.shift)) return true;
    if (key == original.key && ch == original.keyChar) return false;
    // The handler changed the key: deliver what it left instead.
    const int qtKey = key == original.key ? k->key() : int(Qt::Key_unknown);
    QKeyEvent changed(QEvent::KeyPress, qtKey, k->modifiers(), ch.isNull() ? QString() : QString(ch),
                      k->isAutoRepeat(), k->count());
    resending_ = true;
    QCoreApplication::sendEvent(target, &changed);
    if (self) resending_ = false;
    return true;
}

namespace {

// The drag under way in the program: one at a time, as there is one mouse.
struct DragSession {
    QPointer<Control> source;
    DragObject data;
    QPointer<Control> target;
    bool accepted = false;
};
DragSession* g_drag = nullptr;

} // namespace

bool Control::dragging() const { return g_drag && g_drag->source == this; }

void Control::beginDrag()
{
    // A drag whose source has gone has nobody left to end it.
    if (g_drag && !g_drag->source) {
        delete g_drag;
        g_drag = nullptr;
    }
    if (g_drag) return;
    g_drag = new DragSession;
    g_drag->source = this;
    g_drag->data.source = this;
    g_drag->data.data = dragValue();
    dragArmed_ = false;
    pressed_ = false;
}

bool Control::dragMove(const QPointF& global)
{
    if (!dragging()) return false;
    QWidget* under = QApplication::widgetAt(global.toPoint());
    Control* over = under ? controlOf(under) : nullptr;
    DragSession& d = *g_drag;
    if (over != d.target) {
        if (Control* old = d.target) fire(old->onDragLeave);
        d.target = over;
        d.accepted = false;
        if (over && over->widget_) fire(over->onDragEnter, d.data, over->widget_->mapFromGlobal(global));
    }
    if (Control* t = d.target; t && t->widget_) {
        bool accept = false;
        fire(t->onDragOver, d.data, t->widget_->mapFromGlobal(global), accept);
        if (g_drag) g_drag->accepted = accept;
    }
    return true;
}

void Control::dragFinish(const QPointF& global)
{
    if (!dragging()) return;
    std::unique_ptr<DragSession> d(g_drag);
    g_drag = nullptr;
    if (Control* t = d->target; t && t->widget_ && d->accepted)
        fire(t->onDragDrop, d->data, t->widget_->mapFromGlobal(global));
    if (Control* s = d->source) fire(s->onDragEnd);
}

void Control::setTakesDrops(bool on)
{
    takesDrops_ = on;
    outsideAccepted_ = false;
    if (widget_) applyTakesDrops(widget_);
}

// Qt hands drags from outside only to widgets that accept drops; some (edits) accept
// them of their own and must keep doing so once the control stops taking them.
void Control::applyTakesDrops(QWidget* w) const
{
    static const char* const kOwnDrops = "orvOwnDrops";
    if (!w->property(kOwnDrops).isValid()) w->setProperty(kOwnDrops, w->acceptDrops());
    w->setAcceptDrops(takesDrops_ || w->property(kOwnDrops).toBool());
}

namespace {

DragObject dragFromOutside(const QMimeData* mime)
{
    DragObject d;
    if (!mime) return d;
    // Only what the drag offers is asked for: each read is a transfer from its program.
    if (mime->hasUrls())
        for (const QUrl& u : mime->urls()) {
            if (!u.isLocalFile()) continue;
            const QString path = u.toLocalFile();
            if (!path.isEmpty()) d.files << path;
        }
    else if (mime->hasText())
        d.data = mime->text();
    return d;
}

} // namespace

// A drag from another program: OnDragEnter when it comes in, OnDragOver on every move
// (Qt follows each enter with a move at the same place), OnDragLeave when it goes, and
// OnDragDrop when it is dropped here after the last move was accepted. What it brings is
// read once, when it comes in: each read is a transfer from the other program, and the
// drop hands on what the handlers judged.
bool Control::outsideDrag(QWidget* watched, QEvent* e)
{
    if (!takesDrops_ || !widget_) return false;
    QPointer<Control> self(this);
    if (e->type() == QEvent::DragLeave) {
        outsideAccepted_ = false;
        outsideData_.reset();
        fire(onDragLeave);
        return true;
    }
    auto* d = static_cast<QDropEvent*>(e);
    const QPointF at = widget_->mapFromGlobal(watched->mapToGlobal(d->position()));
    if (e->type() == QEvent::DragEnter || !outsideData_) outsideData_ = dragFromOutside(d->mimeData());
    const DragObject data = *outsideData_;
    switch (e->type()) {
    case QEvent::DragEnter:
        outsideAccepted_ = false;
        fire(onDragEnter, data, at);
        // Taken as the target whatever the answer, so that the moves keep coming here.
        e->accept();
        return true;
    case QEvent::DragMove: {
        bool accept = false;
        fire(onDragOver, data, at, accept);
        if (!self) return true;
        outsideAccepted_ = accept;
        if (accept) d->acceptProposedAction();
        else d->ignore();
        return true;
    }
    case QEvent::Drop:
        outsideData_.reset();
        if (!outsideAccepted_) {
            d->ignore();
            return true;
        }
        outsideAccepted_ = false;
        d->acceptProposedAction();
        fire(onDragDrop, data, at);
        return true;
    default:
        return false;
    }
}

QString Control::hint() const { return widget()->toolTip(); }
void Control::setHint(const QString& h) { widget()->setToolTip(h); }

void Control::setOpacity(double o)
{
    opacity_ = std::clamp(o, 0.0, 1.0);
    QWidget* w = widget();
    if (opacity_ >= 1) {
        w->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity_);
}

bool Control::eventFilter(QObject* watched, QEvent* e)
{
    if (!widget_) return false;
    switch (e->type()) {
    case QEvent::Paint: {
        if (watched != widget_ || painting_ || (!onPainting && !onPaint)) return false;
        QPointer<Control> self(this);
        QWidget* w = widget_;
        const QRectF area(w->rect());
        painting_ = true;
        if (onPainting) {
            QPainter p(w);
            firePainting(onPainting, p, area);
        }
        // The control paints itself between the two handlers.
        static_cast<QObject*>(w)->event(e);
        if (self && onPaint) {
            QPainter p(w);
            firePainting(onPaint, p, area);
        }
        if (self) painting_ = false;
        return true;
    }
    case QEvent::Wheel: {
        if (!onMouseWheel) return false;
        auto* wh = static_cast<QWheelEvent*>(e);
        const QPoint a = wh->angleDelta();
        bool handled = false;
        fire(onMouseWheel, shiftFromQt(wh->modifiers(), wh->buttons()), a.y() != 0 ? a.y() : a.x(), handled);
        return handled;
    }
    case QEvent::Enter:
        if (watched == widget_) fire(onMouseEnter);
        return false;
    case QEvent::Leave:
        if (watched == widget_) fire(onMouseLeave);
        return false;
    case QEvent::Resize:
        if (watched == widget_) fire(onResize);
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return watched->isWidgetType() && outsideDrag(static_cast<QWidget*>(watched), e);
    case QEvent::KeyPress:
        if (resending_) return false;
        return keyPress(static_cast<QWidget*>(watched), e);
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (resending_ || k->isAutoRepeat() || !onKeyUp) return false;
        KeyInfo info = translateKey(*k);
        fire(onKeyUp, info.key, info.keyChar, info.shift);
        return false;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (dragMove(m->globalPosition())) return true;
        if (dragArmed_ && (m->buttons() & Qt::LeftButton)
            && (m->globalPosition() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
            beginDrag();
            return dragMove(m->globalPosition());
        }
        const QPointF p = widget_->mapFromGlobal(m->globalPosition());
        fire(onMouseMove, shiftFromQt(m->modifiers(), m->buttons()), p.x(), p.y());
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (e->type() == QEvent::MouseButtonRelease && dragging()) {
            dragFinish(m->globalPosition());
            return true;
        }
        if (e->type() == QEvent::MouseButtonPress && m->button() == Qt::LeftButton) {
            // A drag whose release never came here (its window lost the mouse) ends now,
            // dropping nothing.
            if (dragging()) {
                g_drag->accepted = false;
                dragFinish(m->globalPosition());
            }
            dragArmed_ = dragAutomatic_;
            pressAt_ = m->globalPosition();
        } else if (e->type() == QEvent::MouseButtonRelease) {
            dragArmed_ = false;
        }
        const QPointF p = widget_->mapFromGlobal(m->globalPosition());
        const MouseButton b = m->button() == Qt::RightButton ? MouseButton::Right
                              : m->button() == Qt::MiddleButton ? MouseButton::Middle
                                                                : MouseButton::Left;
        const ShiftState s = shiftFromQt(m->modifiers(), m->buttons());
        QPointer<Control> self(this);
        if (e->type() == QEvent::MouseButtonDblClick) {
            fire(onDblClick);
        } else if (e->type() == QEvent::MouseButtonPress) {
            fire(onMouseDown, b, s, p.x(), p.y());
            if (self && b == MouseButton::Left) pressed_ = true;
        } else {
            fire(onMouseUp, b, s, p.x(), p.y());
            if (self && pressed_ && b == MouseButton::Left) {
                pressed_ = false;
                if (detectsClicks() && widget_ && widget_->rect().contains(p.toPoint())) fire(onClick);
            }
        }
        return false;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------- Edit

Edit::Edit(QWidget* parent, bool waitForShow)
    : Control(waitForShow ? new QWidget(parent) : new LineEditWidget(parent))
{
    // What was set while the edit waited goes in before it tells OnChange anything:
    // OnChange ran when it was set.
    const auto setUp = [this](LineEditWidget* le) {
        le->owner = this;
        le->edit = this;
        le->maxLength = &maxLength_;
        le->setFocusPolicy(Qt::StrongFocus);
        le->setContextMenuPolicy(Qt::DefaultContextMenu);
        if (masked_) le->setEchoMode(QLineEdit::Password);
        if (readOnly_) le->setReadOnly(true);
        if (align_) le->setAlignment(qtAlign(*align_) | Qt::AlignVCenter);
        if (!text_.isEmpty()) {
            le->setText(text_);
            le->setCursorPosition(0);
        }
        wireLineEdit(le, new LengthLimit(le, &maxLength_), &onChange, &onTyping);
        limitOf(le)->last = text_;
        text_.clear();
        return le;
    };
    setUpWidget<LineEditWidget>(waitForShow, setUp);
}

QLineEdit* Edit::lineEdit() const { return static_cast<QLineEdit*>(widget()); }
QString Edit::text() const { return realized() ? lineEdit()->text() : text_; }

void Edit::setText(const QString& t)
{
    if (realized()) {
        setLineText(lineEdit(), limitOf(lineEdit()), t);
        return;
    }
    // As the edit: a new text tells OnChange, the same text tells no one.
    if (t == text_) return;
    text_ = t;
    fire(onChange);
}

void Edit::setMaxLength(int n) { maxLength_ = n; }
void Edit::setNumberInput(NumberInput n) { number_ = std::move(n); }

void Edit::setMasked(bool m)
{
    if (!realized()) masked_ = m;
    else lineEdit()->setEchoMode(m ? QLineEdit::Password : QLineEdit::Normal);
}

bool Edit::readOnly() const { return realized() ? lineEdit()->isReadOnly() : readOnly_; }

void Edit::setReadOnly(bool ro)
{
    if (!realized()) readOnly_ = ro;
    else lineEdit()->setReadOnly(ro);
}

void Edit::setAlign(Align a)
{
    if (!realized()) align_ = a;
    else lineEdit()->setAlignment(qtAlign(a) | Qt::AlignVCenter);
}

// A text set by code leaves the caret at its start.
int Edit::caretPosition() const { return realized() ? lineEdit()->cursorPosition() : 0; }
void Edit::setCaretPosition(int pos) { lineEdit()->setCursorPosition(pos); }
void Edit::selectAll() { lineEdit()->selectAll(); }
void Edit::focusGiven() { selectWhole(lineEdit()); }

// ---------------------------------------------------------------- ComboEdit


void ComboEdit::dropDown() { comboBox()->showPopup(); }

namespace {
LineModel* lines(QComboBox* cb) { return static_cast<LineModel*>(cb->model()); }
} // namespace

ComboEdit::ComboEdit(QWidget* parent, bool waitForShow)
    : Control(waitForShow ? new QWidget(parent) : new ComboWidget(parent))
{
    // What was set while the combo waited goes in before the edit tells OnChange anything:
    // OnChange ran when it was set.
    const auto setUp = [this](ComboWidget* cb) {
        cb->owner = this;
        auto* edit = new LineEditWidget(cb);
        edit->owner = this;
        edit->maxLength = &maxLength_;
        edit->listOnly = &listOnly_;
        edit->setPalette(cb->palette());
        edit->setCompleter(unusedCompleter());
        cb->setLineEdit(edit);
        cb->setInsertPolicy(QComboBox::NoInsert);
        cb->setCompleter(nullptr);
        cb->setFocusPolicy(Qt::StrongFocus);
        cb->setMaxVisibleItems(12);
        // Qt's own item model finds an item's row by looking around where the item last
        // was: with items put in or taken out at the front, every item is far from there,
        // and a long combo takes a time growing with the square of its items to change or
        // to close. The list box's lines know their rows.
        cb->setModel(new LineModel(cb));
        auto* le = cb->lineEdit();
        if (!items_.isEmpty()) {
            lines(cb)->setTexts(items_);
            cb->setCurrentIndex(-1);
        }
        if (align_) le->setAlignment(qtAlign(*align_) | Qt::AlignVCenter);
        le->setText(text_);
        le->setCursorPosition(0);
        watch(le);
        wireLineEdit(le, new LengthLimit(le, &maxLength_), &onChange, &onTyping);
        limitOf(le)->last = text_;
        items_.clear();
        text_.clear();
        return cb;
    };
    setUpWidget<ComboWidget>(waitForShow, setUp);
}

QComboBox* ComboEdit::comboBox() const { return static_cast<QComboBox*>(widget()); }
QString ComboEdit::text() const { return realized() ? comboBox()->lineEdit()->text() : text_; }

void ComboEdit::setText(const QString& t)
{
    if (realized()) {
        setLineText(comboBox()->lineEdit(), limitOf(comboBox()->lineEdit()), t);
        return;
    }
    // As the edit: a new text tells OnChange, the same text tells no one.
    if (t == text_) return;
    text_ = t;
    fire(onChange);
}

QStringList ComboEdit::items() const
{
    if (!realized()) return items_;
    const LineModel* m = lines(comboBox());
    QStringList l;
    l.reserve(m->rowCount());
    for (int i = 0; i < m->rowCount(); ++i) l << m->text(i);
    return l;
}

void ComboEdit::setItems(const QStringList& items)
{
    if (!realized()) {
        items_ = items;
        return;
    }
    auto* le = comboBox()->lineEdit();
    const QString keep = le->text();
    {
        QSignalBlocker block(le);
        lines(comboBox())->setTexts(items);
        comboBox()->setCurrentIndex(-1);
        le->setText(keep);
    }
    limitOf(le)->last = keep;
}

void ComboEdit::insertItem(int index, const QString& item)
{
    if (!realized()) {
        items_.insert(qBound(0, index, int(items_.size())), item);
        return;
    }
    auto* le = comboBox()->lineEdit();
    const QString keep = le->text();
    const bool chosen = comboBox()->currentIndex() >= 0;
    QSignalBlocker block(le);
    lines(comboBox())->insertLine(index, item, -1);
    // Qt chooses the first item put into an empty combo, and writes it over the text.
    if (!chosen) comboBox()->setCurrentIndex(-1);
    le->setText(keep);
}

void ComboEdit::removeItem(int index)
{
    if (!realized()) {
        if (index >= 0 && index < items_.size()) items_.removeAt(index);
        return;
    }
    // Qt would choose a neighbour of the item chosen when it goes, and show its text.
    if (index == comboBox()->currentIndex()) setItemIndex(-1);
    auto* le = comboBox()->lineEdit();
    const QString keep = le->text();
    QSignalBlocker block(le);
    lines(comboBox())->removeLine(index);
    le->setText(keep);
}

void ComboEdit::setItem(int index, const QString& item)
{
    if (!realized()) {
        if (index >= 0 && index < items_.size()) items_[index] = item;
        return;
    }
    lines(comboBox())->setLine(index, item);
}

// A combo that waits has no item chosen: its items were set with none.
int ComboEdit::itemIndex() const { return realized() ? comboBox()->currentIndex() : -1; }

void ComboEdit::setItemIndex(int i)
{
    if (i < 0 && !realized()) return;  // no item chosen, the text stays
    auto* le = comboBox()->lineEdit();
    if (i < 0) {
        // Qt clears an editable combo's text with its selection; the text must stay.
        const QString keep = le->text();
        QSignalBlocker block(le);
        comboBox()->setCurrentIndex(-1);
        le->setText(keep);
        return;
    }
    auto* limit = limitOf(le);
    limit->byCode = true;
    comboBox()->setCurrentIndex(i);
    limit->byCode = false;
    le->setCursorPosition(0);
}

void ComboEdit::focusGiven() { selectWhole(comboBox()->lineEdit()); }

void ComboEdit::setMaxLength(int n) { maxLength_ = n; }
void ComboEdit::setAlign(Align a)
{
    if (!realized()) align_ = a;
    else comboBox()->lineEdit()->setAlignment(qtAlign(a) | Qt::AlignVCenter);
}

// ---------------------------------------------------------------- Label

namespace {
void fillBehind(QWidget* w, const QColor& c)
{
    w->setAutoFillBackground(c.isValid());
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}
} // namespace

Label::Label(QWidget* parent, bool waitForShow) : Control(waitForShow ? new QWidget(parent) : new QLabel(parent))
{
    const auto setUp = [this](QLabel* l) {
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(alignment_);
        l->setWordWrap(wordWrap_);
        l->setText(text_);
        l->setFocusPolicy(Qt::NoFocus);
        if (fill_.isValid()) fillBehind(l, fill_);
        text_.clear();
        return l;
    };
    setUpWidget<QLabel>(waitForShow, setUp, Qt::NoFocus);
}

QString Label::text() const { return realized() ? static_cast<QLabel*>(widget())->text() : text_; }

void Label::setText(const QString& t)
{
    restoreOwn();
    if (!realized()) text_ = t;
    else static_cast<QLabel*>(widget())->setText(t);
}

namespace {
// Whether the text, painted as a label paints it, keeps inside `size`.
bool fitsWithin(const QFont& font, QSize size, Qt::Alignment alignment, bool wraps, const QString& t)
{
    const QRect inside(QPoint(), size);
    const int flags = int(alignment) | (wraps ? int(Qt::TextWordWrap) : 0);
    return inside.contains(QFontMetrics(font).boundingRect(inside, flags, t));
}
// Below this size in pixels a text is no longer read at a glance.
constexpr int kSmallestWhole = 10;
} // namespace

void Label::setTextWhole(const QString& t, const QRect& room)
{
    restoreOwn();
    realize();
    auto* l = static_cast<QLabel*>(widget());
    l->setText(t);
    const Qt::Alignment alignment = l->alignment();
    if (fitsWithin(l->font(), l->contentsRect().size(), alignment, l->wordWrap(), t)) return;
    own_ = Own{l->geometry(), l->font(), l->wordWrap(), alignment};
    const QRect place = room.isEmpty() ? l->geometry() : room;
    const QSize inside = place.size().shrunkBy(l->contentsMargins());
    const Qt::Alignment spread = (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    QFont font = l->font();
    int size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    font.setPixelSize(size);
    while (size > kSmallestWhole && !fitsWithin(font, inside, spread, true, t)) font.setPixelSize(--size);
    l->setWordWrap(true);
    l->setAlignment(spread);
    l->setFont(font);
    l->setGeometry(place);
}

void Label::restoreOwn()
{
    if (!own_) return;
    const Own own = *std::exchange(own_, std::nullopt);
    auto* l = static_cast<QLabel*>(widget());
    l->setGeometry(own.place);
    l->setFont(own.font);
    l->setWordWrap(own.wraps);
    l->setAlignment(own.alignment);
}

void Label::setAlign(Align a)
{
    if (!realized()) {
        alignment_ = qtAlign(a) | (alignment_ & Qt::AlignVertical_Mask);
        return;
    }
    auto* l = static_cast<QLabel*>(widget());
    l->setAlignment(qtAlign(a) | (l->alignment() & Qt::AlignVertical_Mask));
}

void Label::setVerticalCenter(bool c)
{
    if (!realized()) {
        alignment_ = (alignment_ & Qt::AlignHorizontal_Mask) | (c ? Qt::AlignVCenter : Qt::AlignTop);
        return;
    }
    auto* l = static_cast<QLabel*>(widget());
    l->setAlignment((l->alignment() & Qt::AlignHorizontal_Mask) | (c ? Qt::AlignVCenter : Qt::AlignTop));
}

void Label::setWordWrap(bool w)
{
    if (!realized()) wordWrap_ = w;
    else static_cast<QLabel*>(widget())->setWordWrap(w);
}

void Label::setFontColor(const QColor& c) { colourText(c); }
QColor Label::fontColor() const { return widget_->palette().color(QPalette::WindowText); }

void Label::setFill(const QColor& c)
{
    if (!realized()) fill_ = c;
    fillBehind(widget_, c);
}

// ---------------------------------------------------------------- Memo

Memo::Memo(QWidget* parent) : Control(new QPlainTextEdit(parent))
{
    auto* te = textEdit();
    te->setFocusPolicy(Qt::StrongFocus);
    te->setTabChangesFocus(true);
    watch(te->viewport());
    QObject::connect(te, &QPlainTextEdit::textChanged, te, [this] {
        fire(onChange);
        if (!settingText_) fire(onTyping);
    });
}

QPlainTextEdit* Memo::textEdit() const { return static_cast<QPlainTextEdit*>(widget_.data()); }

QString Memo::text() const
{
    QString t = textEdit()->toPlainText();
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

void Memo::setText(const QString& t)
{
    QString shown = t;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    settingText_ = true;
    textEdit()->setPlainText(shown);
    settingText_ = false;
}

QStringList Memo::lines() const { return textEdit()->toPlainText().split(QLatin1Char('\n')); }
void Memo::setLines(const QStringList& lines) { setText(lines.join(QLatin1String("\r\n"))); }
void Memo::setReadOnly(bool ro) { textEdit()->setReadOnly(ro); }
void Memo::setWordWrap(bool w) { textEdit()->setLineWrapMode(w ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap); }

// ---------------------------------------------------------------- Image

class ImageWidget final : public QWidget {
public:
    ImageWidget(QWidget* parent, Image* owner) : QWidget(parent), owner_(owner) {}
    QImage image;
    Artwork art;
    QPixmap cache;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!image.isNull()) {
            const QSize s = image.size().scaled(size(), Qt::KeepAspectRatio);
            const QRect r(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
            p.drawImage(r, image);
        } else if (art) {
            const qreal dpr = devicePixelRatioF();
            if (cache.size() != size() * dpr) {
                cache = QPixmap(size() * dpr);
                cache.setDevicePixelRatio(dpr);
                cache.fill(Qt::transparent);
                QPainter cp(&cache);
                cp.setRenderHint(QPainter::Antialiasing);
                cp.setRenderHint(QPainter::TextAntialiasing);
                try {
                    art(cp, QRectF(rect()));
                } catch (...) {
                    // A picture that cannot be drawn stays empty.
                }
            }
            p.drawPixmap(0, 0, cache);
        }
    }

private:
    [[maybe_unused]] Image* owner_;
};

Image::Image(QWidget* parent) : Control(new ImageWidget(parent, this))
{
    widget_->setFocusPolicy(Qt::NoFocus);
}

bool Image::loadFromFile(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QImage img = reader.read();
    if (img.isNull()) return false;
    setPicture(img);
    return true;
}

bool Image::saveToFile(const QString& path) const
{
    const QImage img = picture();
    if (img.isNull()) return false;
    return img.convertToFormat(QImage::Format_RGB32).save(path, "BMP");
}

void Image::setPicture(const QImage& image)
{
    auto* w = static_cast<ImageWidget*>(widget_.data());
    w->image = image;
    w->update();
}

void Image::setArtwork(Artwork art)
{
    auto* w = static_cast<ImageWidget*>(widget_.data());
    w->art = std::move(art);
    w->cache = QPixmap();
    w->update();
}

void Image::clear()
{
    auto* w = static_cast<ImageWidget*>(widget_.data());
    w->image = QImage();
    w->art = nullptr;
    w->cache = QPixmap();
    w->update();
}

bool Image::isEmpty() const
{
    auto* w = static_cast<ImageWidget*>(widget_.data());
    return w->image.isNull() && !w->art;
}

QImage Image::picture() const
{
    auto* w = static_cast<ImageWidget*>(widget_.data());
    if (!w->image.isNull() || !w->art) return w->image;
    QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    w->art(p, QRectF(img.rect()));
    return img;
}

// ---------------------------------------------------------------- Button

Button::Button(QWidget* parent) : Control(new QPushButton(parent))
{
    auto* b = static_cast<QPushButton*>(widget_.data());
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(b, &QPushButton::clicked, b, [this] { fire(onClick); });
}

QString Button::text() const
{
    QString t = static_cast<QPushButton*>(widget_.data())->text();
    return t.replace(QLatin1String("&&"), QLatin1String("&"));
}

void Button::setText(const QString& t)
{
    QString shown = t;
    static_cast<QPushButton*>(widget_.data())->setText(shown.replace(QLatin1Char('&'), QLatin1String("&&")));
}

bool Button::keyDefault(Word key, QChar, ShiftState)
{
    if (key != vk::Return) return false;
    static_cast<QPushButton*>(widget_.data())->click();
    return true;
}

// ---------------------------------------------------------------- CheckBox

CheckBox::CheckBox(QWidget* parent) : Control(new QCheckBox(parent))
{
    auto* c = static_cast<QCheckBox*>(widget_.data());
    c->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(c, &QCheckBox::toggled, c, [this](bool) { fire(onChange); });
    QObject::connect(c, &QCheckBox::clicked, c, [this](bool) { fire(onClick); });
}

QString CheckBox::text() const
{
    QString t = static_cast<QCheckBox*>(widget_.data())->text();
    return t.replace(QLatin1String("&&"), QLatin1String("&"));
}

void CheckBox::setText(const QString& t)
{
    QString shown = t;
    static_cast<QCheckBox*>(widget_.data())->setText(shown.replace(QLatin1Char('&'), QLatin1String("&&")));
}

bool CheckBox::isChecked() const { return static_cast<QCheckBox*>(widget_.data())->isChecked(); }
void CheckBox::setChecked(bool c) { static_cast<QCheckBox*>(widget_.data())->setChecked(c); }

// ---------------------------------------------------------------- Shape and Panel

namespace {
void paintBox(QPainter& p, const QRectF& r, const QColor& fill, const QColor& fillTo,
              const QColor& stroke, double strokeWidth, double radius)
{
    p.setRenderHint(QPainter::Antialiasing);
    const double half = stroke.isValid() ? strokeWidth / 2 : 0;
    const QRectF box = r.adjusted(half, half, -half, -half);
    if (fillTo.isValid()) {
        QLinearGradient g(box.topLeft(), box.bottomLeft());
        g.setColorAt(0, fill);
        g.setColorAt(1, fillTo);
        p.setBrush(g);
    } else if (fill.isValid()) {
        p.setBrush(fill);
    } else {
        p.setBrush(Qt::NoBrush);
    }
    p.setPen(stroke.isValid() ? QPen(stroke, strokeWidth) : QPen(Qt::NoPen));
    p.drawRoundedRect(box, radius, radius);
}
} // namespace

class ShapeWidget final : public QWidget {
public:
    ShapeWidget(QWidget* parent, Shape* owner) : QWidget(parent), owner_(owner) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const Shape& s = *owner_;
        if (s.highlightStyle_) {
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
            QLinearGradient border(r.topLeft(), r.bottomLeft());
            border.setColorAt(0, QColor(0xFF, 0xD7, 0x00));
            border.setColorAt(1, Qt::white);
            p.setPen(QPen(QBrush(border), 2));
            p.setBrush(QColor(0xFF, 0xFF, 0x66));
            p.drawRoundedRect(r, 3, 3);
            return;
        }
        paintBox(p, QRectF(rect()), s.fill_, s.fillTo_, s.stroke_, s.strokeWidth_, s.radius_);
    }

private:
    Shape* owner_;
};

Shape::Shape(QWidget* parent) : Control(new ShapeWidget(parent, this))
{
    widget_->setFocusPolicy(Qt::NoFocus);
}

void Shape::setFill(const QColor& c, const QColor& to) { fill_ = c; fillTo_ = to; widget_->update(); }
void Shape::setStroke(const QColor& c, double w) { stroke_ = c; strokeWidth_ = w; widget_->update(); }
void Shape::setRadius(double r) { radius_ = r; widget_->update(); }
void Shape::setHighlightStyle() { highlightStyle_ = true; widget_->update(); }

class PanelWidget final : public QWidget {
public:
    PanelWidget(QWidget* parent, Panel* owner) : QWidget(parent), owner_(owner) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const Panel& o = *owner_;
        if (o.calloutLength_ <= 0 || o.calloutWidth_ <= 0) {
            paintBox(p, QRectF(rect()), o.fill_, o.fillTo_, o.stroke_, 1, o.radius_);
            return;
        }
        // The box gives up the pointer's length on its side; the pointer stands on it.
        QRectF box(rect());
        const double len = o.calloutLength_, half = o.calloutWidth_ / 2;
        QPolygonF tip;
        const QPointF c = box.center();
        switch (o.calloutSide_) {
        case 1:
            box.setLeft(box.left() + len);
            tip << QPointF(box.left(), c.y() + o.calloutOffset_ - half) << QPointF(0, c.y() + o.calloutOffset_)
                << QPointF(box.left(), c.y() + o.calloutOffset_ + half);
            break;
        case 2:
            box.setBottom(box.bottom() - len);
            tip << QPointF(c.x() + o.calloutOffset_ - half, box.bottom()) << QPointF(c.x() + o.calloutOffset_, rect().height())
                << QPointF(c.x() + o.calloutOffset_ + half, box.bottom());
            break;
        case 3:
            box.setRight(box.right() - len);
            tip << QPointF(box.right(), c.y() + o.calloutOffset_ - half) << QPointF(rect().width(), c.y() + o.calloutOffset_)
                << QPointF(box.right(), c.y() + o.calloutOffset_ + half);
            break;
        default:
            box.setTop(box.top() + len);
            tip << QPointF(c.x() + o.calloutOffset_ - half, box.top()) << QPointF(c.x() + o.calloutOffset_, 0)
                << QPointF(c.x() + o.calloutOffset_ + half, box.top());
            break;
        }
        QPainterPath shape;
        shape.addRoundedRect(box, o.radius_, o.radius_);
        QPainterPath pointer;
        pointer.addPolygon(tip);
        pointer.closeSubpath();
        shape = shape.united(pointer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(o.stroke_.isValid() ? QPen(o.stroke_, 1) : QPen(Qt::NoPen));
        p.setBrush(o.fill_.isValid() ? QBrush(o.fill_) : QBrush(Qt::NoBrush));
        p.drawPath(shape);
    }

private:
    Panel* owner_;
};

Panel::Panel(QWidget* parent) : Control(new PanelWidget(parent, this))
{
    widget_->setFocusPolicy(Qt::NoFocus);
}

void Panel::setFill(const QColor& c, const QColor& to) { fill_ = c; fillTo_ = to; widget_->update(); }
void Panel::setStroke(const QColor& c) { stroke_ = c; widget_->update(); }
void Panel::setRadius(double r) { radius_ = r; widget_->update(); }

void Panel::setCallout(int side, double width, double length, double offset)
{
    calloutSide_ = side;
    calloutWidth_ = width;
    calloutLength_ = length;
    calloutOffset_ = offset;
    widget_->update();
}

GroupBox::GroupBox(QWidget* parent) : Control(new QGroupBox(parent))
{
    widget_->setFocusPolicy(Qt::NoFocus);
}

QString GroupBox::text() const { return static_cast<QGroupBox*>(widget_.data())->title(); }
void GroupBox::setText(const QString& t) { static_cast<QGroupBox*>(widget_.data())->setTitle(t); }

// ---------------------------------------------------------------- ListBox

namespace {
QFont listFont()
{
    QFont f(QStringLiteral("Courier New"));
    f.setPixelSize(12);
    return f;
}
} // namespace

ListBox::ListBox(QWidget* parent, bool waitForShow)
    : Control(waitForShow ? new QWidget(parent) : new LineListView(parent))
{
    const auto setUp = [this](LineListView* l) {
        l->setFocusPolicy(Qt::StrongFocus);
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        l->setEditTriggers(QAbstractItemView::NoEditTriggers);
        l->setFont(listFont());
        watch(l->viewport());
        QObject::connect(l->selectionModel(), &QItemSelectionModel::currentRowChanged, l,
                         [this](const QModelIndex&, const QModelIndex&) { fire(onChange); });
        return l;
    };
    // The stand-in has the list's font, which fonts set later are applied over.
    if (waitForShow) widget_->setFont(listFont());
    setUpWidget<LineListView>(waitForShow, setUp);
}

QVariant ListBox::dragValue() const
{
    const int i = itemIndex();
    return i >= 0 ? QVariant(item(i)) : QVariant();
}

LineListView* ListBox::listWidget() const { return static_cast<LineListView*>(widget()); }
void ListBox::setSorted(bool s) { sorted_ = s; }

namespace {
LineModel* lineModel(const ListBox& box) { return box.listWidget()->lineModel(); }
} // namespace

int ListBox::add(const QString& line, qint64 tag)
{
    LineModel* m = lineModel(*this);
    int pos = m->rowCount();
    if (sorted_) {
        // After every line that does not compare greater: equal lines keep their order.
        int lo = 0, hi = m->rowCount();
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (m->compareLine(mid, line) <= 0) lo = mid + 1;
            else hi = mid;
        }
        pos = lo;
    }
    m->insertLine(pos, line, tag);
    return pos;
}

void ListBox::addLines(PackedLines lines)
{
    LineModel* m = lineModel(*this);
    if (m->rowCount() > 0) {
        for (qsizetype i = 0; i < lines.size(); ++i) add(lines.text(i), lines.tag(i));
        return;
    }
    PackedLines::Order order;
    if (sorted_) {
        order = lines.sortedOrder();
    } else {
        order.resize(size_t(lines.size()));
        for (size_t i = 0; i < order.size(); ++i) order[i] = quint32(i);
    }
    m->setLines(std::move(lines), std::move(order));
}

void ListBox::insert(int i, const QString& line) { lineModel(*this)->insertLine(i, line, -1); }

void ListBox::setItem(int i, const QString& line) { lineModel(*this)->setLine(i, line); }

void ListBox::remove(int i)
{
    if (i < 0 || i >= count()) return;
    if (i == itemIndex()) setItemIndex(-1);
    lineModel(*this)->removeLine(i);
}

qint64 ListBox::tag(int i) const
{
    return i >= 0 && i < count() ? lineModel(*this)->tag(i) : -1;
}
void ListBox::setLineSize(QSize size) { lineModel(*this)->setLineSize(size); }

void ListBox::clear() { lineModel(*this)->clear(); }
int ListBox::count() const { return lineModel(*this)->rowCount(); }
QString ListBox::item(int i) const { return i >= 0 && i < count() ? lineModel(*this)->text(i) : QString(); }

QStringList ListBox::itemsText() const
{
    QStringList out;
    out.reserve(count());
    for (int i = 0; i < count(); ++i) out << item(i);
    return out;
}

int ListBox::find(const QString& text, int from) const { return lineModel(*this)->findRow(text, from); }

int ListBox::itemIndex() const { return listWidget()->currentRow(); }
void ListBox::setItemIndex(int i) { listWidget()->setCurrentRow(i); }

// ---------------------------------------------------------------- StringGrid

namespace {
// A cell is edited in the line edit of the program's edits, so that what is pasted or
// dropped there comes on one line: a cell holds no line break and no tab.
class CellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* le = new LineEditWidget(parent);
        le->setFrame(false);
        return le;
    }
};
} // namespace

StringGrid::StringGrid(QWidget* parent, bool waitForShow)
    : Control(waitForShow ? new QWidget(parent) : new QTableView(parent)), model_(std::make_unique<GridModel>())
{
    // Columns, row height and rows set while the table waited are in the model already.
    const auto setUp = [this](QTableView* t) {
        t->setFocusPolicy(Qt::StrongFocus);
        t->setAlternatingRowColors(true);
        t->verticalHeader()->setVisible(false);
        // Every row the same height: the view never measures a row, however many there are.
        t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        t->verticalHeader()->setDefaultSectionSize(rowHeight_);
        t->setSelectionBehavior(QAbstractItemView::SelectItems);
        t->setModel(model_.get());
        t->setItemDelegate(new CellDelegate(t));
        for (int c = 0; c < int(model_->columns().size()); ++c) t->setColumnWidth(c, model_->columns()[size_t(c)].width);
        watch(t->viewport());
        return t;
    };
    setUpWidget<QTableView>(waitForShow, setUp);
}

StringGrid::~StringGrid()
{
    // The view may outlive the model by a moment: it lets go of it first.
    if (auto* t = qobject_cast<QTableView*>(widget_.data())) t->setModel(nullptr);
}

QTableView* StringGrid::tableView() const { return static_cast<QTableView*>(widget()); }

void StringGrid::setColumns(const std::vector<Column>& cols)
{
    model_->setColumns(cols);
    if (realized())
        for (int c = 0; c < int(cols.size()); ++c) tableView()->setColumnWidth(c, cols[size_t(c)].width);
}

int StringGrid::columnCount() const { return model_->columnCount(); }
int StringGrid::rowCount() const { return model_->rowCount(); }
void StringGrid::setRowCount(int n) { model_->setRowCount(n); }
void StringGrid::setRowReader(GridModel::RowReader reader) { model_->setRowReader(std::move(reader)); }
QString StringGrid::cell(int col, int row) const { return model_->cell(col, row); }
void StringGrid::setCell(int col, int row, const QString& text) { model_->setCell(col, row, text); }

void StringGrid::setRowHeight(int h)
{
    rowHeight_ = h;
    if (realized()) tableView()->verticalHeader()->setDefaultSectionSize(h);
}

int StringGrid::selectedRow() const { return realized() ? tableView()->currentIndex().row() : -1; }

// ---------------------------------------------------------------- Calendar

namespace {
const QDate kDayZero(1899, 12, 30);
}

Calendar::Calendar(QWidget* parent, bool waitForShow)
    : Control(waitForShow ? new QWidget(parent) : new QCalendarWidget(parent))
{
    const auto setUp = [this](QCalendarWidget* c) {
        c->setFocusPolicy(Qt::StrongFocus);
        c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        c->setFirstDayOfWeek(Qt::Monday);
        // Month and day names in Italian, whatever the machine's language.
        c->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
        // The date set while the calendar waited; OnChange ran when it was set.
        if (date_.isValid()) c->setSelectedDate(date_);
        QObject::connect(c, &QCalendarWidget::selectionChanged, c, [this] { fire(onChange); });
        QObject::connect(c, &QCalendarWidget::clicked, c, [this](QDate) { fire(onDateSelected); });
        QObject::connect(c, &QCalendarWidget::activated, c, [this](QDate) { fire(onDateSelected); });
        return c;
    };
    // A new calendar shows today.
    if (waitForShow) date_ = QDate::currentDate();
    setUpWidget<QCalendarWidget>(waitForShow, setUp);
}

QCalendarWidget* Calendar::calendarWidget() const { return static_cast<QCalendarWidget*>(widget()); }
double Calendar::date() const
{
    return double(kDayZero.daysTo(realized() ? calendarWidget()->selectedDate() : date_));
}

void Calendar::setDate(double d)
{
    const QDate day = kDayZero.addDays(qint64(std::floor(d)));
    if (realized()) {
        calendarWidget()->setSelectedDate(day);
        return;
    }
    // As the calendar itself: an invalid day changes nothing, the same day tells no one.
    if (!day.isValid() || day == date_) return;
    date_ = day;
    fire(onChange);
}

} // namespace orv::platform::ui
