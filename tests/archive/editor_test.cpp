/*
 * Checks ArchiveEditor against a four-field card layout stored in a temporary program folder, with
 * a FakeView standing in for the window and RecordingMessages collecting each box shown. Each test
 * writes cards straight to the file with store(), runs editor commands, and then checks the view's
 * texts, checks, focus and position, the messages, and the raw file bytes. The position lives in
 * the lblPosizione text: empty means a card not yet in the archive, and "1" is the first record.
 * takeMessages() empties the record between steps, so each expectation sees only the boxes of the
 * commands since the last call.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

#include "archive/editor.h"
#include "doubles.h"

using namespace orv::archive;
using orv::test::FakeView;
using orv::test::RecordingMessages;

namespace {

// Field widths 10, 2, 20 and 3 fix the record size that the tests use to slice the file; the Flag
// field is shown as the chkFlag check box, and a days value longer than 3 characters is stored cut
// to "123".
const RecordLayout& editorCardLayout()
{
    static const RecordLayout l{{u"Nome"_qs, 10, u"txtNome"_qs},
                                {u"Flag"_qs, 2, u"chkFlag"_qs, FieldKind::Flag},
                                {u"File01"_qs, 20, u"lblFile01"_qs},
                                {u"Giorni"_qs, 3, u"txtGiorni"_qs}};
    return l;
}

class Editor : public ::testing::Test {
protected:
    // editor is declared after folder, view and messages, so it is built once they exist; its
    // archivePath callback reads `this` only when a command runs.
    Editor() : editor(makeConfig(), view, messages) {}

    EditorConfig makeConfig()
    {
        EditorConfig s;
        s.layout = &editorCardLayout();
        s.archivePath = [this] { return path(); };
        s.firstControl = u"txtNome"_qs;
        // blank() writes "0" into txtGiorni rather than leaving it empty, and duplicate() empties
        // lblFile01 while the other fields stay as they are.
        s.blankDefaults.insert(u"txtGiorni"_qs, u"0"_qs);
        s.duplicateClears = {u"lblFile01"_qs};
        return s;
    }

    QString path() const { return folder.file(u"Schede.pro"_qs); }

    // Rewrites the whole archive; a card with fewer values than fields is encoded with the
    // remaining fields empty.
    void store(const QList<QStringList>& cards)
    {
        QByteArray all;
        for (const QStringList& c : cards)
            all += editorCardLayout().encode(c);
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(all);
    }
    void storeThree() { store({{u"uno"_qs}, {u"due"_qs}, {u"tre"_qs}}); }

    QByteArray fileBytes() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QList<std::pair<MessageKind, QString>> takeMessages() { return std::exchange(messages.shown, {}); }

    orv::test::ProgramFolder folder;
    FakeView view;
    RecordingMessages messages;
    ArchiveEditor editor;
};

using Msgs = QList<std::pair<MessageKind, QString>>;
// The box that every navigation command shows on an archive with no records.
const Msgs kEmptyInfo{{MessageKind::Information, kEmptyArchiveMessage}};

} // namespace

TEST_F(Editor, BlankCardTakesDesignedDefaults)
{
    // Each text, including the position "4", and the check box must be emptied, the default
    // applied and the focus moved to firstControl.
    view.texts = {{u"txtNome"_qs, u"x"_qs}, {u"lblFile01"_qs, u"f"_qs}, {u"lblPosizione"_qs, u"4"_qs}};
    view.checked = {u"chkFlag"_qs};
    editor.blank();
    EXPECT_EQ(view.text(u"txtNome"_qs), QString());
    EXPECT_EQ(view.text(u"lblFile01"_qs), QString());
    EXPECT_EQ(view.text(u"txtGiorni"_qs), u"0"_qs);
    EXPECT_EQ(view.position(), QString());
    EXPECT_TRUE(view.checked.isEmpty());
    EXPECT_EQ(view.focus, u"txtNome"_qs);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(Editor, NavigationOnAnEmptyArchive)
{
    // The first command of a fresh installation creates the empty archive.
    editor.first();
    // The archive is created with zero length rather than left missing, and the position "7" is
    // kept through the failed commands.
    EXPECT_TRUE(QFile::exists(path()));
    EXPECT_EQ(QFile(path()).size(), 0);
    EXPECT_EQ(takeMessages(), kEmptyInfo);

    view.setPosition(u"7"_qs);
    editor.last();
    EXPECT_EQ(takeMessages(), kEmptyInfo);
    editor.first();
    EXPECT_EQ(takeMessages(), kEmptyInfo);
    EXPECT_EQ(view.position(), u"7"_qs);

    // At position "1" Previous does nothing, even on an emptied archive.
    view.setPosition(u"1"_qs);
    // At "1" Previous returns before reading the file, so no box appears even though the archive
    // is empty.
    editor.previous();
    EXPECT_TRUE(takeMessages().isEmpty());
    view.setPosition(QString());
    editor.previous();
    EXPECT_EQ(takeMessages(), kEmptyInfo);

    view.setPosition(u"3"_qs);
    editor.next();
    // Next from "3" on an empty archive empties the position as well as showing the box.
    EXPECT_EQ(view.position(), QString());
    EXPECT_EQ(takeMessages(), kEmptyInfo);
}

TEST_F(Editor, NavigationTable)
{
    storeThree();
    // An empty `from` is a new card: Next, Previous and First all load record 1 and Last loads
    // record 3, and " 2 " shows that the position is trimmed before it is read.
    const struct {
        const char* from;
        void (ArchiveEditor::*command)();
        const char* to; // nullptr: nothing happens
    } cases[] = {
        {"", &ArchiveEditor::next, "1"},     {"", &ArchiveEditor::previous, "1"},
        {"", &ArchiveEditor::first, "1"},    {"", &ArchiveEditor::last, "3"},
        {"1", &ArchiveEditor::previous, nullptr}, {"3", &ArchiveEditor::next, nullptr},
        {"2", &ArchiveEditor::previous, "1"}, {"2", &ArchiveEditor::next, "3"},
        {"1", &ArchiveEditor::first, "1"},   {"3", &ArchiveEditor::last, "3"},
        {" 2 ", &ArchiveEditor::next, "3"},
    };
    const char* names[] = {"", "uno", "due", "tre"};
    for (const auto& c : cases) {
        view.texts = {{u"lblPosizione"_qs, QString::fromLatin1(c.from)}, {u"txtNome"_qs, u"edited"_qs}};
        (editor.*c.command)();
        const QString where = QString::fromLatin1(c.from);
        if (c.to) {
            EXPECT_EQ(view.position(), QString::fromLatin1(c.to)) << where.toStdString();
            // names is indexed by the expected position, so "3" must load "tre"; a refused move
            // must leave "edited" and the old position untouched.
            EXPECT_EQ(view.text(u"txtNome"_qs), QString::fromLatin1(names[atoi(c.to)])) << where.toStdString();
        } else {
            EXPECT_EQ(view.text(u"txtNome"_qs), u"edited"_qs) << where.toStdString();
            EXPECT_EQ(view.position(), where);
        }
        EXPECT_TRUE(takeMessages().isEmpty()) << where.toStdString();
    }
}

TEST_F(Editor, LoadingFollowsTheFlagRule)
{
    // Only "Sì" checks the box and "No" clears it; the lowercase "si" and an empty value leave it
    // as the previous card left it.
    store({{u"a"_qs, u"Sì"_qs}, {u"b"_qs, u"No"_qs}, {u"c"_qs, u"si"_qs}, {u"d"_qs, QString()}});
    editor.first();
    EXPECT_TRUE(view.isChecked(u"chkFlag"_qs));
    editor.next(); // "No" clears
    EXPECT_FALSE(view.isChecked(u"chkFlag"_qs));
    view.setChecked(u"chkFlag"_qs, true);
    editor.next(); // neither word: the box stays as it was
    EXPECT_TRUE(view.isChecked(u"chkFlag"_qs));
    editor.next();
    EXPECT_TRUE(view.isChecked(u"chkFlag"_qs));
    view.setChecked(u"chkFlag"_qs, false);
    editor.previous();
    EXPECT_FALSE(view.isChecked(u"chkFlag"_qs));
}

TEST_F(Editor, SaveAppendsANewCardAndOverwritesAStoredOne)
{
    storeThree();
    const QByteArray before = fileBytes();
    // A new card is appended as record 4: the name is trimmed, "12345" is cut to the field's 3
    // characters, the checked box is stored as "Sì" and the file field stays empty.
    view.texts = {{u"txtNome"_qs, u"  quattro  "_qs}, {u"txtGiorni"_qs, u"12345"_qs}};
    view.checked = {u"chkFlag"_qs};
    editor.save();
    EXPECT_EQ(view.position(), u"4"_qs);
    EXPECT_EQ(takeMessages(), (Msgs{{MessageKind::Information, u"La scheda corrente è stata inserita in archivio."_qs}}));
    const qint64 s = editorCardLayout().size();
    EXPECT_EQ(fileBytes().left(3 * s), before);
    EXPECT_EQ(fileBytes().mid(3 * s), editorCardLayout().encode({u"quattro"_qs, u"Sì"_qs, QString(), u"123"_qs}));

    // Saving at position "2" overwrites only bytes s to 2s; the unchecked box becomes "No", and
    // the file keeps four records.
    view.setPosition(u"2"_qs);
    view.setText(u"txtNome"_qs, u"DUE"_qs);
    view.checked.clear();
    editor.save();
    EXPECT_EQ(view.position(), u"2"_qs);
    EXPECT_EQ(takeMessages(),
              (Msgs{{MessageKind::Information, u"Le modifiche apportate alla scheda corrente sono state salvate in archivio."_qs}}));
    const QByteArray after = fileBytes();
    EXPECT_EQ(after.size(), 4 * s);
    EXPECT_EQ(after.left(s), before.left(s));
    EXPECT_EQ(after.mid(s, s), editorCardLayout().encode({u"DUE"_qs, u"No"_qs, QString(), u"123"_qs}));
    EXPECT_EQ(after.mid(2 * s, s), before.mid(2 * s, s));
}

TEST_F(Editor, SaveAfterAPartialLastRecordReplacesIt)
{
    storeThree();
    // Appending "rotto" leaves 3s+5 bytes; the save writes the new card at offset 3s, over the
    // fragment, so the file ends at exactly 4s and the card is record 4.
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("rotto");
    f.close();
    view.setText(u"txtNome"_qs, u"nuovo"_qs);
    editor.save();
    EXPECT_EQ(view.position(), u"4"_qs);
    EXPECT_EQ(fileBytes().size(), 4 * editorCardLayout().size());
    editor.last();
    EXPECT_EQ(view.text(u"txtNome"_qs), u"nuovo"_qs);
}

TEST_F(Editor, ChecksRunBeforeTheArchiveIsOpened)
{
    EditorConfig s = makeConfig();
    int runs = 0;
    // The check returns false, so save stops before the archive is opened: the file is never
    // created, and only the check's own warning and focus remain.
    s.checks = [&](ArchiveEditor& e) {
        ++runs;
        e.messages().show(MessageKind::Warning, u"Attenzione: manca il nome."_qs);
        e.view().setFocus(u"txtNome"_qs);
        return false;
    };
    ArchiveEditor checked(s, view, messages);
    view.setFocus(u"txtGiorni"_qs);
    checked.save();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(view.focus, u"txtNome"_qs);
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_EQ(takeMessages(), (Msgs{{MessageKind::Warning, u"Attenzione: manca il nome."_qs}}));
}

// A character the archive's code page lacks would be stored as "?": Save names it and its
// field, writes nothing, new card or stored one, and puts the focus on the field.
TEST_F(Editor, SaveRefusesACharacterTheArchiveCannotHold)
{
    // Cases cover a new card and stored positions 2 and 3; the expected focus is "txt" followed by
    // the field name, so txtNome or txtGiorni.
    storeThree();
    const QByteArray before = fileBytes();
    const struct {
        const char* position;
        const char* name;
        const char* days;
        const char* field;
        const char* shown; // how the message shows the character
    } cases[] = {
        {"", "Erd\u0151s", "1", "Nome", "\u0151"},
        {"2", "\u03a9 srl", "1", "Nome", "\u03a9"},
        {"", "Rossi", "x\U0001F600", "Giorni", "\U0001F600"},  // a pair, both units
        {"3", "Rossi\u0085", "1", "Nome", "U+0085"},             // a character that shows nothing
    };
    for (const auto& c : cases) {
        view.texts = {{u"lblPosizione"_qs, QString::fromUtf8(c.position)},
                      {u"txtNome"_qs, QString::fromUtf8(c.name)},
                      {u"txtGiorni"_qs, QString::fromUtf8(c.days)}};
        view.focus.clear();
        editor.save();
        EXPECT_EQ(takeMessages(),
                  (Msgs{{MessageKind::Warning,
                         u"Attenzione: il carattere \"%1\" del campo \"%2\" non pu\u00f2 essere archiviato.\n\r\n\r"
                         u"La scheda non \u00e8 stata salvata. Correggere il valore e premere di nuovo Salva."_qs
                             .arg(QString::fromUtf8(c.shown), QString::fromUtf8(c.field))}}))
            << c.name;
        EXPECT_EQ(view.focus, u"txt"_qs + QString::fromUtf8(c.field)) << c.name;
        EXPECT_EQ(fileBytes(), before) << c.name;
        EXPECT_EQ(view.position(), QString::fromUtf8(c.position)) << c.name;
    }
    // Every character the code page holds is stored as it reads back.
    view.texts = {{u"lblPosizione"_qs, u"2"_qs}, {u"txtNome"_qs, u"\u00e0\u20ac\u0152\u00ff\u0081"_qs}};
    editor.save();
    EXPECT_EQ(takeMessages().value(0).first, MessageKind::Information);
    editor.first();
    editor.next();
    EXPECT_EQ(view.text(u"txtNome"_qs), u"\u00e0\u20ac\u0152\u00ff\u0081"_qs);
}

TEST_F(Editor, FailuresShowTheAccessMessageAndKeepTheCard)
{
    storeThree();
    // A position that is not a number fails the command like an unreadable archive.
    for (auto command : {&ArchiveEditor::next, &ArchiveEditor::previous, &ArchiveEditor::save}) {
        view.texts = {{u"lblPosizione"_qs, u"x"_qs}, {u"txtNome"_qs, u"mio"_qs}};
        (editor.*command)();
        EXPECT_EQ(takeMessages(), (Msgs{{MessageKind::Error, kArchiveAccessMessage}}));
        EXPECT_EQ(view.text(u"txtNome"_qs), u"mio"_qs);
        EXPECT_EQ(view.position(), u"x"_qs);
    }
    // A position past the end does not extend the archive.
    const QByteArray before = fileBytes();
    // With three records, saving at "9" fails with the same box and leaves the file the same
    // length.
    view.setPosition(u"9"_qs);
    editor.save();
    EXPECT_EQ(takeMessages(), (Msgs{{MessageKind::Error, kArchiveAccessMessage}}));
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(Editor, ReadOnlyArchiveKeepsANewCardNew)
{
    storeThree();
    const QByteArray before = fileBytes();
    // The folder stays writable while the file is read-only; the save and the load that follow run
    // inside the Unprivileged block.
    chmod(QFile::encodeName(folder.dir.path()).constData(), 0755);
    chmod(QFile::encodeName(path()).constData(), 0444);
    EditorConfig s = makeConfig();
    // The warehouse kinds turn both access failures into warnings; the new card keeps its empty
    // position and the file is unchanged.
    s.accessKinds = AccessMessageKinds::warehouse();
    ArchiveEditor warehouse(s, view, messages);
    view.setText(u"txtNome"_qs, u"nuovo"_qs);
    {
        const orv::test::Unprivileged nobody;
        warehouse.save();
        warehouse.first();
    }
    EXPECT_EQ(view.position(), QString());
    EXPECT_EQ(takeMessages(), (Msgs{{MessageKind::Warning, kArchiveAccessMessage},
                                    {MessageKind::Warning, kArchiveAccessMessage}}));
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(Editor, DuplicateTurnsAStoredCardIntoANewOne)
{
    // On a card with no position, duplicate refuses with a warning and changes nothing.
    editor.duplicate();
    EXPECT_EQ(takeMessages(),
              (Msgs{{MessageKind::Warning, u"Attenzione: la duplicazione di una scheda può avvenire soltanto dopo che "
                                            u"questa è stata inserita in archivio."_qs}}));

    store({{u"a"_qs}, {u"b"_qs}, {u"c"_qs}, {u"quarta"_qs, u"Sì"_qs, u"allegato.pdf"_qs, u"5"_qs}});
    editor.last();
    view.setFocus(u"txtGiorni"_qs);
    // duplicate empties the position and lblFile01, keeps the other fields and moves the focus to
    // txtNome; the following save appends record 5 and leaves record 4 byte for byte as it was.
    editor.duplicate();
    EXPECT_EQ(view.position(), QString());
    EXPECT_EQ(view.text(u"lblFile01"_qs), QString());
    EXPECT_EQ(view.text(u"txtNome"_qs), u"quarta"_qs);
    EXPECT_EQ(view.focus, u"txtNome"_qs);
    EXPECT_EQ(takeMessages(), (Msgs{{MessageKind::Information,
                                     u"E' ora possibile apportare le proprie modifiche alla scheda corrente.\n\r\n\r"
                                     u"Al termine premere Salva per inserire la scheda in archivio."_qs}}));
    const QByteArray fourth = fileBytes().mid(3 * editorCardLayout().size());
    editor.save();
    EXPECT_EQ(view.position(), u"5"_qs);
    EXPECT_EQ(fileBytes().mid(3 * editorCardLayout().size(), editorCardLayout().size()), fourth);
    EXPECT_EQ(fileBytes().mid(4 * editorCardLayout().size()), editorCardLayout().encode({u"quarta"_qs, u"Sì"_qs, QString(), u"5"_qs}));
}

TEST(AccessMessageKinds, TableByWindowAndCommand)
{
    using K = MessageKind;
    using C = EditorCommand;
    // The order here must match the expected lists below, so in firstAndSaveWarn the second and
    // fourth entries are Save and First.
    const C all[] = {C::New, C::Save, C::Duplicate, C::First, C::Previous, C::Next, C::Last};
    const auto kinds = [&](const AccessMessageKinds& k) {
        QList<K> r;
        for (C c : all)
            r.append(k.of(c));
        return r;
    };
    const QList<K> allErrors(7, K::Error);
    EXPECT_EQ(kinds(AccessMessageKinds::customers()), allErrors);
    EXPECT_EQ(kinds(AccessMessageKinds::schedule()), allErrors);
    EXPECT_EQ(kinds(AccessMessageKinds::warehouse()), QList<K>(7, K::Warning));
    const QList<K> firstAndSaveWarn{K::Error, K::Warning, K::Error, K::Warning, K::Error, K::Error, K::Error};
    EXPECT_EQ(kinds(AccessMessageKinds::contracts()), firstAndSaveWarn);
    EXPECT_EQ(kinds(AccessMessageKinds::jobSheets()), firstAndSaveWarn);
    EXPECT_EQ(kinds(AccessMessageKinds::quotesAndDeliveries()), firstAndSaveWarn);
}
