// The customer finder over archives of many sizes, driven with real keys and clicks: the
// list holds exactly the lines of the cards that meet the criterion, in the lists' order
// (equal lines in archive order), find-in-list walks them, the print gets every line and
// a double click loads the card the chosen line was built from. The sizes cross the
// blocks the archive is read in and the blocks the lines are packed in.
#include "window_fixture.h"

#include "customers/trovaclienti.h"
#include "platform/core/text.h"
#include "systemcounts.h"

#include <QListView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

using namespace orv::customers;
using namespace orv::platform::ui;

using namespace orv::platform::ui;
using orv::test::CustomerWindowTest;

namespace {

// Cards whose lines mix what the order must get right: case, accented letters, leading
// blanks, digits and underscores, names longer than their column, notes with characters
// beyond Latin-1 (two bytes each in the list) and cards that give the same line.
QList<TCliente> cardsFor(int count)
{
    static const char* const names[] = {"Rossi Mario", "rossi mario", "ROSSI Anna", "Rossini", "  Rossi Luca",
                                        "_Rossi", "9 Rossi", "Èrossi", "Bianchi", "Verdi Rosa", "",
                                        "Ferraris Costruzioni Meccaniche Nord Ovest", "Zeta"};
    static const char* const notes[] = {"", "nota", "prezzo 10 €", "“citata”", "cliente storico"};
    QList<TCliente> cards;
    quint32 seed = 7u + quint32(count);
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (int i = 0; i < count; ++i) {
        TCliente c;
        c.Cliente = QString::fromUtf8(names[next() % std::size(names)]);
        // Few distinct phone numbers: many cards give the same line.
        c.Recapito = QString::number(next() % 3);
        c.Marca = next() % 2 ? u"Caldex"_qs : u"caldex"_qs;
        c.Matricola = next() % 4 ? QString() : u"M-%1"_qs.arg(next() % 5);
        c.Note = QString::fromUtf8(notes[next() % std::size(notes)]);
        cards.append(c);
    }
    return cards;
}

struct Listed {
    QString line;
    int position; // 1-based place of the card in the archive
};

// What the list must show: the lines of the cards whose name holds `criterion` (A-Z
// case folded), sorted by the lists' comparison, equal lines in archive order.
QList<Listed> expectedLines(const QList<TCliente>& cards, const QString& criterion)
{
    QList<Listed> out;
    for (int i = 0; i < cards.size(); ++i)
        if (orv::platform::containsAZ(cards[i].Cliente, criterion)) out.append({RigaTrovaClienti(cards[i]), i + 1});
    std::stable_sort(out.begin(), out.end(),
                     [](const Listed& a, const Listed& b) { return orv::platform::compareTextAZ(a.line, b.line) < 0; });
    return out;
}

// Brings the line into view, selects it with a click and double-clicks it, as a user does.
void doubleClickRow(ListBox& box, int row)
{
    auto* w = box.listWidget();
    w->doItemsLayout();
    w->scrollToItem(w->item(row));
    const QPoint at(20, w->visualItemRect(w->item(row)).center().y());
    QTest::mouseClick(w->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(w->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

class FinderSizesTest : public CustomerWindowTest {
protected:
    void inFinder(std::function<void(TfrmTrovaClienti&)> script)
    {
        modal.scripts[u"frmTrovaClienti"_qs] = [script](Form& f) { script(static_cast<TfrmTrovaClienti&>(f)); };
        click(editor().cmdTrova);
        ASSERT_EQ(modal.shown.count(u"frmTrovaClienti"_qs), 1);
        modal.shown.clear();
    }
    static void search(TfrmTrovaClienti& f, const QString& criterion)
    {
        keys(f, criterion);
        QTest::mousePress(f.btnCerca.widget(), Qt::LeftButton);
        QTest::mouseRelease(f.btnCerca.widget(), Qt::LeftButton);
    }
};

TEST_F(FinderSizesTest, ListOrderFindPrintAndDoubleClickAtManySizes)
{
    // Around the 64 cards read at a time, and past the first block of packed lines.
    for (int count : {1, 2, 63, 64, 65, 130, 997, 9000}) {
        SCOPED_TRACE(count);
        const QList<TCliente> cards = cardsFor(count);
        writeArchive(cards);
        for (const QString& criterion : {u"ROSS"_qs, QString()}) {
            SCOPED_TRACE(criterion.toStdString());
            const QList<Listed> expected = expectedLines(cards, criterion);
            QStringList lines;
            for (const Listed& l : expected) lines << l.line;
            if (expected.isEmpty()) continue;
            // The row of the last card of the archive among those listed, and rows spread
            // over the list.
            int lastCard = 0;
            for (int r = 0; r < expected.size(); ++r)
                if (expected[r].position > expected[lastCard].position) lastCard = r;
            for (int row : {0, int(expected.size()) / 2, int(expected.size()) - 1, lastCard}) {
                inFinder([&](TfrmTrovaClienti& f) {
                    search(f, criterion);
                    ASSERT_EQ(f.lstRecords.count(), expected.size());
                    EXPECT_EQ(f.lblTrovate.text(), u"Il presente riepilogo contiene %1 schede."_qs.arg(expected.size()));
                    EXPECT_EQ(f.lstRecords.itemsText(), lines);

                    // Find-in-list: "€" is on the wide lines only; each press moves to the
                    // next line holding it and wraps after the last.
                    QList<int> holding;
                    for (int r = 0; r < lines.size(); ++r)
                        if (lines[r].contains(u"€")) holding << r;
                    f.txtTrova.setFocus();
                    keys(f, u"€"_qs);
                    key(f, Qt::Key_Return);
                    ASSERT_EQ(f.focusedControl(), &f.btnTrova);
                    const int presses = int(std::min<qsizetype>(holding.size() + 1, 6));
                    for (int p = 0; p < presses && !holding.isEmpty(); ++p) {
                        click(f.btnTrova);
                        EXPECT_EQ(f.lstRecords.itemIndex(), holding[p % holding.size()]) << p;
                    }

                    click(f.btnStampa);
                    EXPECT_EQ(prints.lines, lines);

                    doubleClickRow(f.lstRecords, row);
                    EXPECT_FALSE(f.isVisible());
                });
                EXPECT_EQ(editor().lblPosizione.text(), QString::number(expected[row].position));
                EXPECT_EQ(editor().txtCliente.text(), orv::platform::trimmed(cards[expected[row].position - 1].Cliente));
                EXPECT_EQ(editor().txtNote.text(), cards[expected[row].position - 1].Note);
                if (count > 100 && row != 0) break; // one double click away from the top is enough
            }
        }
    }
    EXPECT_TRUE(messages.calls.empty());
}

// Lists as long as the rows in sight and around it, and none: every row is shown in the
// lists' order, find-in-list stops on the first line holding the text, and a double click
// on the last row, brought into view, loads its card.
TEST_F(FinderSizesTest, ListsAroundTheRowsInSight)
{
    int page = 0;
    writeArchive(cardsFor(1));
    inFinder([&](TfrmTrovaClienti& f) {
        search(f, QString());
        auto* w = f.lstRecords.listWidget();
        w->doItemsLayout();
        page = w->viewport()->height() / std::max(1, w->sizeHintForRow(0));
        f.close();
    });
    ASSERT_GT(page, 2);
    for (int count : {0, 1, 2, page - 1, page, page + 1, 2 * page + 1}) {
        SCOPED_TRACE(count);
        const QList<TCliente> cards = cardsFor(count);
        writeArchive(cards);
        const QList<Listed> expected = expectedLines(cards, QString());
        QStringList lines;
        for (const Listed& l : expected) lines << l.line;
        editor().lblPosizione.setText(u"-"_qs);
        messages.calls.clear();
        inFinder([&](TfrmTrovaClienti& f) {
            search(f, QString());
            ASSERT_EQ(f.lstRecords.count(), count);
            EXPECT_EQ(f.lblTrovate.text(), u"Il presente riepilogo contiene %1 schede."_qs.arg(count));
            EXPECT_EQ(f.lstRecords.itemsText(), lines);

            // The text of the last line, upper-cased: the first line holding it.
            const QString wanted = count > 0 ? orv::platform::upperAZ(orv::platform::trimmed(lines.last())) : u"x"_qs;
            int first = -1;
            for (int r = 0; r < lines.size() && first < 0; ++r)
                if (orv::platform::containsAZ(lines[r], wanted)) first = r;
            f.txtTrova.setFocus();
            keys(f, wanted);
            click(f.btnTrova);
            if (count == 0) {
                ASSERT_EQ(messages.calls.size(), 1u);
                EXPECT_EQ(messages.last().text, u"Ricerca non applicabile: la lista non contiene nessuna voce."_qs);
                EXPECT_EQ(f.lstRecords.itemIndex(), -1);
            } else {
                EXPECT_TRUE(messages.calls.empty());
                EXPECT_EQ(f.lstRecords.itemIndex(), first);
                doubleClickRow(f.lstRecords, count - 1);
                EXPECT_FALSE(f.isVisible());
            }
        });
        if (count > 0) {
            EXPECT_EQ(editor().lblPosizione.text(), QString::number(expected.last().position));
            EXPECT_EQ(editor().txtNote.text(), cards[expected.last().position - 1].Note);
        } else {
            EXPECT_EQ(editor().lblPosizione.text(), u"-"_qs);
        }
    }
}

// A long list keeps the end of each long line in a temporary file: the list shows, finds,
// prints and loads exactly as with every line in memory. Notes of many lengths around
// what stays in memory, some of them equal for longer than it, and characters beyond
// Latin-1 in the part that goes aside.
TEST_F(FinderSizesTest, LongNotesKeptAsideListFindPrintAndLoadAsTheirCards)
{
    orv::platform::PackedLines::setAsideFrom(1);
    QList<TCliente> cards = cardsFor(700);
    for (int i = 0; i < cards.size(); ++i) {
        // Up to the note's 250 characters.
        QString note = QString(40 + (i * 37) % 190, QChar(u'a' + i % 3));
        if (i % 5 == 0)
            note += u" prezzo 10 € "_qs + QString::number(i) + u"."_qs;
        cards[i].Note = note;
    }
    writeArchive(cards);
    const QList<Listed> expected = expectedLines(cards, QString());
    QStringList lines;
    for (const Listed& l : expected) lines << l.line;
    // A line two thirds down whose note ends with a price.
    int row = int(expected.size()) * 2 / 3;
    while ((expected[row].position - 1) % 5 != 0)
        ++row;
    inFinder([&](TfrmTrovaClienti& f) {
        search(f, QString());
        ASSERT_EQ(f.lstRecords.count(), expected.size());
        EXPECT_EQ(f.lstRecords.itemsText(), lines);
        // The last words of a note lie in the file: find-in-list still stops on its line.
        const QString wanted = u"10 € "_qs + QString::number(expected[row].position - 1) + u"."_qs;
        ASSERT_TRUE(lines[row].endsWith(wanted));
        f.txtTrova.setFocus();
        keys(f, wanted);
        click(f.btnTrova);
        EXPECT_EQ(f.lstRecords.itemIndex(), row);
        click(f.btnStampa);
        EXPECT_EQ(prints.lines, lines);
        doubleClickRow(f.lstRecords, row);
        EXPECT_FALSE(f.isVisible());
    });
    orv::platform::PackedLines::setAsideFrom(0);
    EXPECT_EQ(editor().lblPosizione.text(), QString::number(expected[row].position));
    EXPECT_EQ(editor().txtNote.text(), cards[expected[row].position - 1].Note);
    EXPECT_TRUE(messages.calls.empty());
}

// Condominium cards: the same name, no phone and no serial number, one boiler make, notes
// that begin alike: their lines agree past their first 128 characters, which is what a
// long list keeps of a line in memory. The notes end in a number of the card's own.
QList<TCliente> condominiumCards(int count)
{
    QList<TCliente> cards;
    for (int i = 0; i < count; ++i) {
        TCliente c;
        c.Cliente = u"Condominio %1"_qs.arg(QChar(u'A' + i % 7));
        c.Marca = u"Termo Plus"_qs;
        c.Note = u"Amministratore: Studio Tecnico Associato, scala %1, "_qs.arg(i % 3)
                 + QString(130 + i % 60, QChar(u'a' + i % 5)) + u" n. %1"_qs.arg((i * 7919) % count);
        cards.append(c);
    }
    return cards;
}

// A long list of such cards sorts and finds through its lines reading the temporary file
// a large piece at a time: the search reads the archive and the file's parts in passes,
// and a press of Trova for a text no line holds goes through the file once, where a line
// at a time took a read for every line (thousands here).
TEST_F(FinderSizesTest, LinesAgreeingPastWhatIsHeldSortAndFindReadingTheFileInPieces)
{
    orv::platform::PackedLines::setAsideFrom(1);
    const QList<TCliente> cards = condominiumCards(6000);
    writeArchive(cards);
    const QList<Listed> expected = expectedLines(cards, QString());
    QStringList lines;
    for (const Listed& l : expected) lines << l.line;
    // The archive is read a megabyte at a time.
    const qint64 archiveReads = qint64(cards.size()) * TCliente::kSize / (1 << 20) + 1;
    inFinder([&](TfrmTrovaClienti& f) {
        qint64 before = orv::test::readCalls();
        ASSERT_GE(before, 0);
        search(f, QString());
        const qint64 searchReads = orv::test::readCalls() - before;
        ASSERT_EQ(f.lstRecords.itemsText(), lines);
        const qint64 aside = f.lstRecords.listWidget()->lineModel()->lines().bytesAside();
        ASSERT_GT(aside, qint64(1) << 20);
        const qint64 pieces = aside / (1 << 20) + 2;
        // One pass over the file for the sort, however far past what is held the lines agree.
        EXPECT_LE(searchReads, archiveReads + pieces + 8);
        // The rows drawn read their lines, one read each.
        auto* w = f.lstRecords.listWidget();
        const qint64 inSight = w->viewport()->height() / std::max(1, w->sizeHintForRow(0)) + 2;
        f.txtTrova.setFocus();
        keys(f, u"nessuna nota"_qs);
        before = orv::test::readCalls();
        click(f.btnTrova);
        EXPECT_LE(orv::test::readCalls() - before, pieces + inSight);
        EXPECT_EQ(f.lstRecords.itemIndex(), 0);
        // A text at the end of one note, in the part kept aside.
        const int row = int(lines.size()) / 3;
        const QString wanted = lines[row].right(12);
        f.txtTrova.setText(QString());
        f.txtTrova.setFocus();
        keys(f, wanted);
        click(f.btnTrova);
        int first = 0;
        while (!orv::platform::containsAZ(lines[first], wanted))
            ++first;
        EXPECT_EQ(f.lstRecords.itemIndex(), first);
        f.close();
    });
    orv::platform::PackedLines::setAsideFrom(0);
    EXPECT_TRUE(messages.calls.empty());
}

// However many such cards a search lists, each pass of the sort over the temporary file
// gives every line waiting for it enough characters for two levels of keys or more: with
// the sort's window made small, lists of cards around where it runs out sort as their
// lines, reading the file for every thirty-two characters the lines agree in at most.
TEST_F(FinderSizesTest, LongListsOfAgreeingLinesSortInFewPassesOverTheFile)
{
    orv::platform::PackedLines::setAsideFrom(1);
    constexpr qsizetype kWindow = 128 << 10;
    orv::platform::PackedLines::setSortWindow(kWindow, 0);
    for (const int count : {3000, 4096, 4400, 12000}) {
        SCOPED_TRACE(count);
        const QList<TCliente> cards = condominiumCards(count);
        writeArchive(cards);
        QStringList lines;
        for (const Listed& l : expectedLines(cards, QString()))
            lines << l.line;
        const qint64 archiveReads = qint64(cards.size()) * TCliente::kSize / (1 << 20) + 1;
        inFinder([&](TfrmTrovaClienti& f) {
            const qint64 before = orv::test::readCalls();
            ASSERT_GE(before, 0);
            search(f, QString());
            const qint64 reads = orv::test::readCalls() - before;
            ASSERT_EQ(f.lstRecords.itemsText(), lines);
            const qint64 aside = f.lstRecords.listWidget()->lineModel()->lines().bytesAside();
            // A pass for every thirty-two characters of the longest line past what is held.
            qsizetype longest = 0;
            for (const QString& l : lines)
                longest = std::max(longest, l.size());
            const qint64 passes = (longest - 128 + 31) / 32;
            EXPECT_LE(reads, archiveReads + passes * (aside / (1 << 20) + 1) + 3);
            f.close();
        });
    }
    orv::platform::PackedLines::setSortWindow(0, 0);
    orv::platform::PackedLines::setAsideFrom(0);
    EXPECT_TRUE(messages.calls.empty());
}

// A file-size limit below what the temporary file of a long list needs: the program goes
// on where the write is refused (the signal the system sends for it would end the
// process), the lines the file refused stay in memory, and the list and its count are
// whole. Run in a process of its own, started as the program starts, so that the limit and
// the signal's handling are the program's own.
TEST_F(FinderSizesTest, ALongListUnderAFileSizeLimitIsListedWhole)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QList<TCliente> cards = cardsFor(6000);
    for (int i = 0; i < cards.size(); ++i)
        cards[i].Note = QString(180 + i % 50, QChar(u'a' + i % 26)) + QString::number(i);
    writeArchive(cards);
    const QList<Listed> expected = expectedLines(cards, QString());
    QStringList lines;
    for (const Listed& l : expected) lines << l.line;
    // Nothing at all, and less than the first megabyte written at once.
    for (const rlim_t limit : {rlim_t(0), rlim_t(300000)}) {
        SCOPED_TRACE(limit);
        EXPECT_EXIT(
            {
                orv::platform::PackedLines::setAsideFrom(1);
                rlimit small{};
                ::getrlimit(RLIMIT_FSIZE, &small);
                small.rlim_cur = limit;
                ::setrlimit(RLIMIT_FSIZE, &small);
                bool whole = false;
                inFinder([&](TfrmTrovaClienti& f) {
                    search(f, QString());
                    whole = f.lstRecords.itemsText() == lines
                            && f.lblTrovate.text() == u"Il presente riepilogo contiene 6000 schede."_qs
                            && f.lstRecords.listWidget()->lineModel()->lines().bytesAside() <= qint64(limit);
                    f.close();
                });
                std::fflush(stdout);
                std::_Exit(whole && messages.calls.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

} // namespace
