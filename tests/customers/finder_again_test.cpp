// The customer finder opened again and again over cards with long notes: each search
// writes the ends of its lines where the search before it did (the list's temporary file
// outlives the window that made it). Every list, longer or shorter than the one before,
// shows, finds and prints exactly its own lines.
#include "window_fixture.h"

#include "customers/trovaclienti.h"
#include "platform/core/packedlines.h"
#include "platform/core/text.h"

#include <algorithm>

using namespace orv::customers;
using namespace orv::platform::ui;
using orv::test::CustomerWindowTest;

namespace {

// Notes long enough to go aside and of many lengths, each ending in the card's number;
// a name with "Rossi" on every third card.
QList<TCliente> cardsWithLongNotes(int count)
{
    QList<TCliente> cards;
    for (int i = 0; i < count; ++i) {
        TCliente c;
        c.Cliente = (i % 3 ? u"Bianchi %1"_qs : u"Rossi %1"_qs).arg(i % 17);
        c.Recapito = QString::number(i % 5);
        c.Marca = u"Caldex"_qs;
        c.Note = QString(90 + (i * 37) % 140, QChar(u'a' + i % 7)) + (i % 4 ? u" € "_qs : u" \t "_qs)
                 + u"scheda %1."_qs.arg(i);
        cards.append(c);
    }
    return cards;
}

class FinderAgainTest : public CustomerWindowTest {
protected:
    void SetUp() override
    {
        CustomerWindowTest::SetUp();
        orv::platform::PackedLines::setAsideFrom(1);
    }
    void TearDown() override
    {
        orv::platform::PackedLines::setAsideFrom(0);
        CustomerWindowTest::TearDown();
    }

    // Opens the finder from the editor, searches for `criterion` on the customer's name and
    // checks the list, a find in it and its print; the window is then closed.
    void searchAndCheck(const QList<TCliente>& cards, const QString& criterion)
    {
        QStringList lines;
        QList<int> cardOf;
        for (int i = 0; i < cards.size(); ++i)
            if (orv::platform::containsAZ(cards[i].Cliente, criterion)) {
                lines << RigaTrovaClienti(cards[i]);
                cardOf << i;
            }
        QList<int> rows(lines.size());
        std::iota(rows.begin(), rows.end(), 0);
        std::stable_sort(rows.begin(), rows.end(),
                         [&](int a, int b) { return orv::platform::compareTextAZ(lines[a], lines[b]) < 0; });
        QStringList sorted;
        for (int r : rows) sorted << lines[r];
        // A line low in the list, found by the end of its note (in the temporary file).
        const int row = int(sorted.size()) * 3 / 4;
        const QString wanted = u"scheda %1."_qs.arg(cardOf[rows[row]]);

        modal.scripts[u"frmTrovaClienti"_qs] = [&](Form& form) {
            auto& f = static_cast<TfrmTrovaClienti&>(form);
            keys(f, criterion);
            QTest::mousePress(f.btnCerca.widget(), Qt::LeftButton);
            QTest::mouseRelease(f.btnCerca.widget(), Qt::LeftButton);
            ASSERT_EQ(f.lstRecords.count(), sorted.size());
            EXPECT_EQ(f.lstRecords.itemsText(), sorted);
            f.txtTrova.setFocus();
            keys(f, wanted);
            click(f.btnTrova);
            EXPECT_EQ(f.lstRecords.itemIndex(), row);
            click(f.btnStampa);
            EXPECT_EQ(prints.lines, sorted);
            click(f.btnChiudi);
            EXPECT_FALSE(f.isVisible());
        };
        click(editor().cmdTrova);
        ASSERT_EQ(modal.shown.count(u"frmTrovaClienti"_qs), 1);
        modal.shown.clear();
    }
};

TEST_F(FinderAgainTest, EachSearchListsFindsAndPrintsItsOwnLines)
{
    const QList<TCliente> cards = cardsWithLongNotes(1500);
    writeArchive(cards);
    // Every card, a third of them (shorter), every card again (longer), then a smaller
    // archive: fewer lines than any list before.
    for (const QString& criterion : {QString(), u"Rossi"_qs, QString()}) {
        SCOPED_TRACE(criterion.toStdString());
        searchAndCheck(cards, criterion);
    }
    const QList<TCliente> fewer = cardsWithLongNotes(40);
    writeArchive(fewer);
    searchAndCheck(fewer, QString());
    EXPECT_TRUE(messages.calls.empty());
}

} // namespace
