// Two workstations in a quote row's article import on the same article: each has searched
// and picked the article's line before the other unloads, so the line the second holds
// shows a stock that is no more. Every unload is applied exactly once against the stock as
// it is then, or refused with the stock warning: none is dropped without a word.
#include "window_fixture.h"
#include "workstations.h"

#include "kit/windowtable.h"
#include "warehouse/importamagazzino.h"

#include <QFile>
#include <QThread>

using namespace orv::warehouse;
using orv::test::article;
using orv::test::clickLine;
using orv::test::documentEditor;
using orv::test::logLines;
using orv::test::meetAt;
using orv::test::WarehouseWindowTest;
using orv::platform::ui::numbered;

namespace {

// Who presses "Importa articolo e aggiorna giacenza" first; Together: both at once.
enum class Order { AFirst, BFirst, Together };

struct Round {
    int stock, a, b; // in tenths of a piece
    Order order;
};

// Quantities swept against the stock: below it, up to it, past it, for the first and the
// second to press, and both at the same moment.
const QList<Round>& rounds()
{
    static const QList<Round> all = [] {
        QList<Round> r;
        r.append({100, 20, 40, Order::AFirst}); // 10 -> 8 -> 4
        const int stock = 50;
        int n = 0;
        for (const int first : {0, 10, 25, 40, 50, 60})
            for (const int delta : {-5, 0, 5}) {
                const int second = std::max(0, stock - std::min(first, stock) + delta);
                r.append({stock, first, second, n++ % 2 ? Order::BFirst : Order::AFirst});
            }
        for (const auto& [a, b] : {std::pair{20, 30}, {25, 30}, {50, 50}, {10, 40}, {30, 30}, {0, 0}})
            r.append({stock, a, b, Order::Together});
        return r;
    }();
    return all;
}

QString tenths(int t) { return t % 10 ? u"%1,%2"_qs.arg(t / 10).arg(t % 10) : QString::number(t / 10); }

QString code(int round) { return u"ART-%1"_qs.arg(round, 2, 10, QChar(u'0')); }

bool waitFor(const QString& path)
{
    for (int i = 0; i < 90000 && !QFile::exists(path); ++i) QThread::msleep(1);
    return QFile::exists(path);
}

// Whether the unloads applied can come of the two pressing in some order.
bool possible(const Round& r, bool aApplied, bool bApplied)
{
    for (const bool aFirst : {true, false}) {
        int stock = r.stock;
        bool applied[2] = {false, false};
        for (int step = 0; step < 2; ++step) {
            const bool isA = (step == 0) == aFirst;
            const int q = isA ? r.a : r.b;
            if (q <= stock) {
                stock -= q;
                applied[isA ? 0 : 1] = true;
            }
        }
        if (applied[0] == aApplied && applied[1] == bApplied) return true;
    }
    return false;
}

class ImportWorkstations : public WarehouseWindowTest {};

} // namespace

// One workstation ("a" or "b", ORV_IMPORT_ME) on the folder ORV_IMPORT_FOLDER: for each
// round, the import of a quote row searches the round's article, picks its line, types the
// quantity, and presses the update command when its turn comes. A line per round: "applied",
// "refused" (the stock warning, the dialog still open) or what else happened.
TEST_F(ImportWorkstations, HelperWorkstation)
{
    const auto ws = orv::test::thisWorkstation("ORV_IMPORT_FOLDER", "ORV_IMPORT_ME");
    if (!ws) GTEST_SKIP() << "runs only as a helper process of ImportWorkstations";
    const QString &folder = ws->folder, &me = ws->me, &other = ws->other;
    orv::platform::setProgramFolder(folder);
    std::unique_ptr<orv::platform::ui::Form> quote = documentEditor(u"frmPreventivi"_qs);
    orv::kit::setStartWindow(quote->objectName(), quote.get());
    QFile log(folder + u"/log-"_qs + me);
    ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Text));
    for (qsizetype n = 0; n < rounds().size(); ++n) {
        const Round& r = rounds()[n];
        const bool first = (r.order == Order::AFirst) == (me == u"a");
        const int row = int(n % 30) + 1;
        const QString mark = u"-%1-"_qs.arg(n);
        messages.clear();
        bool stayed = false;
        modal.scripts[u"frmImportaMagazzino"_qs] = [&](orv::platform::ui::Form& f) {
            auto& d = static_cast<TfrmImportaMagazzino&>(f);
            d.txtCodice.setFocus();
            keys(d, code(int(n)));
            click(d.btnCerca);
            clickLine(d.lstRecords, 0);
            d.txtQuant.setFocus();
            d.txtQuant.selectAll();
            keys(d, tenths(me == u"a" ? r.a : r.b));
            ASSERT_TRUE(meetAt(folder, u"ready"_qs + mark, me, other));
            if (r.order != Order::Together && !first) {
                ASSERT_TRUE(waitFor(folder + u"/unloaded"_qs + mark));
            }
            click(d.btnAggiorna);
            if (r.order != Order::Together && first) {
                QFile done(folder + u"/unloaded"_qs + mark);
                ASSERT_TRUE(done.open(QIODevice::WriteOnly));
            }
            stayed = d.isVisible();
            if (stayed) click(d.btnChiudi);
        };
        orv::warehouse::importArticle(quote.get(), numbered(u"pre_art_"_qs, row), QString());
        const QString filled = quote->control<orv::platform::ui::Edit>(numbered(u"txtCodice"_qs, row)).text();
        QString outcome = u"other: "_qs + messages.texts().join(u" | "_qs);
        if (!stayed && messages.calls.empty() && filled == code(int(n)))
            outcome = u"applied"_qs;
        else if (stayed && messages.texts() == QStringList{TfrmImportaMagazzino::kAboveStock} && filled.isEmpty())
            outcome = u"refused"_qs;
        log.write((outcome + u'\n').toUtf8());
        log.flush();
        ASSERT_TRUE(meetAt(folder, u"done"_qs + mark, me, other));
    }
    orv::kit::setStartWindow(quote->objectName(), nullptr);
}

TEST_F(ImportWorkstations, EveryUnloadIsAppliedOnceOrRefusedWithAMessage)
{
    QList<TArticolo> articles;
    for (qsizetype n = 0; n < rounds().size(); ++n)
        articles.append(article({{&TArticolo::Codice, code(int(n)).toLatin1().constData()},
                                 {&TArticolo::Descrizione, "Ricambio"},
                                 {&TArticolo::Costo, "1"},
                                 {&TArticolo::Prezzo, "5,00"},
                                 {&TArticolo::Giacenza, tenths(rounds()[n].stock).toLatin1().constData()}}));
    writeArchive(articles);
    orv::test::runWorkstations(u"ImportWorkstations.HelperWorkstation"_qs, u"ORV_IMPORT_FOLDER"_qs, folder.path(),
                               u"ORV_IMPORT_ME"_qs, {u"a"_qs, u"b"_qs});
    const auto lines = [&](const char* me) { return logLines(folder.filePath(u"log-"_qs + QString::fromLatin1(me))); };
    const QStringList byA = lines("a"), byB = lines("b");
    ASSERT_EQ(byA.size(), rounds().size());
    ASSERT_EQ(byB.size(), rounds().size());
    const QList<TArticolo> after = stored();
    ASSERT_EQ(after.size(), rounds().size());
    for (qsizetype n = 0; n < rounds().size(); ++n) {
        const Round& r = rounds()[n];
        SCOPED_TRACE(testing::Message() << "round " << n << ": stock " << r.stock << ", " << r.a << " and " << r.b);
        for (const QString& outcome : {byA[n], byB[n]})
            EXPECT_TRUE(outcome == u"applied" || outcome == u"refused") << outcome.toStdString();
        const bool aApplied = byA[n] == u"applied", bApplied = byB[n] == u"applied";
        if (r.order == Order::Together) {
            EXPECT_TRUE(possible(r, aApplied, bApplied));
        } else {
            // In turn: the first against the stock, the second against what the first left.
            const bool aFirst = r.order == Order::AFirst;
            const int q1 = aFirst ? r.a : r.b, q2 = aFirst ? r.b : r.a;
            const bool applied1 = q1 <= r.stock, applied2 = q2 <= r.stock - (applied1 ? q1 : 0);
            EXPECT_EQ(aFirst ? aApplied : bApplied, applied1);
            EXPECT_EQ(aFirst ? bApplied : aApplied, applied2);
        }
        EXPECT_EQ(after[n].Giacenza, tenths(r.stock - (aApplied ? r.a : 0) - (bApplied ? r.b : 0)));
    }
}
