// Scripts that build windows and controls, bind their events to script procedures, and
// use the common dialogs; the controls are driven with real key and mouse events.
#include "fixture.h"

#include "platform/core/exceptions.h"
#include "script/bridges/forms.h"
#include "script/bridges/register.h"
#include "script/core/objects.h"
#include "script/core/script.h"

#include <QListView>
#include <QPushButton>

using namespace orv::script;

using orv::script::Value;
using namespace orv::script::bridges;


TEST_F(ScriptWindows, AButtonClickSetsTheModalResult)
{
    // Pressed sets who only when Sender is b, so who = 'b' shows that the click event passes the
    // button itself as Sender. Setting f.ModalResult to mrOk inside the handler is what lets
    // ShowModal return.
    auto s = compile("var f: TForm; b: TButton; r: Integer; who: String; "
                     "procedure Pressed(Sender: TObject); begin if Sender = b then who := 'b'; f.ModalResult := mrOk end; "
                     "begin f := TForm.CreateNew(nil); f.Name := 'frmProva'; f.Caption := 'Prova'; "
                     "b := TButton.Create(f); b.Name := 'btnOk'; b.Parent := f; b.Text := 'OK'; "
                     "b.SetBounds(10, 10, 80, 30); b.OnClick := @Pressed; r := f.ShowModal; f.Free end.");
    // The caption is read inside the callback because the script frees the form with f.Free as
    // soon as ShowModal returns.
    QString caption;
    // The double runs the callback keyed by the form's Name while that form is shown modally, so
    // the click happens during the script's ShowModal call and not after Execute.
    modal.scripts[QStringLiteral("frmProva")] = [&](orv::platform::ui::Form& form) {
        caption = form.caption();
        auto* button = form.findChild<QPushButton*>(QStringLiteral("btnOk"));
        // An ASSERT inside the lambda returns only from the lambda, so a missing button skips the
        // click and the test then fails on r and who.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QStringLiteral("OK"));
        QTest::mouseClick(button, Qt::LeftButton);
    };
    s->Execute();
    EXPECT_EQ(modal.shown, QStringList({"frmProva"}));
    EXPECT_EQ(caption, QStringLiteral("Prova"));
    // ShowModal hands back the ModalResult the procedure set, and mrOk reads here as "1".
    EXPECT_EQ(text(*s, "r"), QStringLiteral("1"));
    EXPECT_EQ(text(*s, "who"), QStringLiteral("b"));
}

TEST_F(ScriptWindows, KeyAndMouseEventsReachTheProcedures)
{
    // KeyDown takes Key and KeyChar by var. Zeroing both for 'x' swallows that key, and rewriting
    // 'q' to 'Q' changes what gets typed, so what the edit shows depends on the script.
    auto s = compile(
        "var f: TForm; e: TEdit; keys, mouse, changes: String; "
        "procedure KeyDown(Sender: TObject; var Key: Word; var KeyChar: Char; Shift: Integer); "
        "begin keys := keys + IntToStr(Key) + KeyChar + ';'; if KeyChar = 'x' then begin Key := 0; KeyChar := #0 end; "
        "if KeyChar = 'q' then KeyChar := 'Q' end; "
        "procedure MouseDown(Sender: TObject; Button: Integer; Shift: Integer; X, Y: Single); "
        "begin mouse := IntToStr(Button) + '/' + IntToStr(Shift) end; "
        "procedure Changed(Sender: TObject); begin changes := changes + '*' end; "
        "procedure Released(Sender: TObject); begin changes := changes + '^' end; "
        "procedure Build; begin f := TForm.CreateNew(nil); f.Name := 'frmTasti'; e := TEdit.Create(f); "
        "e.Name := 'txtProva'; e.Parent := f; e.SetBounds(5, 5, 100, 24); e.OnKeyDown := @KeyDown; "
        "e.OnMouseDown := @MouseDown; e.OnChange := @Changed; e.OnKeyUp := @Released end; "
        "begin end.");
    s->CallFunction(QStringLiteral("Build"), Value());
    auto* form = object<FormObject>(*s, "f");
    auto* edit = object<EditObject>(*s, "e");
    ASSERT_TRUE(form && edit);
    showAndActivate(form->window());
    edit->control().setFocus();
    // Focus must be on the edit before typing, or the key events would not reach its procedures.
    type(edit->control(), QStringLiteral("axqb"));
    // The key the procedure swallowed types nothing, the one it changed types its change.
    EXPECT_EQ(edit->Text(), QStringLiteral("aQb"));
    // Each entry is the key code followed by the character as KeyDown received it, before the
    // procedure changed it, so q logs as 81q. In changes, each key up adds ^ and each change to
    // the text adds *. The swallowed x still adds its ^ but no *, which gives *^^*^*^.
    EXPECT_EQ(text(*s, "keys"), QStringLiteral("65a;88x;81q;66b;"));
    // A procedure that takes fewer values than the event passes gets the leading ones.
    EXPECT_EQ(text(*s, "changes"), QStringLiteral("*^^*^*^"));
    // A press and release are both sent so the edit sees a whole click. MouseDown writes
    // Button/Shift for the press made with Shift held.
    QTest::mousePress(edit->control().widget(), Qt::LeftButton, Qt::ShiftModifier, QPoint(3, 3));
    QTest::mouseRelease(edit->control().widget(), Qt::LeftButton, Qt::ShiftModifier, QPoint(3, 3));
    EXPECT_EQ(text(*s, "mouse"), QStringLiteral("0/9"));
    // The form was made with no owner, so the test deletes it itself.
    delete form;
}

// What a script's key procedure keeps of a text is known only once it has run: a text
// dragged over its edit from another program is taken only as a copy, so that whatever
// the procedure keeps, the program it came from keeps the whole; an edit without one takes
// a move as a move.
TEST_F(ScriptWindows, AnEditWithAKeyProcedureTakesADraggedTextOnlyAsACopy)
{
    auto s = compile("var f: TForm; e, plain: TEdit; "
                     "procedure KeyDown(Sender: TObject; var Key: Word; var KeyChar: Char; Shift: Integer); "
                     "begin if KeyChar = 'x' then begin Key := 0; KeyChar := #0 end end; "
                     "procedure Build; begin f := TForm.CreateNew(nil); e := TEdit.Create(f); e.Parent := f; "
                     "e.SetBounds(5, 5, 100, 24); e.OnKeyDown := @KeyDown; plain := TEdit.Create(f); plain.Parent := f; "
                     "plain.SetBounds(5, 40, 100, 24) end; "
                     "begin end.");
    s->CallFunction(QStringLiteral("Build"), Value());
    auto* form = object<FormObject>(*s, "f");
    auto* edit = object<EditObject>(*s, "e");
    auto* plain = object<EditObject>(*s, "plain");
    ASSERT_TRUE(form && edit && plain);
    showAndActivate(form->window());
    const Qt::DropActions both = Qt::CopyAction | Qt::MoveAction;
    // The drag offers both copy and move with Shift held. An edit with a key procedure answers
    // copy both over the edit and at the drop, and the dropped "axb" goes through KeyDown, which
    // drops the x.
    orv::test::Dragged d = orv::test::dragText(edit->control(), QStringLiteral("axb"), both, Qt::ShiftModifier);
    EXPECT_EQ(d.toldOver, Qt::CopyAction);
    EXPECT_EQ(d.told, Qt::CopyAction);
    EXPECT_EQ(edit->Text(), QStringLiteral("ab"));
    const int beeps = sound.beeps;
    // A drag that offers only move is refused over this edit. Nothing is dropped, the text stays
    // "ab", and exactly one beep sounds.
    d = orv::test::dragText(edit->control(), QStringLiteral("cd"), Qt::MoveAction);
    EXPECT_FALSE(d.acceptedOver || d.dropped);
    EXPECT_EQ(edit->Text(), QStringLiteral("ab"));
    EXPECT_EQ(sound.beeps - beeps, 1);
    // The edit with no key procedure takes the same drag as a move and keeps the whole text, x
    // included.
    d = orv::test::dragText(plain->control(), QStringLiteral("axb"), both, Qt::ShiftModifier);
    EXPECT_EQ(d.told, Qt::MoveAction);
    EXPECT_EQ(plain->Text(), QStringLiteral("axb"));
    delete form;
}

TEST_F(ScriptWindows, CloseQueryAndCloseAction)
{
    auto s = compile("var f: TForm; allow: Boolean; closed: Integer; "
                     "procedure Asked(Sender: TObject; var CanClose: Boolean); begin CanClose := allow end; "
                     "procedure Closing(Sender: TObject; var Action: TCloseAction); begin closed := closed + 1; "
                     "Action := caHide end; "
                     "procedure Build; begin f := TForm.CreateNew(nil); f.OnCloseQuery := @Asked; f.OnClose := @Closing; "
                     "f.Show end; "
                     "begin end.");
    s->CallFunction(QStringLiteral("Build"), Value());
    auto* form = object<FormObject>(*s, "f");
    ASSERT_NE(form, nullptr);
    // allow has not been set yet and the first close is refused, so Asked leaves CanClose False.
    // The window stays visible and Closing is never reached, which keeps closed at 0.
    form->window().close();
    EXPECT_TRUE(form->window().isVisible());
    EXPECT_EQ(text(*s, "closed"), QStringLiteral("0"));
    // With allow True the close goes ahead. Closing counts once and answers caHide, so the window
    // is hidden and the form object is still there for the delete below.
    s->SetVariables(QStringLiteral("allow"), Value(true));
    form->window().close();
    EXPECT_FALSE(form->window().isVisible());
    EXPECT_EQ(text(*s, "closed"), QStringLiteral("1"));
    delete form;
}

TEST_F(ScriptWindows, ListBoxItemsAndSelection)
{
    // Assigning Items copies t's lines, since t is freed right after and the box still has three.
    // r traces as 3, then 'due' at index 1, then 4 after the Add, then True because ItemIndex -1
    // leaves Selected nil.
    auto s = compile("var f: TForm; l: TListBox; t: TStringList; r: String; "
                     "procedure Build; begin f := TForm.CreateNew(nil); l := TListBox.Create(f); l.Parent := f; "
                     "t := TStringList.Create; t.Add('uno'); t.Add('due'); t.Add('tre'); l.Items := t; t.Free; "
                     "r := IntToStr(l.Count); l.ItemIndex := 1; r := r + l.Selected.Text; l.Items.Add('quattro'); "
                     "l.ItemIndex := -1; r := r + IntToStr(l.Count) + VarToStr(l.Selected = nil) end; "
                     "begin end.");
    s->CallFunction(QStringLiteral("Build"), Value());
    EXPECT_EQ(text(*s, "r"), QStringLiteral("3due4True"));
    auto* list = object<ListBoxObject>(*s, "l");
    ASSERT_NE(list, nullptr);
    // The host list widget holds the same four lines the script sees, including the one added
    // through l.Items.
    EXPECT_EQ(list->list().listWidget()->count(), 4);
    EXPECT_EQ(list->list().item(3), QStringLiteral("quattro"));
    delete object<FormObject>(*s, "f");
}

TEST_F(ScriptWindows, PaintHandlersDrawOnTheWindow)
{
    auto s = compile("var f: TForm; w: Single; kept: Variant; "
                     "procedure Paint(Sender: TObject; Canvas: TCanvas; R: TfsRectF); "
                     "begin w := R.Right; kept := R; Canvas.Fill.Color := claRed; Canvas.FillRect(R, 0, 0, 0, 1, 0) end; "
                     "procedure Build; begin f := TForm.CreateNew(nil); f.SetBounds(0, 0, 60, 40); f.OnPaint := @Paint end; "
                     "procedure UseKept; begin w := TfsRectF(kept).Right end; "
                     "begin end.");
    s->CallFunction(QStringLiteral("Build"), Value());
    auto* form = object<FormObject>(*s, "f");
    ASSERT_NE(form, nullptr);
    // Grabbing the window paints it, which runs the script's Paint. The centre pixel is the opaque
    // red that FillRect wrote.
    const QImage image = form->window().grab().toImage();
    EXPECT_EQ(image.pixel(30, 20), 0xFFFF0000u);
    // R.Right is 60, the width SetBounds gave the form.
    EXPECT_EQ(text(*s, "w"), QStringLiteral("60"));
    // The rectangle lived for the call only.
    EXPECT_THROW(s->CallFunction(QStringLiteral("UseKept"), Value()), orv::platform::Exception);
    delete form;
}

TEST_F(ScriptWindows, ControlsOutliveTheScriptThatBoundThem)
{
    // A procedure with more parameters than the event passes gets them cleared.
    auto s = compile("var f: TForm; b: TButton; n: Integer; "
                     "procedure Pressed(Sender: TObject; Extra: Integer); begin n := n + Extra + 1; Extra := 5 end; "
                     "procedure Build; begin f := TForm.CreateNew(nil); b := TButton.Create(f); b.Parent := f; "
                     "b.OnClick := @Pressed end; "
                     "begin end.");
    // Extra is cleared on every call, so each click adds 0 + 1 and n is 2 after two clicks. The
    // Extra := 5 written in the first call does not reach the second.
    s->CallFunction(QStringLiteral("Build"), Value());
    auto* form = object<FormObject>(*s, "f");
    auto* button = object<ButtonObject>(*s, "b");
    ASSERT_TRUE(form && button);
    form->window().show();
    button->control().click();
    button->control().click();
    EXPECT_EQ(text(*s, "n"), QStringLiteral("2"));
    // Destroying the script leaves the button alive, because the form belongs to the test; the
    // click after it must not reach the destroyed script.
    s.reset();
    button->control().click(); // no procedure any more: nothing happens
    delete form;
}

TEST_F(ScriptWindows, DialogsAnswerThroughTheServices)
{
    // The doubles give their queued answers in order. MessageDlg returns the queued mrNo, which
    // becomes the leading 7 of r.
    messages.answers = {orv::platform::ui::mrNo};
    // The first InputQuery gets "nuovo", returns True and writes it into v. The second gets no
    // answer, returns False and leaves w as 'resta'. InputBox, with no answer left, gives back its
    // default.
    messages.inputs = {QStringLiteral("nuovo"), std::nullopt};
    // The first Execute gets no file, returns False and leaves FileName empty. The second returns
    // True and sets FileName to the queued path.
    files.answers = {std::nullopt, QStringLiteral("/tmp/scelto.txt")};
    auto s = compile("var r, v, w: String; d: TOpenDialog; begin "
                     "r := IntToStr(MessageDlg('Salvare?', mtConfirmation, mbYes + mbNo, 0)); "
                     "v := 'vecchio'; r := r + VarToStr(InputQuery('Titolo', 'Nome:', v)) + v; "
                     "w := 'resta'; r := r + VarToStr(InputQuery('Titolo', 'Nome:', w)) + w; "
                     "r := r + InputBox('T', 'P', 'predefinito'); "
                     "d := TOpenDialog.Create(nil); d.Filter := 'Testi|*.txt'; "
                     "r := r + VarToStr(d.Execute) + VarToStr(d.Execute) + d.FileName; d.Free end.");
    s->Execute();
    EXPECT_EQ(text(*s, "r"), QStringLiteral("7TruenuovoFalserestapredefinitoFalseTrue/tmp/scelto.txt"));
    // The message box, then the three input boxes.
    ASSERT_EQ(messages.calls.size(), 4u);
    EXPECT_EQ(messages.calls[0].text, QStringLiteral("Salvare?"));
    EXPECT_EQ(messages.calls[0].kind, orv::test::MessageCall::Confirmation);
    EXPECT_EQ(messages.calls[0].buttons, orv::platform::ui::MsgButtons(orv::platform::ui::mbYes | orv::platform::ui::mbNo));
    ASSERT_EQ(files.requests.size(), 2u);
    EXPECT_EQ(files.requests[0].filter, QStringLiteral("Testi|*.txt"));
}

TEST_F(ScriptWindows, ControlPropertiesAndConstants)
{
    // x = y is False although both hold the same coordinates: each read of BoundsRect gives a
    // separate object, and = does not compare them by value. The bounds 5,6,75,36 are relative to
    // the panel, while AbsoluteRect.Left adds the panel's 10 to give 15. Each Index is 0 because
    // each control is the first child of its parent. x and y are the script's own objects and are
    // freed with Free.
    auto s = compile("var f: TForm; b: TButton; p: TPanel; r: String; x, y: TfsRectF; begin "
                     "f := TForm.CreateNew(nil); p := TPanel.Create(f); p.Parent := f; p.SetBounds(10, 20, 200, 100); "
                     "b := TButton.Create(f); b.Parent := p; b.SetBounds(5, 6, 70, 30); "
                     "x := b.BoundsRect; y := b.BoundsRect; "
                     "r := VarToStr(x = y) + ' ' + FloatToStr(x.Left) + ',' + FloatToStr(y.Top) + ',' + FloatToStr(x.Right) + "
                     "',' + FloatToStr(y.Bottom) + ' ' + FloatToStr(b.AbsoluteRect.Left) + ' ' + IntToStr(crSize) + "
                     "IntToStr(crSizeAll) + ' ' + IntToStr(p.Index) + IntToStr(b.Index) + VarToStr(b.Parent = p); "
                     "x.Free; y.Free; f.Free end.");
    s->Execute();
    EXPECT_EQ(text(*s, "r"), QStringLiteral("False 5,6,75,36 15 -22-22 00True"));
}
