// A list box filled by a script line by line: each line added reaches the box once, the
// lines shown stay those of Items, and what was chosen or taken from the box stays.
#include "fixture.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QTest>

namespace {

// The rows the box's model took in, one by one or all at once after a reset.
struct RowCount {
    qint64 inserted = 0;
    int resets = 0;
};

RowCount* watch(ListBoxObject& box)
{
    auto* count = new RowCount;
    QAbstractItemModel* model = box.list().listWidget()->model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, model,
                     [count](const QModelIndex&, int first, int last) { count->inserted += last - first + 1; });
    QObject::connect(model, &QAbstractItemModel::modelReset, model, [count] { ++count->resets; });
    return count;
}

} // namespace

TEST_F(ScriptWindows, ItemsAddedOneByOneReachTheBoxOnceEach)
{
    // Sizes around the growth steps of the lists that hold the lines.
    for (const int n : {1, 2, 3, 7, 8, 9, 63, 64, 65, 255, 256, 257, 1000, 1023, 1025, 3001}) {
        SCOPED_TRACE(n);
        auto s = compile("var f: TForm; l: TListBox; n, i: Integer; "
                         "procedure Build; begin f := TForm.CreateNew(nil); l := TListBox.Create(f); l.Parent := f; "
                         "l.SetBounds(0, 0, 100, 100); end; "
                         "procedure Fill; begin for i := 1 to n do l.Items.Add('riga ' + IntToStr(i)); end; "
                         "begin end.");
        s->CallFunction(QStringLiteral("Build"), Value());
        auto* box = object<ListBoxObject>(*s, "l");
        ASSERT_NE(box, nullptr);
        std::unique_ptr<RowCount> count(watch(*box));
        s->SetVariables(QStringLiteral("n"), Value(n));
        s->CallFunction(QStringLiteral("Fill"), Value());
        EXPECT_EQ(count->inserted, n);
        EXPECT_EQ(count->resets, 0);
        ASSERT_EQ(box->list().count(), n);
        EXPECT_EQ(box->list().itemsText(), box->items().lines());
        EXPECT_EQ(box->list().item(n - 1), QStringLiteral("riga %1").arg(n));
        delete object<FormObject>(*s, "f");
    }
}

TEST_F(ScriptWindows, LinesAddedKeepTheChoiceAndTheItemsTaken)
{
    auto s = compile("var f: TForm; l: TListBox; it: TListBoxItem; r: String; i: Integer; "
                     "begin f := TForm.CreateNew(nil); l := TListBox.Create(f); l.Parent := f; l.SetBounds(0, 0, 100, 100); "
                     "l.Items.CommaText := 'a,b,c'; l.ItemIndex := 1; it := l.ItemByIndex(2); "
                     "for i := 1 to 5 do l.Items.Add('x' + IntToStr(i)); "
                     "r := IntToStr(l.ItemIndex) + ' ' + l.Selected.Text + ' ' + it.Text + ' ' + IntToStr(it.Index) + ' ' + "
                     "IntToStr(l.Count) + ' '; "
                     // A line put in before the end shows every line again in its order.
                     "l.Items.Insert(0, 'z'); l.Items.Add('y'); r := r + IntToStr(l.Count) + ' ' + l.ItemByIndex(0).Text + "
                     "l.ItemByIndex(9).Text end.");
    s->Execute();
    EXPECT_EQ(text(*s, "r"), QStringLiteral("1 b c 2 8 10 zy"));
    auto* box = object<ListBoxObject>(*s, "l");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->list().itemsText(),
              (QStringList{"z", "a", "b", "c", "x1", "x2", "x3", "x4", "x5", "y"}));
    delete object<FormObject>(*s, "f");
}

namespace {

// The rows a list box's or a combo box's model took in and gave up, one at a time or all
// at once after a reset.
struct RowChanges {
    qint64 inserted = 0, removed = 0;
    int resets = 0;
};

std::unique_ptr<RowChanges> watchRows(QAbstractItemModel* model)
{
    auto count = std::make_unique<RowChanges>();
    RowChanges* c = count.get();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, model,
                     [c](const QModelIndex&, int first, int last) { c->inserted += last - first + 1; });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, model,
                     [c](const QModelIndex&, int first, int last) { c->removed += last - first + 1; });
    QObject::connect(model, &QAbstractItemModel::modelReset, model, [c] { ++c->resets; });
    return count;
}

QAbstractItemModel* modelOf(ListControl& l)
{
    if (auto* box = dynamic_cast<ListBoxObject*>(&l)) return box->list().listWidget()->model();
    return static_cast<CustomComboBoxObject&>(l).combo().comboBox()->model();
}

QStringList shownLines(ListControl& l)
{
    if (auto* box = dynamic_cast<ListBoxObject*>(&l)) return box->list().itemsText();
    return static_cast<CustomComboBoxObject&>(l).combo().items();
}

} // namespace

// Lines put in anywhere and taken out reach the box one at a time, in list and combo
// boxes alike: the line chosen stays chosen (moving with its line) until it is taken out,
// the item objects a script took stay with their lines, and the control shows what Items
// holds.
TEST_F(ScriptWindows, InsertAndDeleteKeepTheChoiceAndTheItemsTaken)
{
    for (const char* kind : {"TListBox", "TComboBox"}) {
        SCOPED_TRACE(kind);
        auto s = compile(QStringLiteral(
                             "var f: TForm; l: %1; it: TListBoxItem; r: String; "
                             "procedure Build; begin f := TForm.CreateNew(nil); l := %1.Create(f); l.Parent := f; "
                             "l.SetBounds(0, 0, 100, 100); l.Items.CommaText := 'a,b,c,d,e'; end; "
                             "procedure Say; begin r := r + IntToStr(l.ItemIndex) + ':' + IntToStr(it.Index) + it.Text + ' ' end; "
                             "procedure Change; begin l.ItemIndex := 2; it := l.ListItems[4]; r := ''; "
                             "l.Items.Insert(0, 'z'); Say; l.Items.Insert(5, 'y'); Say; l.Items.Insert(7, 'x'); Say; "
                             "l.Items.Delete(0); Say; l.Items.Delete(3); Say; l.Items.Add('w'); Say; "
                             "l.Items.Delete(l.ItemIndex); Say; l.Items.Insert(0, 'v'); Say; end; "
                             "procedure Empty; begin l.Items.Clear; l.Items.Insert(0, 'q'); l.Items.Insert(0, 'p'); "
                             "r := IntToStr(l.ItemIndex) end; "
                             "begin end.")
                             .arg(QLatin1String(kind))
                             .toUtf8()
                             .constData());
        s->CallFunction(QStringLiteral("Build"), Value());
        auto* list = object<ListControl>(*s, "l");
        ASSERT_NE(list, nullptr);
        const auto rows = watchRows(modelOf(*list));
        s->CallFunction(QStringLiteral("Change"), Value());
        // a b [c] d e, the item on e: z a b [c] d e; z a b [c] d y e; z a b [c] d y e x;
        // a b [c] d y e x; a b [c] y e x; a b [c] y e x w; a b y e x w (none chosen);
        // v a b y e x w.
        EXPECT_EQ(text(*s, "r"), QStringLiteral("3:5e 3:6e 3:6e 2:5e 2:4e 2:4e -1:3e -1:4e "));
        EXPECT_EQ(shownLines(*list), (QStringList{"v", "a", "b", "y", "e", "x", "w"}));
        EXPECT_EQ(shownLines(*list), list->items().lines());
        EXPECT_EQ(rows->inserted, 5);
        EXPECT_EQ(rows->removed, 3);
        EXPECT_EQ(rows->resets, 0);
        if (auto* combo = dynamic_cast<CustomComboBoxObject*>(list)) {
            // The combo's text is the line chosen last, also once that line is gone; lines
            // put into an empty combo choose none and leave what the user typed.
            EXPECT_EQ(combo->combo().text(), QStringLiteral("c"));
            QLineEdit* edit = combo->combo().comboBox()->lineEdit();
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("scritto"));
            s->CallFunction(QStringLiteral("Empty"), Value());
            EXPECT_EQ(text(*s, "r"), QStringLiteral("-1"));
            EXPECT_EQ(combo->combo().text(), QStringLiteral("scritto"));
            EXPECT_EQ(shownLines(*list), (QStringList{"p", "q"}));
        }
        delete object<FormObject>(*s, "f");
    }
}

// A list box whose lines are put in and taken out over and over keeps in memory about
// what it shows, not every line it ever showed.
TEST_F(ScriptWindows, LinesTakenOutLeaveTheirMemory)
{
    auto s = compile("var f: TForm; l: TListBox; i: Integer; "
                     "begin f := TForm.CreateNew(nil); l := TListBox.Create(f); l.Parent := f; "
                     "l.Items.CommaText := 'a,b,c'; "
                     "for i := 1 to 20000 do begin l.Items.Insert(1, 'riga ' + IntToStr(i)); l.Items.Delete(2) end; end.");
    s->Execute();
    auto* box = object<ListBoxObject>(*s, "l");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->list().itemsText(), (QStringList{"a", "riga 20000", "c"}));
    EXPECT_LE(box->list().listWidget()->lineModel()->lines().size(), 100);
    delete object<FormObject>(*s, "f");
}

// Item objects taken all over a long list stay with their lines while lines go in and out
// at the front, in the middle and at the end, in list and combo boxes alike; a line put in
// where the chosen one is moves the choice with it, and a place past the end is refused.
TEST_F(ScriptWindows, ItemObjectsFollowTheirLinesThroughManyChanges)
{
    for (const char* kind : {"TListBox", "TComboBox"}) {
        SCOPED_TRACE(kind);
        auto s = compile(QStringLiteral(
                             "var f: TForm; l: %1; i, at: Integer; r: String; "
                             "procedure Build; begin f := TForm.CreateNew(nil); l := %1.Create(f); l.Parent := f; "
                             "for i := 0 to 299 do l.Items.Add('r' + IntToStr(i)); l.ItemIndex := 150; end; "
                             "procedure Put; begin l.Items.Insert(at, 'n' + IntToStr(l.Count)) end; "
                             "procedure Take; begin l.Items.Delete(at) end; "
                             "procedure PastTheEnd; begin try l.Items.Insert(l.Count + 1, 'x') "
                             "except r := ExceptionMessage end end; "
                             "begin end.")
                             .arg(QLatin1String(kind))
                             .toUtf8()
                             .constData());
        s->CallFunction(QStringLiteral("Build"), Value());
        auto* list = object<ListControl>(*s, "l");
        ASSERT_NE(list, nullptr);
        QStringList lines = list->items().lines();
        std::vector<ListBoxItemObject*> taken;
        for (int i = 0; i < 300; i += 7) taken.push_back(list->item(i));
        int chosen = 150;
        const auto change = [&](const char* what, int at) {
            s->SetVariables(QStringLiteral("at"), Value(at));
            if (QByteArray(what) == "Put") {
                lines.insert(at, QStringLiteral("n%1").arg(lines.size()));
                chosen += at <= chosen;
            } else {
                lines.removeAt(at);
                chosen = at == chosen ? -1 : chosen - (at < chosen);
            }
            s->CallFunction(QString::fromLatin1(what), Value());
        };
        // At the chosen line, then many at the front, in the middle and at the end.
        change("Put", 150);
        for (int k = 0; k < 200; ++k) {
            change("Put", 0);
            change("Put", int(lines.size()) / 2);
            change("Put", int(lines.size()));
            change("Take", 0);
        }
        change("Take", int(lines.size()) - 1);
        EXPECT_EQ(list->items().lines(), lines);
        EXPECT_EQ(shownLines(*list), lines);
        EXPECT_EQ(list->ItemIndex(), chosen);
        for (ListBoxItemObject* item : taken) {
            const int at = item->Index();
            ASSERT_GE(at, 0);
            EXPECT_EQ(lines[at], item->Text());
            EXPECT_EQ(list->item(at), item);
        }
        const int count = int(lines.size());
        s->CallFunction(QStringLiteral("PastTheEnd"), Value());
        EXPECT_EQ(text(*s, "r"), QStringLiteral("List index out of bounds (%1)").arg(count + 1));
        EXPECT_EQ(list->items().Count(), count);
        // The chosen line taken out, being the last one: none is chosen.
        list->SetItemIndex(count - 1);
        change("Take", count - 1);
        EXPECT_EQ(list->ItemIndex(), -1);
        EXPECT_EQ(shownLines(*list), lines);
        delete object<FormObject>(*s, "f");
    }
}

// A line given another text by the script changes that line only, in list and combo boxes
// alike: the line chosen stays chosen, the item objects stay with their lines and show the
// new text, and a combo whose chosen line changed shows it as its text.
TEST_F(ScriptWindows, ALineGivenAnotherTextKeepsTheChoiceAndTheItemsTaken)
{
    for (const char* kind : {"TListBox", "TComboBox"}) {
        SCOPED_TRACE(kind);
        auto s = compile(QStringLiteral(
                             "var f: TForm; l: %1; it, at: TListBoxItem; r: String; n: Integer; "
                             "procedure Changed(Sender: TObject); begin n := n + 1 end; "
                             "procedure Build; begin f := TForm.CreateNew(nil); l := %1.Create(f); l.Parent := f; "
                             "l.SetBounds(0, 0, 100, 100); l.Items.CommaText := 'a,b,c,d'; l.ItemIndex := 2; "
                             "it := l.ListItems[3]; at := l.ListItems[2]; l.OnChange := @Changed end; "
                             "procedure Change; begin l.Items[3] := 'D'; l.Items[0] := 'A'; "
                             "r := IntToStr(l.ItemIndex) + IntToStr(n) + it.Text + IntToStr(it.Index) + ' '; "
                             "l.Items[2] := 'C'; r := r + IntToStr(l.ItemIndex) + at.Text + l.Selected.Text end; "
                             "begin end.")
                             .arg(QLatin1String(kind))
                             .toUtf8()
                             .constData());
        s->CallFunction(QStringLiteral("Build"), Value());
        auto* list = object<ListControl>(*s, "l");
        ASSERT_NE(list, nullptr);
        const auto rows = watchRows(modelOf(*list));
        s->CallFunction(QStringLiteral("Change"), Value());
        EXPECT_EQ(text(*s, "r"), QStringLiteral("20D3 2CC"));
        EXPECT_EQ(shownLines(*list), (QStringList{"A", "b", "C", "D"}));
        EXPECT_EQ(list->items().lines(), shownLines(*list));
        EXPECT_EQ(rows->inserted + rows->removed + rows->resets, 0);
        if (auto* combo = dynamic_cast<CustomComboBoxObject*>(list)) {
            EXPECT_EQ(combo->combo().text(), QStringLiteral("C"));
            EXPECT_EQ(text(*s, "n"), QStringLiteral("1"));
        } else {
            EXPECT_EQ(text(*s, "n"), QStringLiteral("0"));
        }
        delete object<FormObject>(*s, "f");
    }
}
