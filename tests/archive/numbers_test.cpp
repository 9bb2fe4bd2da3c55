// A document never takes a number another record of its archive holds (saved meanwhile by
// another workstation, typed on a new card, or typed over a stored card's number) without
// asking; numbers compare as the numbering writes them.
#include <gtest/gtest.h>

#include <functional>

#include "archive/editor.h"
#include "doubles.h"
#include "workstations.h"

using namespace orv::archive;
using orv::test::FakeView;
using orv::test::RecordingMessages;

namespace {

using Msgs = QList<std::pair<MessageKind, QString>>;

class DocumentNumbers : public orv::test::TwoFieldArchive {
protected:
    EditorConfig config(bool numbered = false)
    {
        EditorConfig c = baseConfig();
        if (numbered) c.numberControl = u"txtNum"_qs;
        return c;
    }
    // The question of the default naming about the record holding `held`, the card's number
    // being `number`.
    static QString taken(const QString& held, const QString& number)
    {
        return numberTakenQuestion(DocumentNaming{}, {held, QString(), QString()}, number);
    }
    // Archive of `count` records numbered 1 to count.
    void numbered(int count)
    {
        QList<QStringList> records;
        for (int i = 1; i <= count; ++i) records.append({QString::number(i), u"doc"_qs});
        putRecords(records);
    }
};

} // namespace

TEST(DocumentNumberComparison, NumbersCompareAsTheNumberingWritesThem)
{
    const struct {
        const char *a, *b;
        bool same;
    } cases[] = {
        {"7", "7", true},          {"7", "07", true},         {" 007 ", "7", true},      {"7", "7/2026", true},
        {"07/2026", "7/2026", true}, {"7/2026", "7/02026", true}, {"7/2025", "7/2026", false}, {"7", "17", false},
        {"70", "7", false},        {"0", "00", true},         {"0", "", false},          {"7/", "7", false},
        {"7a", "7A", false},       {"A-7", "A-7", true},      {" A-7", "A-7 ", true},    {"7 / 2026", "7/2026", false},
        {"12345678901234567890123", "012345678901234567890123", true}, {"1/2026", "1/2026/1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sameDocumentNumber(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.same) << c.a << " | " << c.b;
        EXPECT_EQ(sameDocumentNumber(QString::fromLatin1(c.b), QString::fromLatin1(c.a)), c.same) << c.b << " | " << c.a;
    }
}

TEST(DocumentNumberComparison, QuestionsNameTheDocumentItsNumberAndYear)
{
    const DocumentNaming ddt{u"DDT"_qs, false, true};
    const DocumentNaming sheet{u"scheda di lavoro"_qs, true, true};
    const DocumentNaming contract{u"contratto"_qs, false, false};
    EXPECT_EQ(numberTakenQuestion(ddt, {u"07"_qs, u"03/02/2026"_qs, u"2026"_qs}, u" 7 "_qs),
              u"Attenzione: nell'archivio dell'anno 2026 esiste già il DDT n. 07 del 03/02/2026.\n\r\n\rSalvare "
              u"comunque un secondo DDT con il numero 7?"_qs);
    EXPECT_EQ(numberTakenQuestion(sheet, {u"3"_qs, QString(), u"2025"_qs}, u"3"_qs),
              u"Attenzione: nell'archivio dell'anno 2025 esiste già la scheda di lavoro n. 3.\n\r\n\rSalvare comunque "
              u"una seconda scheda di lavoro con il numero 3?"_qs);
    EXPECT_EQ(numberTakenQuestion(contract, {u"5"_qs, u"12/03/2025"_qs, QString()}, u"5"_qs),
              u"Attenzione: in archivio esiste già il contratto n. 5 del 12/03/2025.\n\r\n\rSalvare comunque un "
              u"secondo contratto con il numero 5?"_qs);

    EXPECT_EQ(changedElsewhereQuestion(&sheet, {u"3"_qs, u"01/02/2026"_qs, u"2026"_qs}, std::nullopt),
              u"Attenzione: dopo che la scheda di lavoro n. 3 dell'anno 2026 è stata caricata, un'altra postazione di "
              u"lavoro l'ha modificata in archivio.\n\r\n\rSalvando ora, le modifiche fatte dall'altra postazione "
              u"andranno perse. Sovrascrivere la scheda di lavoro in archivio con quella sullo schermo?"_qs);
    EXPECT_EQ(changedElsewhereQuestion(&contract, {u"5"_qs, u"12/03/2025"_qs, QString()}, QString()),
              u"Attenzione: dopo che il contratto n. 5 del 12/03/2025 è stato caricato, un'altra finestra di questa "
              u"postazione lo ha modificato in archivio.\n\r\n\rSalvando ora, quella modifica andrà persa. "
              u"Sovrascrivere il contratto in archivio con quello sullo schermo?"_qs);
    EXPECT_EQ(changedElsewhereQuestion(nullptr, {}, std::nullopt),
              u"Attenzione: dopo che la scheda corrente è stata caricata, un'altra postazione di lavoro ha modificato "
              u"la stessa scheda in archivio.\n\r\n\rSalvando ora, le modifiche fatte dall'altra postazione andranno "
              u"perse. Sovrascrivere la scheda in archivio con la scheda corrente?"_qs);
    EXPECT_EQ(changedElsewhereQuestion(nullptr, {}, u"scarico di 2%1 pezzi"_qs),
              u"Attenzione: dopo che la scheda corrente è stata caricata, un'altra finestra di questa postazione "
              u"(scarico di 2%1 pezzi) ha modificato la stessa scheda in archivio.\n\r\n\rSalvando ora, quella "
              u"modifica andrà persa. Sovrascrivere la scheda in archivio con la scheda corrente?"_qs);
}

// A new document whose number the archive already holds at Save: asked, naming the holder;
// No writes nothing and keeps the card new; Yes stores it. Archives of several sizes, the
// number in their last record, typed with a leading zero.
TEST_F(DocumentNumbers, ANewDocumentWithANumberAlreadyStoredAsksFirst)
{
    for (const int count : {1, 2, 255, 256, 257, 513}) {
        numbered(count);
        const QByteArray before = fileBytes();
        ArchiveEditor a(config(true), view, messages);
        a.blank();
        view.setText(u"txtNum"_qs, u" 0%1 "_qs.arg(count));
        view.setText(u"txtNome"_qs, u"nuovo"_qs);
        messages.shown.clear();
        messages.answers = {MessageButton::No};
        a.save();
        const QString question = taken(QString::number(count), u"0%1"_qs.arg(count));
        EXPECT_EQ(messages.shown, (Msgs{{MessageKind::Confirmation, question}})) << count;
        EXPECT_EQ(fileBytes(), before);
        EXPECT_EQ(view.position(), QString());
        EXPECT_EQ(view.text(u"txtNome"_qs), u"nuovo"_qs);

        messages.shown.clear();
        messages.answers = {MessageButton::Yes};
        a.save();
        EXPECT_EQ(messages.shown, (Msgs{{MessageKind::Confirmation, question},
                                        {MessageKind::Information, a.config().appendedInformation}}));
        EXPECT_EQ(view.position(), QString::number(count + 1));
        EXPECT_EQ(storedAt(count), QStringList({u"0%1"_qs.arg(count), "nuovo"}));
    }
}

// A stored document given the number another record holds is asked about before anything
// is written, wherever the holder lies (before or after it, across the blocks the search
// reads). No leaves the archive and the card; Yes overwrites the record only.
TEST_F(DocumentNumbers, RenumberingAStoredDocumentToATakenNumberAsksFirst)
{
    const struct {
        int count, position, holder;
        const char* typed;
    } cases[] = {{2, 2, 1, "1"},         {2, 1, 2, "2/2026"},     {3, 3, 1, "001"},
                 {257, 1, 257, "257"},   {257, 257, 256, "256"},  {300, 256, 257, "0257"},
                 {300, 257, 1, "1/2026"}, {513, 513, 512, "512"}};
    for (const auto& c : cases) {
        numbered(c.count);
        ArchiveEditor a(config(true), view, messages);
        view.setPosition(QString::number(c.position + 1));
        a.previous(); // loads record c.position
        ASSERT_EQ(view.position(), QString::number(c.position));
        const QByteArray before = fileBytes();
        view.setText(u"txtNum"_qs, QString::fromLatin1(c.typed));
        view.setText(u"txtNome"_qs, u"rinumerato"_qs);
        messages.shown.clear();
        messages.answers = {MessageButton::No};
        a.save();
        const QString question = taken(QString::number(c.holder), QString::fromLatin1(c.typed));
        EXPECT_EQ(messages.shown, (Msgs{{MessageKind::Confirmation, question}})) << c.count << " " << c.position;
        EXPECT_EQ(fileBytes(), before);
        EXPECT_EQ(view.position(), QString::number(c.position));
        EXPECT_EQ(view.text(u"txtNum"_qs), QString::fromLatin1(c.typed));

        messages.shown.clear();
        messages.answers = {MessageButton::Yes};
        a.save();
        EXPECT_EQ(messages.shown, (Msgs{{MessageKind::Confirmation, question},
                                        {MessageKind::Information, a.config().savedInformation}}));
        EXPECT_EQ(storedAt(c.position - 1), QStringList({QString::fromLatin1(c.typed), "rinumerato"}));
        EXPECT_EQ(fileBytes().size(), c.count * layout().size());
        // Saved again with the number it now shares: nothing new is asked.
        messages.shown.clear();
        a.save();
        EXPECT_EQ(messages.shown, (Msgs{{MessageKind::Information, a.config().savedInformation}}));
    }
}

// The number taken by another workstation between New and Save is seen at Save; a number
// nobody else holds, a stored card keeping its own number (written another way) and
// archives without numbers ask nothing.
TEST_F(DocumentNumbers, OnlyANumberAnotherRecordHoldsIsAskedAbout)
{
    putRecords({{u"1"_qs, u"a"_qs}});
    ArchiveEditor a(config(true), view, messages);
    a.blank();
    view.setText(u"txtNum"_qs, u"2"_qs); // proposed at New: 1 + count
    {
        FakeView otherView;
        RecordingMessages otherMessages;
        ArchiveEditor b(config(true), otherView, otherMessages);
        otherView.setText(u"txtNum"_qs, u"2"_qs);
        b.save();
        ASSERT_EQ(otherView.position(), u"2"_qs);
    }
    messages.answers = {MessageButton::No};
    a.save();
    EXPECT_EQ(messages.shown, (Msgs{{MessageKind::Confirmation, taken(u"2"_qs, u"2"_qs)}}));
    view.setText(u"txtNum"_qs, u"3"_qs);
    messages.shown.clear();
    a.save();
    view.setText(u"txtNum"_qs, u"03"_qs);
    a.save(); // over its own record, its own number written another way
    view.setText(u"txtNum"_qs, u"4"_qs);
    a.save(); // a number nobody holds
    EXPECT_EQ(messages.shown, (Msgs{{MessageKind::Information, a.config().appendedInformation},
                                    {MessageKind::Information, a.config().savedInformation},
                                    {MessageKind::Information, a.config().savedInformation}}));
    EXPECT_EQ(storedAt(2), QStringList({"4", ""}));

    ArchiveEditor plain(config(false), view, messages);
    plain.first();
    view.setText(u"txtNum"_qs, u"2"_qs);
    plain.save();
    plain.blank();
    view.setText(u"txtNum"_qs, u"1"_qs);
    messages.shown.clear();
    plain.save();
    EXPECT_EQ(messages.shown, (Msgs{{MessageKind::Information, plain.config().appendedInformation}}));
    EXPECT_EQ(fileBytes().size(), 4 * layout().size());
}

namespace {

constexpr int kRenumberRounds = 60;

} // namespace

// One workstation of DocumentNumberWorkstations: in round r it loads its own record (2r for
// "a", 2r + 1 for "b") and gives it the number 1000 + r at the same moment as the other;
// every third round "b" saves a new document with that number instead. Every question is
// answered No. Writes a line per round: "saved", "asked" or what else happened.
TEST(DocumentNumberHelperProcess, Renumbers)
{
    const auto ws = orv::test::thisWorkstation("ORV_NUMBERS_FOLDER", "ORV_NUMBERS_ME");
    if (!ws)
        GTEST_SKIP() << "runs only as a helper process of TwoWorkstationsNeverBothTakeOneNumberWithoutAQuestion";
    const QString &folder = ws->folder, &me = ws->me, &other = ws->other;
    static const RecordLayout l{{u"Numero"_qs, 30, u"txtNum"_qs}, {u"Nome"_qs, 20, u"txtNome"_qs}};
    EditorConfig c;
    c.layout = &l;
    c.archivePath = [folder] { return folder + u"/Schede.pro"_qs; };
    c.accessKinds = AccessMessageKinds::customers();
    c.numberControl = u"txtNum"_qs;
    FakeView view;
    RecordingMessages messages;
    messages.fallback = MessageButton::No;
    ArchiveEditor editor(c, view, messages);
    QFile log(folder + u"/log-"_qs + me);
    ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Text));
    for (int r = 0; r < kRenumberRounds; ++r) {
        const bool appends = me == u"b" && r % 3 == 2;
        if (appends) {
            editor.blank();
        } else {
            view.setPosition(QString::number(2 * r + (me == u"a" ? 1 : 2) + 1));
            editor.previous();
        }
        view.setText(u"txtNum"_qs, QString::number(1000 + r));
        view.setText(u"txtNome"_qs, me + QString::number(r));
        messages.shown.clear();
        ASSERT_TRUE(orv::test::meetAt(folder, u"ready-%1-"_qs.arg(r), me, other));
        editor.save();
        QString outcome = u"other"_qs;
        if (messages.shown.size() == 1 && messages.shown[0].first == MessageKind::Information)
            outcome = u"saved"_qs;
        else if (messages.shown.size() == 1 && messages.shown[0].first == MessageKind::Confirmation
                 && messages.shown[0].second.startsWith(u"Attenzione: in archivio esiste già il documento n. 1"_qs))
            outcome = u"asked"_qs;
        log.write((outcome + u'\n').toUtf8());
        log.flush();
        ASSERT_TRUE(orv::test::meetAt(folder, u"done-%1-"_qs.arg(r), me, other));
    }
}

// Two workstations giving one free number to two documents at the same moment, by
// renumbering stored ones or by saving a new one: exactly one of them gets it without a
// question, the other is asked (No) and writes nothing.
TEST_F(DocumentNumbers, TwoWorkstationsNeverBothTakeOneNumberWithoutAQuestion)
{
    numbered(2 * kRenumberRounds);
    orv::test::runWorkstations(u"DocumentNumberHelperProcess.Renumbers"_qs, u"ORV_NUMBERS_FOLDER"_qs, folder.dir.path(),
                               u"ORV_NUMBERS_ME"_qs, {u"a"_qs, u"b"_qs});
    const auto lines = [&](const char* me) { return orv::test::logLines(folder.file(u"log-"_qs + QString::fromLatin1(me))); };
    const QStringList a = lines("a"), b = lines("b");
    ASSERT_EQ(a.size(), kRenumberRounds);
    ASSERT_EQ(b.size(), kRenumberRounds);
    const qsizetype records = fileBytes().size() / layout().size();
    for (int r = 0; r < kRenumberRounds; ++r) {
        EXPECT_TRUE((a[r] == u"saved" && b[r] == u"asked") || (a[r] == u"asked" && b[r] == u"saved"))
            << r << ": " << a[r].toStdString() << " / " << b[r].toStdString();
        int holders = 0;
        for (qsizetype i = 0; i < records; ++i) holders += storedAt(i)[0] == QString::number(1000 + r);
        EXPECT_EQ(holders, 1) << r;
    }
    // New documents only where the one saving a new document got its number.
    int appended = 0;
    for (int r = 2; r < kRenumberRounds; r += 3) appended += b[r] == u"saved";
    EXPECT_EQ(records, 2 * kRenumberRounds + appended);
}
