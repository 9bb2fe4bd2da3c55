// Text dragged with the pointer from another program onto the customer card's fields, as a
// user drags it. A field judges the text while it is dragged over it: a text it will not
// take is refused there, so that the other program is told nothing was taken and keeps its
// text, and the hint line says why while the text is still over the field; a text it takes
// goes in, and the other program is told what the field did with it.
#include "dragsource.h"
#include "walktest.h"

#include "customers/cliente.h"
#include "platform/ui/controls.h"

#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QScreen>

#include <climits>
#include <functional>
#include <memory>

#include <optional>

namespace orv::test::onscreen {
namespace {

using platform::ui::Edit;
using platform::ui::Label;

// Where the text comes from in the other program: Qt's editor (copy and move offered, move
// proposed), or the program's own piece of text with the actions it offers and proposes.
enum class From { Editor, PieceMoveOnly, PieceProposingMove, PieceProposingCopy };

// Why a field refuses a text, as its hint line tells it.
enum class Why { NotACode, NotANumber, TooLong };

QString refusal(Why why, const QString& caption)
{
    QString text;
    switch (why) {
    case Why::NotACode:
        text = QStringLiteral("Attenzione: il testo trascinato non \u00e8 un codice che il campo \"%1\" possa contenere.");
        break;
    case Why::NotANumber:
        text = QStringLiteral("Attenzione: il testo trascinato non \u00e8 un numero che il campo \"%1\" possa contenere.");
        break;
    case Why::TooLong:
        text = QStringLiteral(
            "Attenzione: il testo trascinato \u00e8 pi\u00f9 lungo di quanto il campo \"%1\" possa contenere.");
        break;
    }
    return text.arg(caption) + QStringLiteral(" Il campo non \u00e8 stato modificato.");
}

// One drag from the other program onto a field of the card.
struct Drop {
    From from;
    QString text;
    QString field;
    QString caption;
    QString before;                // the field's text when the drag begins
    std::optional<QString> taken;  // what the field holds after it; nothing where it refuses
    Why why = Why::NotACode;       // why it refuses

    // What the other program is told, while the text is over the field and at the end.
    int told() const
    {
        if (!taken) return Qt::IgnoreAction;
        return from == From::PieceProposingCopy ? Qt::CopyAction : Qt::MoveAction;
    }
    QString describe() const
    {
        static const char* const kFrom[] = {"the editor", "a move-only drag", "a drag proposing a move",
                                            "a drag proposing a copy"};
        const QString shown = text.size() <= 60 ? u"\""_qs + text + u"\""_qs
                                                : QStringLiteral("\"%1...\" (%2 characters)").arg(text.left(24)).arg(text.size());
        return shown + u" from "_qs + QString::fromLatin1(kFrom[int(from)]) + u" onto "_qs + field;
    }
};

Drop refused(From from, const char* text, const char* field, const char* caption, Why why, const char* before = "")
{
    return {from, QString::fromUtf8(text), QString::fromLatin1(field), QString::fromUtf8(caption),
            QString::fromUtf8(before), std::nullopt, why};
}

Drop taken(From from, const char* text, const char* field, const char* caption, const char* holds,
           const char* before = "")
{
    return {from, QString::fromUtf8(text), QString::fromLatin1(field), QString::fromUtf8(caption),
            QString::fromUtf8(before), QString::fromUtf8(holds)};
}

// What a field is given of a drag: how many places it was dragged over (Qt may tell one
// place twice, as an enter and a move), and the drops.
class FieldWatch final : public QObject {
public:
    int places = 0;
    int drops = 0;

    void watch(QWidget* field)
    {
        if (field_) field_->removeEventFilter(this);
        field_ = field;
        places = drops = 0;
        last_.reset();
        if (field) field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
            const QPoint at = static_cast<QDropEvent*>(e)->position().toPoint();
            if (last_ != at) ++places;
            last_ = at;
        } else if (e->type() == QEvent::Drop) {
            ++drops;
        }
        return false;
    }

private:
    QPointer<QWidget> field_;
    std::optional<QPoint> last_;
};

// The card's fields the walks drag onto: the other program's window stands to their right.
const QStringList kCardFields = {u"txtCliente"_qs,    u"txtCapRes"_qs, u"txtCodFisc"_qs,   u"txtCarta"_qs,
                                 u"txtPartitaIva"_qs, u"txtIban"_qs,   u"txtPreavviso"_qs};

// A few small moves from the press start the drag in the other program.
constexpr int kStartMoves = 3;

class DragWalk : public WalkTest {
protected:
    // The window dragged onto, the customer card unless a walk says otherwise, and its
    // fields the walk drags onto.
    QString window = u"frmClienti"_qs;
    QStringList fields = kCardFields;
    Form* card = nullptr;
    DragSource source;
    FieldWatch watch;

    void SetUp() override
    {
        WalkTest::SetUp();
        if (HasFatalFailure()) return;
        card = showStartWindow(window);
        ASSERT_TRUE(card);
    }

    // The window's hint line, where it has one: a window without says nothing of a refusal
    // but to the other program.
    Label* hintLine() const { return dynamic_cast<Label*>(card->builtControl(u"panInfo"_qs)); }
    QString hint() const { return hintLine() ? hintLine()->text() : QString(); }
    Edit& field(const QString& name) const { return card->control<Edit>(name); }

    // The other program's window: to the right of the fields, over nothing they show.
    QRect besideTheFields()
    {
        int right = 0, top = INT_MAX;
        for (const QString& name : fields) {
            QWidget* w = field(name).widget();
            right = std::max(right, hands.placeOf(*w, w->rect().topRight()).x());
            top = std::min(top, hands.placeOf(*w, w->rect().topLeft()).y());
        }
        const QRect screen = card->screen()->geometry();
        const int left = right + 24;
        return QRect(left, top, screen.right() - left - 8, 260);
    }

    void ask(const QString& what, const QString& request)
    {
        steps.act(what, [this, request] { source.ask(request); });
        steps.wait(what + u": answered"_qs, [this] { return source.answered() || !source.running(); });
    }

    // A drag under way: what the steps that lead it onto the field and the ones that end it
    // share.
    struct Dragging {
        Drop d;
        QString what, origin;
        Edit* target = nullptr;
        // Set once the other program has not dragged as asked: the rest of the drag is
        // skipped, since what the field was given then says nothing of the field.
        bool astray = false;
        bool pressed = false;
        DragSource::Places places;
        QPoint onField;
        int looks = 0;
        // Where what the other program said after the first zone, and then of the field,
        // begins.
        qsizetype afterFirst = 0, fromField = 0;
    };
    using Drag = std::shared_ptr<Dragging>;

    // Whose the silence is when the other program, still dragging, never says what is
    // waited for: its own (it did not drag as asked), or the field's (the field answered as
    // the place before it, or not at all), after which the drag goes on to the drop, so
    // that what the field then holds and the other program is told show the fault.
    enum class Silence { Astray, FieldsFault };

    // Waits until the other program has said what `heard` looks for, doing `meanwhile` at
    // each look. Where it never does, that is the failure, worded by `missing`; where the
    // other program ended, or its drag did, before saying it, or `silence` says so, the
    // drag has gone astray.
    void expectFromSource(const QString& what, const Drag& g, std::function<bool()> heard,
                          std::function<QString()> missing, std::function<void()> meanwhile = {},
                          Silence silence = Silence::Astray)
    {
        auto got = std::make_shared<bool>(false);
        const auto whyNot = [this, missing] { return missing() + u"; it said: "_qs + source.describe(); };
        steps.expect(
            what,
            [this, g, heard, meanwhile, got] {
                if (g->astray) return true;
                if (heard()) return *got = true;
                if (source.ended() || !source.running()) return true;
                if (meanwhile) meanwhile();
                return false;
            },
            whyNot,
            [this, g, got, what, whyNot, silence] {
                if (g->astray || *got) return;
                if (source.ended() || !source.running()) {
                    g->astray = true;
                    ADD_FAILURE() << (what + u": "_qs + whyNot()).toStdString();
                } else if (silence == Silence::Astray) {
                    g->astray = true;
                }
            });
    }

    // The drag: led onto the field and judged while over it, dropped there.
    void drag(const Drop& d) { drop(lead(d)); }

    // Leads a drag from a program of its own, started to drag the text from so that nothing
    // of one drag's source carries into the next: the text pressed on there and dragged,
    // once the drag has begun, over the other program's own zones and onto the field, in
    // one move from the other program's window; judged while over it once the other
    // program has heard the field's answer. The button stays down.
    Drag lead(const Drop& d)
    {
        auto g = std::make_shared<Dragging>();
        g->d = d;
        g->what = d.describe();
        g->origin = d.from == From::Editor ? u"editor"_qs : u"piece"_qs;
        g->target = &field(d.field);
        const QString& what = g->what;
        const bool takes = d.taken.has_value();
        steps.act(what, [this, g] {
            g->target->setText(g->d.before);
            // What an earlier drag left in the hint line does not stand for this one.
            if (Label* line = hintLine()) line->setText(QString());
            watch.watch(g->target->widget());
            source.start(besideTheFields());
        });
        if (d.from == From::Editor) {
            ask(what + u": the editor's text selected"_qs, u"editor "_qs + d.text);
        } else {
            const Qt::DropActions offered =
                d.from == From::PieceMoveOnly ? Qt::MoveAction : Qt::CopyAction | Qt::MoveAction;
            const Qt::DropAction proposed = d.from == From::PieceProposingCopy ? Qt::CopyAction : Qt::MoveAction;
            ask(what + u": the piece offered"_qs,
                QStringLiteral("offer %1 %2 ").arg(int(offered)).arg(int(proposed)) + d.text);
        }
        steps.act(what + u": pressed"_qs, [this, g] {
            const std::optional<DragSource::Places> p = source.places();
            if (!p) {
                ADD_FAILURE() << g->what.toStdString() << ": the other program named no points to drag from and over";
                g->astray = true;
                return;
            }
            g->places = *p;
            hands.press(p->press);
            g->pressed = true;
        });
        for (int i = 1; i <= kStartMoves; ++i)
            steps.act(what + u": dragged on"_qs, [this, g, i] {
                if (!g->astray) hands.moveTo(g->places.press + QPoint(-5 * i, 0));
            });
        expectFromSource(
            what + u": the drag begun"_qs, g, [this] { return source.began().has_value(); },
            [g] { return u"the other program began no drag from its "_qs + g->origin; });
        steps.act(what + u": the drag begun from its "_qs + g->origin, [this, g] {
            if (g->astray || source.began() == g->origin) return;
            g->astray = true;
            ADD_FAILURE() << g->what.toStdString() << ": the other program began a drag from its "
                          << source.began().value_or(QString()).toStdString() << ", not its " << g->origin.toStdString();
        });

        // Before the field, the other program's own zones answer the drag: first the one that
        // answers as the field should, then the other, each heard before the pointer moves
        // on, each place reached in one move. The field's answer is then a change the other
        // program hears, and what it was last told can only be the field's, never what it
        // took for silence.
        const auto zone = [](bool taking) {
            return [taking](const DragSource::Said& s) { return s.word == u"zone" && (s.value() != 0) == taking; };
        };
        const auto zoneName = [](bool taking) {
            return taking ? u"the zone that takes the text"_qs : u"the zone that refuses it"_qs;
        };
        steps.act(what + u": over "_qs + zoneName(takes), [this, g, takes] {
            if (!g->astray) hands.moveTo(takes ? g->places.takes : g->places.refuses);
        });
        expectFromSource(
            what + u": "_qs + zoneName(takes) + u" heard"_qs, g,
            [this, g, zone, takes] {
                const qsizetype at = source.find(0, zone(takes));
                if (at >= 0) g->afterFirst = at + 1;
                return at >= 0;
            },
            [zoneName, takes] { return zoneName(takes) + u" never answered the drag"_qs; });
        steps.act(what + u": over "_qs + zoneName(!takes), [this, g, takes] {
            if (!g->astray) hands.moveTo(takes ? g->places.refuses : g->places.takes);
        });
        expectFromSource(
            what + u": "_qs + zoneName(!takes) + u" heard"_qs, g,
            [this, g, zone, takes] {
                const std::optional<int> told = source.lastAction(g->afterFirst);
                if (source.find(g->afterFirst, zone(!takes)) < 0 || !told || (*told != 0) == takes) return false;
                g->fromField = source.said().size();
                return true;
            },
            [zoneName, takes] { return zoneName(!takes) + u" answered the drag, but the drag was never told so"_qs; });

        steps.act(what + u": onto the field"_qs, [this, g] {
            if (g->astray) return;
            g->onField = hands.placeOf(*g->target->widget());
            hands.moveTo(g->onField);
        });
        // A busy program may read a move late: the hand keeps moving a pixel over the field
        // until what is waited for comes.
        const auto stir = [this, g] {
            if (++g->looks % 20 == 0) hands.moveTo(g->onField + QPoint(g->looks / 20 % 2, 0));
        };
        steps.wait(what + u": over the field"_qs, [this, g, stir] {
            if (g->astray || watch.places > 0) return true;
            stir();
            return false;
        });
        expectFromSource(
            what + u": the field's answer heard"_qs, g, [this, g] { return source.lastAction(g->fromField).has_value(); },
            [zoneName, takes] {
                return u"since "_qs + zoneName(!takes)
                       + u" answered, the other program has heard of no change: the field answered as that zone"_qs;
            },
            stir, Silence::FieldsFault);
        // What the other program was last told since the first zone: the field's answer
        // where it was heard, else the second zone's, which the field then answered as.
        steps.act(what + u": judged while over the field"_qs, [this, g] {
            if (g->astray) return;
            const int told = source.lastAction(g->afterFirst).value_or(-1);
            EXPECT_EQ(told, g->d.told()) << g->what.toStdString()
                                         << ": while the text is over the field, the other program is told " << told
                                         << " (0 refused, 1 copied, 2 moved)";
            if (!g->d.taken && hintLine()) {
                EXPECT_EQ(hint(), refusal(g->d.why, g->d.caption)) << g->what.toStdString() << ", while over the field";
            }
        });
        return g;
    }

    // Drops a drag led onto the field: the button released there; once the drag is over in
    // the other program, what the field holds and what the other program was told.
    void drop(const Drag& g)
    {
        const QString& what = g->what;
        steps.act(what + u": released"_qs, [this, g] {
            if (g->pressed) hands.release();
        });
        // A drag gone astray has had its failure: the other program is closed whatever it does.
        // Else the drag's end is the one of what it began from, a result from the piece, or
        // the field's checks stand for nothing.
        const auto noEnd = [this, g] {
            return u"the other program's drag from its "_qs + g->origin + u" never ended; it said: "_qs + source.describe();
        };
        steps.expect(
            what + u": the drag over"_qs, [this, g] { return g->astray || source.ended() || !source.running(); }, noEnd,
            [this, g, noEnd] {
                if (g->astray) return;
                if (source.ended() && source.result().has_value() == (g->origin == u"piece")) return;
                g->astray = true;
                if (source.ended())
                    ADD_FAILURE() << g->what.toStdString() << ": the other program ended its drag from its "
                                  << g->origin.toStdString() << " as a drag from " << (source.result() ? "a piece" : "an editor")
                                  << "; it said: " << source.describe().toStdString();
                else if (!source.running())
                    ADD_FAILURE() << g->what.toStdString() << ": " << noEnd().toStdString();
            });
        ask(what + u": asked after the drop"_qs, u"text"_qs);
        steps.act(what + u": checked"_qs, [this, g] {
            if (g->astray) return;
            const Drop& d = g->d;
            const std::string at = g->what.toStdString() + ", after the drop";
            EXPECT_EQ(g->target->text(), d.taken.value_or(d.before)) << at;
            EXPECT_EQ(watch.drops, d.taken ? 1 : 0) << at << ": the drops the field was given";
            EXPECT_EQ(source.lastAction(g->afterFirst), std::optional<int>(d.told()))
                << at << ": the last action the other program was told, of what it said: " << source.describe().toStdString();
            if (d.from == From::Editor) {
                // The whole text was selected: a move takes it all.
                EXPECT_EQ(source.text(), d.told() == Qt::MoveAction ? QString() : d.text) << at << ": the editor's text";
            } else {
                EXPECT_EQ(source.result(), std::optional<int>(d.told())) << at << ": what the drag's exec returned";
            }
            if (!hintLine()) {
            } else if (!d.taken) {
                EXPECT_EQ(hint(), refusal(d.why, d.caption)) << at;
            } else {
                EXPECT_FALSE(hint().contains(QStringLiteral("\"%1\"").arg(d.caption))) << at << ": " << hint().toStdString();
            }
        });
        steps.act(what + u": the other program closed"_qs, [this] { source.close(); });
        steps.wait(what + u": the other program ended"_qs, [this] { return !source.running(); });
    }

    // A drag led onto the field whose program is killed while the text is over it, as a
    // program dies: the program dragged over is told nothing of the drag's end. Once the
    // server has let go of the pointer the dead program held, the button still down is
    // released, over whatever window is under the pointer: the field's.
    void dieOver(const Drop& d)
    {
        const Drag g = lead(d);
        steps.act(g->what + u": its program killed over the field"_qs, [this] { source.kill(); });
        steps.wait(g->what + u": its program gone from the server"_qs, [this] { return source.gone(); });
        steps.act(g->what + u": released after the kill"_qs, [this, g] {
            if (g->pressed) hands.release();
        });
    }
};

// A text that is no code, no number the field can hold, dragged onto the
// tax code and the VAT number, from Qt's editor and from drags offering a move only or
// proposing a copy: the field refuses it while it is over it, and the other program keeps
// its text.
class ARefusedTextStaysInTheOtherProgram : public DragWalk {
public:
    void TestBody() override
    {
        for (const Drop& d : {
                 refused(From::Editor, "C.F. RSS MRA 85T10 A562S", "txtCodFisc", "Codice fiscale", Why::NotACode),
                 refused(From::Editor, "IT 12345670157", "txtPartitaIva", "Partita IVA", Why::NotANumber),
                 refused(From::PieceMoveOnly, "C.F. RSS MRA 85T10 A562S", "txtCodFisc", "Codice fiscale",
                         Why::NotACode),
                 refused(From::PieceProposingCopy, "IT 12345670157", "txtPartitaIva", "Partita IVA", Why::NotANumber),
             })
            drag(d);
        steps.run();
    }
};

// A tax code printed in groups goes in whole, from the editor (which loses it: it was
// moved) and from drags proposing a copy and a move, each told what was done; the card
// saved keeps it.
class ACodeInGroupsGoesInWhole : public DragWalk {
public:
    void TestBody() override
    {
        for (From from : {From::Editor, From::PieceProposingCopy, From::PieceProposingMove})
            drag(taken(from, "RSS MRA 85T10 A562S", "txtCodFisc", "Codice fiscale", "RSSMRA85T10A562S"));
        // What else the card needs to be saved.
        steps.act(u"the card's name and due date"_qs, [this] {
            field(u"txtCliente"_qs).setText(u"Rossi Mario"_qs);
            field(u"txtDataScade"_qs).setText(u"15/06/2026"_qs);
        });
        click(u"Salva"_qs, *card->findControl(u"cmdSalva"_qs));
        expectBox(u"the card saved"_qs, u"OK"_qs);
        steps.act(u"the card read back"_qs, [this] {
            const QByteArray bytes = readFile(customers::TCliente::kFileName);
            ASSERT_FALSE(bytes.isEmpty()) << "no card saved";
            EXPECT_EQ(customers::TCliente::decode(bytes).CodFisc, u"RSSMRA85T10A562S"_qs);
        });
        steps.run();
    }
};

// Each kind of field judges what is dragged over it by its own rule: a code, a number, an
// IBAN or card number printed in groups, a field too short for the text (the name's refusal
// the longest the hint line tells). What it refuses
// stays out and the other program is told so while dragging and at the end; what it takes
// goes in and the other program is told the action it proposed.
class EachKindOfFieldJudgesTheDraggedText : public DragWalk {
public:
    void TestBody() override
    {
        const From copy = From::PieceProposingCopy, move = From::PieceProposingMove;
        for (const Drop& d : {
                 refused(move, "RSSMRA85T10A562", "txtCodFisc", "Codice fiscale", Why::NotACode),
                 taken(copy, "rss mra 85t10 a562s", "txtCodFisc", "Codice fiscale", "RSSMRA85T10A562S"),
                 refused(copy, "IT12345670157", "txtPartitaIva", "Partita IVA", Why::NotANumber),
                 taken(move, "12345670157", "txtPartitaIva", "Partita IVA", "12345670157"),
                 refused(move, "IBAN: vedi fattura n. 123 del 15/03/2026", "txtIban", "IBAN", Why::TooLong),
                 taken(copy, "IT60 X054 2811 1010 0000 0123 456", "txtIban", "IBAN", "IT60X0542811101000000123456"),
                 refused(copy, "4111 abcd 1111 1111", "txtCarta", "Carta di credito n.", Why::NotANumber),
                 taken(move, "4111 1111 1111 1111", "txtCarta", "Carta di credito n.", "4111111111111111"),
                 refused(move, "12.50", "txtPreavviso", "Giorni di preavviso", Why::NotANumber, "0"),
                 refused(copy, "abc", "txtPreavviso", "Giorni di preavviso", Why::NotANumber, "0"),
                 taken(move, "12", "txtPreavviso", "Giorni di preavviso", "12", "0"),
                 refused(copy, "123456", "txtCapRes", "CAP", Why::TooLong),
                 refused(move, "Cooperativa Agricola Produttori Riuniti della Valle del Serchio", "txtCliente",
                         "Cognome e nome o ragione sociale", Why::TooLong),
                 taken(copy, "20121", "txtCapRes", "CAP", "20121"),
             })
            drag(d);
        steps.run();
    }
};

// A long note as users keep them, with two-byte letters, of that length (the other program
// is given its text on one line, so without line breaks).
QString longNote(qsizetype length)
{
    const QString note = u"Caldaia a condensazione, revisione annuale: verificata la pressione. Città: Forlì. "_qs;
    QString t;
    while (t.size() < length) t += note;
    return t.left(length);
}

// A text longer than a line edit holds at all, dragged from a drag offering a move only
// onto the finder's fields, which declare no length of their own: the field refuses it
// while it is over it, so that the other program is told nothing was done and keeps all
// of it; the longest text a field holds goes in whole.
class ATextLongerThanAFieldHoldsStaysInTheOtherProgram : public DragWalk {
public:
    ATextLongerThanAFieldHoldsStaysInTheOtherProgram()
    {
        window = u"frmTrovaClienti"_qs;
        fields = {u"txtCliente"_qs, u"txtPartitaIva"_qs};
    }

    void TestBody() override
    {
        const qsizetype holds = QLineEdit().maxLength();
        drag({From::PieceMoveOnly, longNote(40000), u"txtCliente"_qs, u"Cognome e nome Cliente"_qs, QString(), std::nullopt,
              Why::TooLong});
        drag({From::PieceMoveOnly, longNote(holds + 1), u"txtPartitaIva"_qs, u"Partita IVA"_qs, QString(), std::nullopt,
              Why::TooLong});
        drag({From::PieceMoveOnly, longNote(holds), u"txtCliente"_qs, u"Cognome e nome Cliente"_qs, QString(), longNote(holds)});
        steps.run();
    }
};

// A drag whose program is killed while its text is over a field, and the button then
// released: the program is told nothing of that drag's end. The next drag, from another
// program, goes straight onto the same field, and the field judges that drag's text alone:
// it holds the new text or nothing of it, never the dead drag's; the other program is told
// what the field did, and a refusal is told in the hint line where the window has one.
class ADeadDragLeavesNothingInTheField : public DragWalk {
public:
    ADeadDragLeavesNothingInTheField()
    {
        const char* const name = "Cognome e nome o ragione sociale";
        const Drop dead = taken(From::PieceMoveOnly, kDead, "txtCliente", name, kDead);
        cases = {
            {dead, taken(From::PieceMoveOnly, "SECONDO", "txtCliente", name, "SECONDO")},
            // Ten characters more than the field declares.
            {dead, refused(From::PieceMoveOnly, "Consorzio Agrario Interprovinciale delle Colline Pisane scrl", "txtCliente",
                           name, Why::TooLong)},
        };
    }

    void TestBody() override
    {
        for (const auto& [dead, next] : cases) {
            dieOver(dead);
            drag(next);
        }
        steps.run();
    }

protected:
    static constexpr char kDead[] = "PRIMO-testo-del-programma-che-muore";
    // The drag whose program dies over the field, and the one after it.
    QList<std::pair<Drop, Drop>> cases;
};

// The same on the finder's name field, which declares no length of its own: after a dead
// drag of a short text, a text longer than a line edit holds at all is refused.
class ADeadDragLeavesNothingInTheFinder : public ADeadDragLeavesNothingInTheField {
public:
    ADeadDragLeavesNothingInTheFinder()
    {
        window = u"frmTrovaClienti"_qs;
        fields = {u"txtCliente"_qs, u"txtPartitaIva"_qs};
        const char* const name = "Cognome e nome Cliente";
        cases = {{taken(From::PieceMoveOnly, kDead, "txtCliente", name, kDead),
                  {From::PieceMoveOnly, longNote(40000), u"txtCliente"_qs, QString::fromUtf8(name), QString(),
                   std::nullopt, Why::TooLong}}};
    }
};

} // namespace

void registerDragWalks()
{
    registerWalk<ARefusedTextStaysInTheOtherProgram>("ARefusedTextStaysInTheOtherProgram");
    registerWalk<ACodeInGroupsGoesInWhole>("ACodeInGroupsGoesInWhole");
    registerWalk<EachKindOfFieldJudgesTheDraggedText>("EachKindOfFieldJudgesTheDraggedText");
    registerWalk<ATextLongerThanAFieldHoldsStaysInTheOtherProgram>("ATextLongerThanAFieldHoldsStaysInTheOtherProgram");
    registerWalk<ADeadDragLeavesNothingInTheField>("ADeadDragLeavesNothingInTheField");
    registerWalk<ADeadDragLeavesNothingInTheFinder>("ADeadDragLeavesNothingInTheFinder");
}

} // namespace orv::test::onscreen
