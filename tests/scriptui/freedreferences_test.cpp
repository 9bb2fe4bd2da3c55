// A reference a script keeps after freeing its object: whatever objects are made and freed
// afterwards, and however often, it never reaches one of them.
#include "fixture.h"

#include <QTemporaryDir>

#include <cstddef>
#include <functional>
#include <new>

namespace {

// Frees the object `keep` names, then makes and frees `count` objects one after the other
// with `make`; at every one, still alive, `keep` is used. r is the number of uses that did
// not end in "Invalid object reference" (0 when every one did), then what a last use says.
QByteArray keptAcross(const char* make, int count)
{
    return QStringLiteral("var r: Variant; keep, c: TObject; i, wrong: Integer; "
                          "begin keep := %1; keep.Free; wrong := 0; "
                          "for i := 1 to %2 do begin c := %1; "
                          "try r := keep.ClassName; wrong := wrong + 1 "
                          "except if ExceptionMessage <> 'Invalid object reference' then wrong := wrong + 1 end; "
                          "c.Free end; "
                          "try r := keep.ClassName except r := ExceptionMessage end; r := IntToStr(wrong) + ' ' + r end.")
        .arg(QLatin1String(make))
        .arg(count)
        .toUtf8();
}

} // namespace

// Every kind of object a script makes goes through the same references: a freed one's
// slot, made and freed again beyond a thousand and beyond every power of two up to a
// hundred thousand times, never lets the old reference through.
TEST_F(ScriptWindows, AFreedReferenceNeverReachesANewObject)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prova.ini"));
    const struct {
        const char* make;
        int count;
    } kinds[] = {
        {"TStringList.Create", 100000},
        {"TList.Create", 5000},
        {"TMemoryStream.Create", 5000},
        {"TFileStream.Create(Path, fmCreate)", 2100},
        {"TIniFile.Create(Path)", 5000},
        {"TMemIniFile.Create('')", 2100},
        {"TfsXMLDocument.Create", 5000},
        {"TfsXMLItem.Create", 5000},
        {"TComponent.Create(nil)", 5000},
        {"TfsRectF.Create", 5000},
        {"TBitmap.Create(2, 2)", 2100},
        {"TButton.Create(nil)", 2100},
        {"TForm.CreateNew(nil)", 2100},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.make);
        auto s = std::make_unique<orv::script::TfsScript>();
        s->AddRTTI();
        s->AddVariable(QStringLiteral("Path"), QStringLiteral("String"), Value(path));
        s->SetLines(orv::script::fsTextToLines(QString::fromUtf8(keptAcross(kind.make, kind.count))));
        ASSERT_TRUE(s->Compile()) << s->ErrorMsg().toStdString();
        s->Execute();
        EXPECT_EQ(text(*s, "r"), QStringLiteral("0 Invalid object reference"));
    }
}

// The lines of a list or a combo box are lent to scripts, which may not free them. Once the
// box is gone, an object made where its lines were is a script's own like any other: its
// Free frees it, and a reference kept past that Free is invalid.
TEST_F(ScriptWindows, AnObjectMadeWhereALentOneWasIsNotLent)
{
    const std::function<ListControl*(void*)> boxes[] = {
        [](void* at) { return new (at) ListBoxObject; },
        [](void* at) { return new (at) ComboBoxObject; },
    };
    for (const auto& make : boxes) {
        alignas(std::max_align_t) std::byte place[sizeof(ListBoxObject) + sizeof(ComboBoxObject)];
        ListControl* box = make(place);
        SCOPED_TRACE(box->ClassName().toStdString());
        void* lines = &box->items();
        EXPECT_TRUE(isLent(&box->items()));
        box->~ListControl();
        auto* later = new (lines) StringList;
        EXPECT_FALSE(isLent(later));
        later->~StringList();
    }
}
