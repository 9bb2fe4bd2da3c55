// A list box filled by a script line by line: each line added reaches the box once, the
// lines shown stay those of Items, and what was chosen or taken from the box stays.
#include "fixture.h"

#include <QAbstractItemModel>
#include <QListView>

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
