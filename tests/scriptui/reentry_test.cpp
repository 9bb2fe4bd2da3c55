// Script events raised while the script is inside another call: handlers that free the
// control or the window that raised them, handlers that fail, handlers raised again from
// inside themselves or from a call they make. Nothing may crash or hang, no event the
// user caused may be lost, and the script must go on working afterwards.
#include "fixture.h"

#include "script/core/vm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTimer>

namespace {

// The object a script variable names, nullptr once it is gone.
orv::platform::rtti::Object* alive(orv::script::TfsScript& s, const char* name)
{
    orv::platform::rtti::Object* o = nullptr;
    if (!orv::script::tryValueObject(s.Variables(QString::fromLatin1(name)), o))
        return nullptr;
    return o;
}

QWidget* mouseTarget(QWidget* w)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
        return area->viewport();
    return w;
}

// A press and a release of the left button, the release only while the widget is there.
void clickAt(QWidget* w, QPoint at)
{
    QPointer<QWidget> target(w);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
    if (target)
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at);
}

// A script source with its %1, %2 filled in.
QByteArray filled(const char* source, const char* first, const char* second = nullptr)
{
    const QString s = QString::fromLatin1(source);
    return (second ? s.arg(QLatin1String(first), QLatin1String(second)) : s.arg(QLatin1String(first))).toUtf8();
}

// What the event loop does once the handlers are done, objects freed meanwhile included.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void clickCentre(QWidget* w)
{
    w = mouseTarget(w);
    clickAt(w, w->rect().center());
}

// The user's act that raises the event, each as real key and mouse events.
struct Trigger {
    const char* kind;
    const char* event;
    std::function<void(QWidget*)> act;
};

const std::vector<Trigger>& triggers()
{
    static const std::vector<Trigger> all = {
        {"TButton", "OnClick", [](QWidget* w) { clickCentre(w); }},
        {"TButton", "OnMouseDown", [](QWidget* w) { clickCentre(w); }},
        {"TButton", "OnMouseUp", [](QWidget* w) { clickCentre(w); }},
        {"TPanel", "OnClick", [](QWidget* w) { clickCentre(w); }},
        {"TPanel", "OnMouseDown", [](QWidget* w) { clickCentre(w); }},
        {"TPanel", "OnDblClick",
         [](QWidget* w) {
             QPointer<QWidget> t(w);
             clickCentre(w);
             if (t)
                 QTest::mouseDClick(t, Qt::LeftButton, Qt::NoModifier, t->rect().center());
         }},
        {"TCheckBox", "OnChange", [](QWidget* w) { clickAt(w, QPoint(6, w->height() / 2)); }},
        {"TCheckBox", "OnClick", [](QWidget* w) { clickAt(w, QPoint(6, w->height() / 2)); }},
        {"TEdit", "OnChange", [](QWidget* w) { QTest::keyClick(w, Qt::Key_A); }},
        {"TEdit", "OnKeyDown", [](QWidget* w) { QTest::keyClick(w, Qt::Key_A); }},
        {"TEdit", "OnKeyUp", [](QWidget* w) { QTest::keyClick(w, Qt::Key_A); }},
        {"TEdit", "OnTyping", [](QWidget* w) { QTest::keyClick(w, Qt::Key_A); }},
        {"TMemo", "OnChange", [](QWidget* w) { QTest::keyClick(w, Qt::Key_A); }},
        {"TListBox", "OnChange", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Down); }},
        {"TComboBox", "OnChange",
         [](QWidget* w) {
             auto* box = qobject_cast<QComboBox*>(w);
             ASSERT_NE(box, nullptr);
             QTest::keyClick(box, Qt::Key_Down);
         }},
    };
    return all;
}

const char* const kBuild =
    "var f: TForm; c: %1; other: TEdit; log: String; what: Integer; "
    "procedure Handle(Sender: TObject); begin log := log + 'h;'; "
    "  if what = 1 then begin Sender.Free; other.Name := 'ctlProva' end; if what = 2 then f.Free; "
    "  if what = 3 then log := log + IntToStr(1 div (what - 3)); "
    "  if what = 4 then begin Sender.Free; Application.ProcessMessages; log := log + 'on;' end end; "
    "procedure Build; begin f := TForm.CreateNew(nil); f.SetBounds(0, 0, 300, 200); "
    "  c := %1.Create(f); c.Name := 'ctlProva'; c.Parent := f; c.SetBounds(10, 10, 120, 60); "
    "  if c is TListBox then TListBox(c).Items.CommaText := 'uno,due,tre'; "
    "  if c is TComboBox then TComboBox(c).Items.CommaText := 'uno,due,tre'; "
    "  other := TEdit.Create(f); other.Parent := f; other.SetBounds(10, 100, 100, 24); "
    "  c.%2 := @Handle end; "
    "procedure After; begin log := log + 'after;'; if f <> nil then other.Text := 'ancora' end; "
    "begin end.";

} // namespace

// A handler that frees the control raising it, or the whole window, while the control is
// still inside the key or mouse event: the event ends quietly and the script goes on.
TEST_F(ScriptWindows, AHandlerFreesTheControlOrTheWindowThatRaisedIt)
{
    // 1 frees the control, 2 the window, 4 the control and then lets the loop run.
    for (int what : {1, 2, 4}) {
        for (const Trigger& t : triggers()) {
            SCOPED_TRACE(std::string(t.kind) + "." + t.event + " " + std::to_string(what));
            auto s = compile(filled(kBuild, t.kind, t.event).constData());
            ControlObject* control = builtAndFocused(*s);
            auto* form = object<FormObject>(*s, "f");
            ASSERT_TRUE(control);
            s->SetVariables(QStringLiteral("what"), Value(what));
            t.act(control->control().widget());
            settle();
            EXPECT_TRUE(text(*s, "log").startsWith(QStringLiteral("h;")));
            EXPECT_EQ(alive(*s, "c"), nullptr);
            EXPECT_EQ(alive(*s, "f") == nullptr, what == 2);
            EXPECT_TRUE(messages.calls.empty()) << messages.texts().join(u'|').toStdString();
            // The script goes on, and so does a window that is left.
            s->SetVariables(QStringLiteral("log"), Value(QString()));
            s->SetVariables(QStringLiteral("what"), Value(0));
            if (what == 2)
                s->SetVariables(QStringLiteral("f"), Value(0));
            s->CallFunction(QStringLiteral("After"), Value());
            EXPECT_EQ(text(*s, "log"), QStringLiteral("after;"));
            if (what != 2) {
                auto* other = object<EditObject>(*s, "other");
                ASSERT_NE(other, nullptr);
                EXPECT_EQ(other->Text(), QStringLiteral("ancora"));
                // The freed control's name was free at once for another one.
                if (what == 1) {
                    EXPECT_EQ(other->Name(), QStringLiteral("ctlProva"));
                }
                delete form;
            }
            messages.calls.clear();
        }
    }
}

// A handler that fails while the control is inside the event: the user is told once, the
// control keeps working and the handler runs again the next time.
TEST_F(ScriptWindows, AHandlerThatFailsIsToldAndRunsAgainNextTime)
{
    for (const Trigger& t : triggers()) {
        SCOPED_TRACE(std::string(t.kind) + "." + t.event);
        auto s = compile(filled(kBuild, t.kind, t.event).constData());
        s->CallFunction(QStringLiteral("Build"), Value());
        auto* form = object<FormObject>(*s, "f");
        auto* control = object<ControlObject>(*s, "c");
        ASSERT_TRUE(form && control);
        showAndActivate(form->window());
        control->control().setFocus();
        s->SetVariables(QStringLiteral("what"), Value(3));
        t.act(control->control().widget());
        settle();
        ASSERT_FALSE(messages.calls.empty());
        EXPECT_EQ(messages.calls[0].kind, orv::test::MessageCall::Error);
        const size_t told = messages.calls.size();
        s->SetVariables(QStringLiteral("what"), Value(0));
        s->SetVariables(QStringLiteral("log"), Value(QString()));
        t.act(control->control().widget());
        settle();
        EXPECT_TRUE(text(*s, "log").startsWith(QStringLiteral("h;")));
        EXPECT_EQ(messages.calls.size(), told);
        messages.calls.clear();
        delete form;
    }
}

// A list box tells OnChange when the chosen line is taken out; a handler that changes the
// lines then, or reads them, finds the list as it is after that line went, and what the
// box shows stays the lines of Items, the item objects with their lines.
TEST_F(ScriptWindows, ALineTakenOutWhileTheHandlerChangesTheList)
{
    struct Case {
        int act;
        QStringList lines;
    };
    // a b [c] d e, c taken out; then the handler's change.
    const Case cases[] = {
        {0, {"a", "b", "d", "e"}},      {1, {"b", "d", "e"}},           {2, {"z", "a", "b", "d", "e"}},
        {3, {"a", "b", "d", "e", "w"}}, {4, {}},                        {5, {"a", "b", "d", "e"}},
        {6, {"a", "b", "e"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.act);
        auto s = compile("var f: TForm; l: TListBox; it: TListBoxItem; log: String; act: Integer; "
                         "procedure Changed(Sender: TObject); begin "
                         "  log := log + IntToStr(l.ItemIndex) + '/' + IntToStr(l.Count) + '/' + l.ListItems[2].Text + ';'; "
                         "  if act = 1 then l.Items.Delete(0); if act = 2 then l.Items.Insert(0, 'z'); "
                         "  if act = 3 then l.Items.Add('w'); if act = 4 then l.Items.Clear; "
                         "  if act = 5 then l.ItemIndex := 0; if act = 6 then l.Items.Delete(2); act := 0 end; "
                         "procedure Build; begin f := TForm.CreateNew(nil); l := TListBox.Create(f); l.Parent := f; "
                         "  l.SetBounds(0, 0, 100, 100); l.Items.CommaText := 'a,b,c,d,e'; l.ItemIndex := 2; "
                         "  it := l.ListItems[4]; l.OnChange := @Changed end; "
                         "procedure Take; begin l.Items.Delete(2) end; "
                         "begin end.");
        s->CallFunction(QStringLiteral("Build"), Value());
        auto* list = object<ListBoxObject>(*s, "l");
        ASSERT_NE(list, nullptr);
        s->SetVariables(QStringLiteral("act"), Value(k.act));
        s->CallFunction(QStringLiteral("Take"), Value());
        EXPECT_TRUE(text(*s, "log").startsWith(QStringLiteral("-1/4/d;")));
        EXPECT_EQ(list->items().lines(), k.lines);
        EXPECT_EQ(list->list().itemsText(), k.lines);
        auto* it = alive(*s, "it");
        if (k.lines.contains(QStringLiteral("e"))) {
            ASSERT_NE(it, nullptr);
            auto* item = static_cast<ListBoxItemObject*>(it);
            EXPECT_EQ(item->Text(), QStringLiteral("e"));
            EXPECT_EQ(item->Index(), k.lines.indexOf(QStringLiteral("e")));
            EXPECT_EQ(list->item(item->Index()), item);
        }
        for (int i = 0; i < k.lines.size(); ++i)
            EXPECT_EQ(list->item(i)->Text(), k.lines[i]);
        delete object<FormObject>(*s, "f");
    }
}

// A modal window's own button ends it by freeing it, releasing it, or closing it with
// caFree: ShowModal comes back, the script goes on after it, and the window goes.
TEST_F(ScriptWindows, AModalWindowFreedByItsOwnButton)
{
    for (const char* how : {"f.Free", "f.Release", "f.Close", "f.ModalResult := mrOk"}) {
        SCOPED_TRACE(how);
        auto s = compile(filled("var f: TForm; b: TButton; r: Integer; log: String; "
                                "procedure Closing(Sender: TObject; var Action: TCloseAction); begin log := log + 'close;'; "
                                "  Action := caFree end; "
                                "procedure Pressed(Sender: TObject); begin log := log + 'click;'; %1; log := log + 'on;' end; "
                                "procedure Run; begin f := TForm.CreateNew(nil); f.Name := 'frmVia'; b := TButton.Create(f); "
                                "  b.Name := 'btnVia'; b.Parent := f; b.SetBounds(10, 10, 80, 30); b.OnClick := @Pressed; "
                                "  f.OnClose := @Closing; r := f.ShowModal; log := log + 'back ' + IntToStr(r) + ';' end; "
                                "begin end.",
                                how).constData());
        modal.scripts[QStringLiteral("frmVia")] = [&](orv::platform::ui::Form& form) {
            auto* button = form.findChild<QWidget*>(QStringLiteral("btnVia"));
            ASSERT_NE(button, nullptr);
            clickCentre(button);
        };
        s->CallFunction(QStringLiteral("Run"), Value());
        settle();
        EXPECT_TRUE(text(*s, "log").startsWith(QStringLiteral("click;"))) << text(*s, "log").toStdString();
        EXPECT_TRUE(text(*s, "log").contains(QStringLiteral(";back "))) << text(*s, "log").toStdString();
        EXPECT_EQ(alive(*s, "f"), nullptr);
        EXPECT_TRUE(messages.calls.empty()) << messages.texts().join(u'|').toStdString();
        messages.calls.clear();
    }
}

// The same with the window's own loop running, as the program shows it: the button is
// pressed from inside that loop.
TEST_F(ScriptWindows, AModalLoopEndsWhenItsWindowIsFreed)
{
    struct InLoop : orv::platform::ui::ModalService {
        int showModal(orv::platform::ui::Form& form) override
        {
            QTimer::singleShot(0, &form, [&form] {
                if (auto* button = form.findChild<QWidget*>(QStringLiteral("btnVia")))
                    clickCentre(button);
            });
            // Only if the loop never ended: the test fails instead of hanging.
            QPointer<orv::platform::ui::Form> guard(&form);
            QTimer::singleShot(60000, qApp, [guard] {
                if (guard)
                    guard->hide();
            });
            return form.execModal();
        }
    } inLoop;
    orv::platform::ui::setModal(&inLoop);
    // o.Free: the window that owns the modal one.
    for (const char* how : {"f.Free", "f.Release", "f.Close", "o.Free"}) {
        SCOPED_TRACE(how);
        auto s = compile(filled("var o, f: TForm; b: TButton; r: Integer; log: String; "
                                "procedure Closing(Sender: TObject; var Action: TCloseAction); begin Action := caFree end; "
                                "procedure Pressed(Sender: TObject); begin log := log + 'click;'; %1 end; "
                                "procedure Run; begin o := TForm.CreateNew(nil); f := TForm.CreateNew(o); f.Name := 'frmVia'; "
                                "  b := TButton.Create(f); "
                                "  b.Name := 'btnVia'; b.Parent := f; b.SetBounds(10, 10, 80, 30); b.OnClick := @Pressed; "
                                "  f.OnClose := @Closing; r := f.ShowModal; log := log + 'back ' + IntToStr(r) + ';' end; "
                                "begin end.",
                                how).constData());
        s->CallFunction(QStringLiteral("Run"), Value());
        settle();
        EXPECT_EQ(text(*s, "log"), QStringLiteral("click;back 2;"));
        EXPECT_EQ(alive(*s, "f"), nullptr);
        EXPECT_TRUE(messages.calls.empty()) << messages.texts().join(u'|').toStdString();
        delete alive(*s, "o");
    }
    orv::platform::ui::setModal(&modal);
}

// While a handler waits on a modal window, the control that raised it is clicked again:
// the handler does not run inside itself, other handlers do, and everything goes on
// afterwards.
TEST_F(ScriptWindows, EventsDuringAModalWindowShownByAHandler)
{
    auto s = compile("var f, m: TForm; b, o: TButton; log: String; r: Integer; "
                     "procedure Pressed(Sender: TObject); begin log := log + 'b('; r := m.ShowModal; log := log + ')'; end; "
                     "procedure Another(Sender: TObject); begin log := log + 'o;'; end; "
                     "procedure Build; begin f := TForm.CreateNew(nil); b := TButton.Create(f); b.Parent := f; "
                     "  b.SetBounds(10, 10, 80, 30); b.OnClick := @Pressed; o := TButton.Create(f); "
                     "  o.Parent := f; o.SetBounds(10, 50, 80, 30); o.OnClick := @Another; "
                     "  m := TForm.CreateNew(nil); m.Name := 'frmSopra' end; "
                     "begin end.");
    s->CallFunction(QStringLiteral("Build"), Value());
    auto* form = object<FormObject>(*s, "f");
    auto* b = object<ButtonObject>(*s, "b");
    auto* other = object<ButtonObject>(*s, "o");
    ASSERT_TRUE(form && b && other);
    showAndActivate(form->window());
    modal.scripts[QStringLiteral("frmSopra")] = [&](orv::platform::ui::Form&) {
        clickCentre(b->control().widget());
        clickCentre(other->control().widget());
    };
    clickCentre(b->control().widget());
    EXPECT_EQ(text(*s, "log"), QStringLiteral("b(o;)"));
    clickCentre(b->control().widget());
    EXPECT_EQ(text(*s, "log"), QStringLiteral("b(o;)b(o;)"));
    delete object<FormObject>(*s, "m");
    delete form;
}

// Handlers that set texts firing each other: each runs once per change the user makes,
// never inside itself, and a handler recursing without end is stopped with the engine's
// error, after which typing goes on as before.
TEST_F(ScriptWindows, HandlersFiringEachOtherEnd)
{
    auto s = compile("var f: TForm; a, b: TEdit; log: String; deep: Boolean; "
                     "function Down(n: Integer): Integer; begin Result := Down(n + 1) + 1 end; "
                     "procedure ChangedA(Sender: TObject); begin log := log + 'a'; b.Text := a.Text + '1'; "
                     "  if deep then log := log + IntToStr(Down(0)) end; "
                     "procedure ChangedB(Sender: TObject); begin log := log + 'b'; a.Text := b.Text + '2' end; "
                     "procedure Build; begin f := TForm.CreateNew(nil); a := TEdit.Create(f); a.Parent := f; "
                     "  b := TEdit.Create(f); b.Parent := f; b.SetBounds(0, 40, 100, 24); "
                     "  a.OnChange := @ChangedA; b.OnChange := @ChangedB end; "
                     "begin end.");
    s->CallFunction(QStringLiteral("Build"), Value());
    auto* form = object<FormObject>(*s, "f");
    auto* a = object<EditObject>(*s, "a");
    auto* b = object<EditObject>(*s, "b");
    ASSERT_TRUE(form && a && b);
    showAndActivate(form->window());
    a->control().setFocus();
    QTest::keyClick(a->control().widget(), Qt::Key_X);
    EXPECT_EQ(text(*s, "log"), QStringLiteral("ab"));
    EXPECT_EQ(a->Text(), QStringLiteral("x12"));
    EXPECT_EQ(b->Text(), QStringLiteral("x1"));
    EXPECT_TRUE(messages.calls.empty());

    s->SetVariables(QStringLiteral("deep"), Value(true));
    QTest::keyClick(a->control().widget(), Qt::Key_Y);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].kind, orv::test::MessageCall::Error);
    EXPECT_EQ(messages.calls[0].text, QStringLiteral("Stack overflow"));
    s->SetVariables(QStringLiteral("deep"), Value(false));
    s->SetVariables(QStringLiteral("log"), Value(QString()));
    QTest::keyClick(a->control().widget(), Qt::Key_Z);
    EXPECT_EQ(text(*s, "log"), QStringLiteral("ab"));
    EXPECT_EQ(messages.calls.size(), 1u);
    delete form;
}

// A close-query handler that fails decides nothing: the window stays open, and closes
// once the handler lets it.
TEST_F(ScriptWindows, ACloseQueryThatFailsKeepsTheWindowOpen)
{
    auto s = compile("var f: TForm; fail: Boolean; n: Integer; "
                     "procedure Asked(Sender: TObject; var CanClose: Boolean); begin n := n + 1; "
                     "  if fail then CanClose := 1 div (n - n) = 0 else CanClose := True end; "
                     "procedure Build; begin f := TForm.CreateNew(nil); f.OnCloseQuery := @Asked; f.Show end; "
                     "begin end.");
    s->CallFunction(QStringLiteral("Build"), Value());
    auto* form = object<FormObject>(*s, "f");
    ASSERT_NE(form, nullptr);
    s->SetVariables(QStringLiteral("fail"), Value(true));
    form->window().close();
    EXPECT_TRUE(form->window().isVisible());
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].kind, orv::test::MessageCall::Error);
    s->SetVariables(QStringLiteral("fail"), Value(false));
    form->window().close();
    EXPECT_FALSE(form->window().isVisible());
    EXPECT_EQ(text(*s, "n"), QStringLiteral("2"));
    delete form;
}

// The focus moving from one edit to another, by Tab and by a click, while OnExit or
// OnEnter frees the edit the focus leaves, the one it goes to, or the window.
TEST_F(ScriptWindows, FocusHandlersThatFreeTheEditsOnEitherSide)
{
    struct Case {
        const char* bind;
        const char* free;
    };
    const Case cases[] = {{"a.OnExit", "a"}, {"a.OnExit", "b"}, {"a.OnExit", "f"},
                          {"b.OnEnter", "a"}, {"b.OnEnter", "b"}, {"b.OnEnter", "f"}};
    for (bool byTab : {true, false}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.bind) + " frees " + k.free + (byTab ? " (Tab)" : " (click)"));
            auto s = compile(filled("var f: TForm; a, b, c: TEdit; log: String; "
                                    "procedure Moved(Sender: TObject); begin log := log + 'm;'; %2.Free end; "
                                    "procedure Build; begin f := TForm.CreateNew(nil); f.SetBounds(0, 0, 200, 200); "
                                    "  a := TEdit.Create(f); a.Parent := f; a.SetBounds(10, 10, 100, 24); "
                                    "  b := TEdit.Create(f); b.Parent := f; b.SetBounds(10, 50, 100, 24); "
                                    "  c := TEdit.Create(f); c.Parent := f; c.SetBounds(10, 90, 100, 24); "
                                    "  %1 := @Moved end; "
                                    "procedure Fill; begin c.Text := 'ancora' end; "
                                    "begin end.",
                                    k.bind, k.free).constData());
            s->CallFunction(QStringLiteral("Build"), Value());
            auto* form = object<FormObject>(*s, "f");
            auto* a = object<EditObject>(*s, "a");
            auto* b = object<EditObject>(*s, "b");
            ASSERT_TRUE(form && a && b);
            showAndActivate(form->window());
            a->control().setFocus();
            QPointer<QWidget> to(b->control().widget());
            if (byTab)
                QTest::keyClick(a->control().widget(), Qt::Key_Tab);
            else
                clickCentre(to);
            settle();
            EXPECT_EQ(text(*s, "log"), QStringLiteral("m;"));
            EXPECT_EQ(alive(*s, k.free), nullptr);
            EXPECT_TRUE(messages.calls.empty()) << messages.texts().join(u'|').toStdString();
            if (QByteArray(k.free) != "f") {
                s->CallFunction(QStringLiteral("Fill"), Value());
                EXPECT_EQ(object<EditObject>(*s, "c")->Text(), QStringLiteral("ancora"));
                // Whatever holds the focus now is a control of the window, or nothing.
                if (orv::platform::ui::Control* held = form->window().focusedControl()) {
                    EXPECT_NE(ControlObject::of(held), nullptr);
                }
                delete form;
            }
            messages.calls.clear();
        }
    }
}

namespace {

// Knows whether a widget is inside its paint event: it delivers the paint itself, between
// its own marks.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* w) { w->installEventFilter(this); }
    bool painting = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Paint || painting)
            return false;
        painting = true;
        QCoreApplication::sendEvent(o, e);
        painting = false;
        return true;
    }
};

} // namespace

// A paint handler that fails: the error box opens once the paint is over, never inside it
// (a modal box inside a paint would paint over the painter still open), and the next
// paint runs the handler again.
TEST_F(ScriptWindows, APaintHandlerThatFailsIsToldAfterThePaint)
{
    for (const char* owner : {"p", "f"}) {
        SCOPED_TRACE(owner);
        auto s = compile(filled("var f: TForm; p: TPanel; n: Integer; "
                                "procedure Paint(Sender: TObject; Canvas: TCanvas; R: TfsRectF); "
                                "begin n := n + 1; if n = 1 then n := n div (n - 1) end; "
                                "procedure Build; begin f := TForm.CreateNew(nil); f.SetBounds(0, 0, 200, 200); "
                                "  p := TPanel.Create(f); p.Parent := f; p.SetBounds(20, 20, 100, 60); "
                                "  %1.OnPaint := @Paint end; "
                                "begin end.",
                                owner).constData());
        s->CallFunction(QStringLiteral("Build"), Value());
        auto* form = object<FormObject>(*s, "f");
        auto* panel = object<PanelObject>(*s, "p");
        ASSERT_TRUE(form && panel);
        QWidget* painted = QByteArray(owner) == "p" ? panel->control().widget() : &form->window();
        PaintWatch watch(painted);
        bool duringPaint = false;
        messages.onBox = [&](const orv::test::MessageCall&) { duringPaint = duringPaint || watch.painting; };
        showAndActivate(form->window());
        painted->repaint();
        settle();
        ASSERT_EQ(messages.calls.size(), 1u);
        EXPECT_EQ(messages.calls[0].kind, orv::test::MessageCall::Error);
        EXPECT_FALSE(duringPaint);
        painted->repaint();
        settle();
        EXPECT_EQ(messages.calls.size(), 1u);
        EXPECT_GE(text(*s, "n").toInt(), 2);
        messages.onBox = nullptr;
        messages.calls.clear();
        delete form;
    }
}

// A combo whose OnChange fills its list anew while the user types, as a search box does:
// every key keeps the text typed so far and the caret after it.
TEST_F(ScriptWindows, AComboFilledAnewWhileTheUserTypes)
{
    auto s = compile("var f: TForm; c: TComboBox; n: Integer; "
                     "procedure Changed(Sender: TObject); begin n := n + 1; c.Items.Clear; "
                     "  c.Items.Add(IntToStr(n) + '1'); c.Items.Insert(0, IntToStr(n) + '0'); c.Items.Delete(1) end; "
                     "procedure Build; begin f := TForm.CreateNew(nil); c := TComboBox.Create(f); c.Parent := f; "
                     "  c.SetBounds(10, 10, 150, 24); c.Items.CommaText := 'uno,due'; c.OnChange := @Changed end; "
                     "begin end.");
    s->CallFunction(QStringLiteral("Build"), Value());
    auto* form = object<FormObject>(*s, "f");
    auto* combo = object<CustomComboBoxObject>(*s, "c");
    ASSERT_TRUE(form && combo);
    showAndActivate(form->window());
    combo->control().setFocus();
    QLineEdit* edit = combo->combo().comboBox()->lineEdit();
    QTest::keyClicks(edit, QStringLiteral("rossi"));
    EXPECT_EQ(combo->combo().text(), QStringLiteral("rossi"));
    EXPECT_EQ(edit->cursorPosition(), 5);
    EXPECT_EQ(text(*s, "n"), QStringLiteral("5"));
    EXPECT_EQ(combo->combo().items(), QStringList({"50"}));
    EXPECT_EQ(combo->items().lines(), QStringList({"50"}));
    EXPECT_TRUE(messages.calls.empty());
    delete form;
}

// A window freed again from its own OnDestroy, and one whose OnDestroy fails: it goes
// once, and the script goes on.
TEST_F(ScriptWindows, AWindowFreedAgainFromItsOnDestroy)
{
    auto s = compile("var f: TForm; log: String; fail: Boolean; "
                     "procedure Gone(Sender: TObject); begin log := log + 'd;'; TForm(Sender).Free; "
                     "  if fail then log := log + IntToStr(1 div (Length(log) - Length(log))) end; "
                     "procedure Build; begin f := TForm.CreateNew(nil); f.OnDestroy := @Gone; f.Show end; "
                     "procedure Drop; begin f.Free; log := log + 'on;' end; "
                     "begin end.");
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail);
        s->SetVariables(QStringLiteral("log"), Value(QString()));
        s->SetVariables(QStringLiteral("fail"), Value(fail));
        s->CallFunction(QStringLiteral("Build"), Value());
        s->CallFunction(QStringLiteral("Drop"), Value());
        settle();
        EXPECT_EQ(text(*s, "log"), QStringLiteral("d;on;"));
        EXPECT_EQ(alive(*s, "f"), nullptr);
        EXPECT_EQ(messages.calls.size(), fail ? 1u : 0u);
        messages.calls.clear();
    }
}

// A handler raised while a routine waits in a call to the host (a text it sets) calls that
// same routine again: each activation keeps its own parameters and locals, on the compiled
// path and on the interpreter's. A var parameter is written back when its call returns,
// so the outer call's count is the one that stays.
TEST_F(ScriptWindows, AHandlerCallsTheRoutineWhoseCallRaisedIt)
{
    for (bool compiled : {true, false}) {
        SCOPED_TRACE(compiled);
        orv::script::vm::setEnabled(compiled);
        auto s = compile("var f: TForm; e: TEdit; log: String; n, r: Integer; "
                         "procedure Put(s: String; var count: Integer); var mine: String; i: Integer; "
                         "begin mine := s + '!'; i := Length(s); e.Text := s; count := count + i; "
                         "  log := log + mine + IntToStr(i) + ';' end; "
                         "function Twice(k: Integer): Integer; begin e.Text := IntToStr(k); Result := k * 2 end; "
                         "procedure Changed(Sender: TObject); var m, k: Integer; begin "
                         "  if e.Text = 'fuori' then Put('dentro', n); "
                         "  if e.Text = '3' then begin m := 0; k := Twice(4); log := log + IntToStr(k) + ';'; "
                         "    Put('x', m); log := log + IntToStr(m) + ';' end end; "
                         "procedure Build; begin f := TForm.CreateNew(nil); e := TEdit.Create(f); e.Parent := f; "
                         "  e.OnChange := @Changed end; "
                         "procedure Run; begin n := 0; Put('fuori', n); r := Twice(3); log := log + IntToStr(r) + ';' end; "
                         "begin end.");
        s->CallFunction(QStringLiteral("Build"), Value());
        s->CallFunction(QStringLiteral("Run"), Value());
        EXPECT_EQ(text(*s, "log"), QStringLiteral("dentro!6;fuori!5;8;x!1;1;6;"));
        EXPECT_EQ(text(*s, "n"), QStringLiteral("5"));
        EXPECT_TRUE(messages.calls.empty()) << messages.texts().join(u'|').toStdString();
        delete object<FormObject>(*s, "f");
    }
    orv::script::vm::setEnabled(true);
}

// The user moves the choice in a list or a combo with the keys and the mouse, and OnChange
// changes the lines under it: the control keeps showing Items, and the next keys work.
TEST_F(ScriptWindows, ALineChosenByTheUserWhileTheHandlerChangesTheLines)
{
    for (const char* kind : {"TListBox", "TComboBox"}) {
        for (int act = 1; act <= 5; ++act) {
            SCOPED_TRACE(std::string(kind) + " " + std::to_string(act));
            auto s = compile(filled("var f: TForm; l: %1; act, n: Integer; "
                                    "procedure Changed(Sender: TObject); begin n := n + 1; if n > 3 then exit; "
                                    "  if act = 1 then l.Items.Clear; if act = 2 then l.Items.Delete(0); "
                                    "  if act = 3 then l.Items.Insert(0, 'n' + IntToStr(n)); "
                                    "  if act = 4 then l.Items.CommaText := 'x,y,z'; "
                                    "  if act = 5 then begin l.Items.Clear; l.Items.Add('a'); l.Items.Add('b'); l.ItemIndex := 1 end end; "
                                    "procedure Build; begin f := TForm.CreateNew(nil); l := %1.Create(f); l.Parent := f; "
                                    "  l.SetBounds(10, 10, 150, 100); l.Items.CommaText := 'uno,due,tre,quattro'; "
                                    "  l.OnChange := @Changed end; "
                                    "begin end.",
                                    kind).constData());
            s->CallFunction(QStringLiteral("Build"), Value());
            auto* form = object<FormObject>(*s, "f");
            auto* list = object<ListControl>(*s, "l");
            ASSERT_TRUE(form && list);
            s->SetVariables(QStringLiteral("act"), Value(act));
            showAndActivate(form->window());
            list->control().setFocus();
            QWidget* w = list->control().widget();
            QTest::keyClick(w, Qt::Key_Down);
            QTest::keyClick(w, Qt::Key_Down);
            QTest::keyClick(w, Qt::Key_Up);
            if (auto* box = dynamic_cast<ListBoxObject*>(list)) {
                auto* view = box->list().listWidget();
                if (view->model()->rowCount() > 1)
                    clickAt(view->viewport(), view->visualRect(view->model()->index(1, 0)).center());
                EXPECT_EQ(box->list().itemsText(), list->items().lines());
            } else {
                auto* combo = static_cast<CustomComboBoxObject*>(list);
                EXPECT_EQ(combo->combo().items(), list->items().lines());
            }
            settle();
            EXPECT_GE(text(*s, "n").toInt(), 1);
            EXPECT_TRUE(messages.calls.empty()) << messages.texts().join(u'|').toStdString();
            const int chosen = list->ItemIndex();
            EXPECT_LT(chosen, list->items().Count());
            delete form;
        }
    }
}

// The script is unloaded while a window its handler freed has still to go, and while a
// window it left open still has handlers bound: the window goes without running any of
// them, and the other one's events reach nobody.
TEST_F(ScriptWindows, AScriptUnloadedWhileItsWindowsWaitOrStay)
{
    auto s = compile("var f, g: TForm; b, c: TButton; log: String; "
                     "procedure Pressed(Sender: TObject); begin log := log + 'p;'; f.Free end; "
                     "procedure Gone(Sender: TObject); begin log := log + 'd;' end; "
                     "procedure Build; begin f := TForm.CreateNew(nil); f.OnDestroy := @Gone; f.OnHide := @Gone; "
                     "  b := TButton.Create(f); b.Parent := f; b.SetBounds(10, 10, 80, 30); b.OnClick := @Pressed; "
                     "  g := TForm.CreateNew(nil); g.OnDestroy := @Gone; c := TButton.Create(g); c.Parent := g; "
                     "  c.SetBounds(10, 10, 80, 30); c.OnClick := @Pressed; f.Show; g.Show end; "
                     "begin end.");
    s->CallFunction(QStringLiteral("Build"), Value());
    auto* f = object<FormObject>(*s, "f");
    auto* g = object<FormObject>(*s, "g");
    auto* c = object<ButtonObject>(*s, "c");
    ASSERT_TRUE(f && g && c);
    QPointer<QWidget> fWindow(&f->window());
    showAndActivate(f->window());
    clickCentre(object<ButtonObject>(*s, "b")->control().widget());
    EXPECT_EQ(text(*s, "log"), QStringLiteral("p;d;"));
    s.reset();
    settle();
    EXPECT_TRUE(fWindow.isNull());
    clickCentre(c->control().widget());
    settle();
    EXPECT_TRUE(messages.calls.empty()) << messages.texts().join(u'|').toStdString();
    delete g;
}

// A line dragged from one list into another, where the drop or the move over the target
// frees the source, the target or the window: the drag ends, nothing else runs on them.
TEST_F(ScriptWindows, ADragWhoseHandlersFreeItsEnds)
{
    for (const char* event : {"OnDragDrop", "OnDragOver"}) {
        for (const char* freed : {"a", "b", "f"}) {
            SCOPED_TRACE(std::string(event) + " frees " + freed);
            auto s = compile(filled("var f: TForm; a, b: TListBox; log: String; "
                                    "procedure Over(Sender: TObject; Data: TfsDragObject; Point: TfsPointF; var Accept: Boolean); "
                                    "begin Accept := True; if '%1' = 'OnDragOver' then begin log := log + 'x;'; %2.Free end end; "
                                    "procedure Dropped(Sender: TObject; Data: TfsDragObject; Point: TfsPointF); "
                                    "begin log := log + 'd;'; if '%1' = 'OnDragDrop' then %2.Free end; "
                                    "procedure Ended(Sender: TObject); begin log := log + 'e;' end; "
                                    "procedure Build; begin f := TForm.CreateNew(nil); f.SetBounds(0, 0, 320, 160); "
                                    "  a := TListBox.Create(f); a.Parent := f; a.SetBounds(10, 10, 120, 120); "
                                    "  a.Items.Add('uno'); a.DragMode := dmAutomatic; a.OnDragEnd := @Ended; "
                                    "  b := TListBox.Create(f); b.Parent := f; b.SetBounds(180, 10, 120, 120); "
                                    "  b.OnDragOver := @Over; b.OnDragDrop := @Dropped end; "
                                    "begin end.",
                                    event, freed)
                                 .constData());
            s->CallFunction(QStringLiteral("Build"), Value());
            auto* form = object<FormObject>(*s, "f");
            auto* a = object<ListBoxObject>(*s, "a");
            auto* b = object<ListBoxObject>(*s, "b");
            ASSERT_TRUE(form && a && b);
            showAndActivate(form->window());
            QWidget* from = a->list().listWidget()->viewport();
            const QPoint start = a->list().listWidget()->visualItemRect(a->list().listWidget()->item(0)).center();
            const QPoint over = from->mapFromGlobal(b->control().widget()->mapToGlobal(QPoint(50, 50)));
            QPointer<QWidget> source(from);
            QTest::mousePress(from, Qt::LeftButton, Qt::NoModifier, start);
            for (const QPoint& at : {start + QPoint(12, 0), over, over + QPoint(5, 5)})
                if (source)
                    QTest::mouseMove(source, at);
            if (source)
                QTest::mouseRelease(source, Qt::LeftButton, Qt::NoModifier, over + QPoint(5, 5));
            settle();
            EXPECT_TRUE(text(*s, "log").startsWith(QByteArray(event) == "OnDragDrop" ? QStringLiteral("d;") : QStringLiteral("x;")))
                << text(*s, "log").toStdString();
            EXPECT_EQ(alive(*s, freed), nullptr);
            EXPECT_TRUE(messages.calls.empty()) << messages.texts().join(u'|').toStdString();
            delete alive(*s, "f");
        }
    }
}

// OnExit refuses an empty edit: it tells the user and puts the focus back. By Tab or by a
// click on the next edit, the focus ends in the empty edit, for the window and for Qt
// alike, the next edit hears nothing, and typing goes there.
TEST_F(ScriptWindows, AnExitHandlerPutsTheFocusBack)
{
    for (bool byTab : {true, false}) {
        SCOPED_TRACE(byTab);
        auto s = compile("var f: TForm; a, b: TEdit; log: String; "
                         "procedure Left(Sender: TObject); begin log := log + 'x;'; "
                         "  if a.Text = '' then begin ShowMessage('Campo vuoto'); a.SetFocus end end; "
                         "procedure Came(Sender: TObject); begin log := log + 'b;' end; "
                         "procedure Build; begin f := TForm.CreateNew(nil); f.SetBounds(0, 0, 200, 120); "
                         "  a := TEdit.Create(f); a.Parent := f; a.SetBounds(10, 10, 100, 24); a.OnExit := @Left; "
                         "  b := TEdit.Create(f); b.Parent := f; b.SetBounds(10, 50, 100, 24); b.OnEnter := @Came end; "
                         "begin end.");
        s->CallFunction(QStringLiteral("Build"), Value());
        auto* form = object<FormObject>(*s, "f");
        auto* a = object<EditObject>(*s, "a");
        auto* b = object<EditObject>(*s, "b");
        ASSERT_TRUE(form && a && b);
        showAndActivate(form->window());
        a->control().setFocus();
        if (byTab)
            QTest::keyClick(a->control().widget(), Qt::Key_Tab);
        else
            clickCentre(b->control().widget());
        settle();
        EXPECT_EQ(messages.texts(), QStringList({"Campo vuoto"}));
        EXPECT_EQ(form->window().focusedControl(), &a->control());
        EXPECT_EQ(QApplication::focusWidget(), a->control().widget());
        EXPECT_FALSE(text(*s, "log").contains(QStringLiteral("b;"))) << text(*s, "log").toStdString();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ok"));
        EXPECT_EQ(a->Text(), QStringLiteral("ok"));
        EXPECT_TRUE(b->Text().isEmpty());
        messages.calls.clear();
        delete form;
    }
}

// A handler that makes controls with an owner and a parent and frees them, one after the
// other, as the user's act raises it: none of them is held until the handler ends, so the
// window never carries more than the one being made (the work of each new control grows
// with what its owner holds). A control the handler made and whose own handler, raised
// from this one, frees it is inside that event: it goes once the loop is back.
TEST_F(ScriptWindows, AHandlerMakingAndFreeingControlsHoldsNoneOfThem)
{
    const char* const source =
        "var f: TForm; c: %1; b: TButton; e: TEdit; n, i, most, before: Integer; log: String; "
        "procedure Nested(Sender: TObject); begin Sender.Free; log := log + 'n;' end; "
        "procedure Handle(Sender: TObject); begin if log <> '' then exit; log := 'h;'; before := Widgets; "
        "  for i := 1 to n do begin b := TButton.Create(f); b.Parent := f; b.Free; "
        "    if Widgets - before > most then most := Widgets - before end; "
        "  e := TEdit.Create(f); e.Parent := f; e.OnChange := @Nested; e.Text := 'x'; "
        "  log := log + e.ClassName + ';' end; "
        "procedure Build; begin f := TForm.CreateNew(nil); f.SetBounds(0, 0, 300, 200); "
        "  c := %1.Create(f); c.Parent := f; c.SetBounds(10, 10, 120, 60); "
        "  if c is TListBox then TListBox(c).Items.CommaText := 'uno,due,tre'; "
        "  if c is TComboBox then TComboBox(c).Items.CommaText := 'uno,due,tre'; "
        "  c.%2 := @Handle end; "
        "begin end.";
    for (const Trigger& t : triggers()) {
        SCOPED_TRACE(std::string(t.kind) + "." + t.event);
        auto s = compile(filled(source, t.kind, t.event).constData(), [](orv::script::TfsScript& script) {
            script.AddMethod(QStringLiteral("function Widgets: Integer"),
                             [](orv::script::TfsObject, orv::script::TfsClass, const QString&, orv::script::TfsMethodHelper*) {
                                 return Value(int(QApplication::allWidgets().size()));
                             });
        });
        s->SetVariables(QStringLiteral("n"), Value(300));
        ControlObject* control = builtAndFocused(*s);
        auto* form = object<FormObject>(*s, "f");
        ASSERT_TRUE(control);
        t.act(control->control().widget());
        EXPECT_EQ(text(*s, "log"), QStringLiteral("h;n;TEdit;"));
        EXPECT_EQ(text(*s, "most"), QStringLiteral("0"));
        settle();
        EXPECT_EQ(alive(*s, "e"), nullptr);
        EXPECT_EQ(alive(*s, "b"), nullptr);
        EXPECT_EQ(form->children().size(), 1u);
        EXPECT_TRUE(messages.calls.empty()) << messages.texts().join(u'|').toStdString();
        messages.calls.clear();
        delete form;
    }
}
