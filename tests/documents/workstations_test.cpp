// Two program instances on one folder, for every numbered archive: both give one free
// number to a document at the same moment (each renumbering a stored one, or one of them
// saving a new one). One gets it; the other is asked and, answering No, writes nothing.
#include "numbering_fixture.h"
#include "workstations.h"

#include <QFile>

using namespace orv::test;
using orv::platform::ui::Form;
using orv::platform::ui::Image;

namespace {

constexpr int kRounds = 9;

class NumberingWorkstations : public NumberingWindowTest {};

} // namespace

// One instance ("a" or "b", in ORV_NUMBERING_ME) on the folder of ORV_NUMBERING_FOLDER. In
// round r of each archive, "a" loads record 2r + 1 and "b" record 2r + 2 (every third
// round "b" makes a new document instead); both type the number 100 + r and press Save
// together, answering No to any question. A line per round tells what happened.
TEST_F(NumberingWorkstations, HelperInstance)
{
    const auto ws = thisWorkstation("ORV_NUMBERING_FOLDER", "ORV_NUMBERING_ME");
    if (!ws) GTEST_SKIP() << "runs only as a helper process of NumberingWorkstations";
    const QString &folder = ws->folder, &me = ws->me, &other = ws->other;
    orv::platform::setProgramFolder(folder);
    for (const NumberedArchive& a : numberedArchives()) {
        QFile log(folder + u"/log-%1-%2"_qs.arg(QString::fromLatin1(a.name), me));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Text));
        Form& editor = open(a);
        for (int r = 0; r < kRounds; ++r) {
            if (me == u"b" && r % 3 == 2) {
                click(editor.control<Image>(u"cmdNuovo"_qs));
                fillNewCard(editor, a, u"Nuovo"_qs);
            } else {
                load(editor, 2 * r + (me == u"a" ? 1 : 2));
            }
            typeOver(editor, a.numberControl, QString::number(100 + r));
            messages.clear();
            messages.answers = {orv::platform::ui::mrNo};
            const QString round = u"%1-%2-"_qs.arg(QString::fromLatin1(a.name)).arg(r);
            ASSERT_TRUE(meetAt(folder, u"ready-"_qs + round, me, other));
            save(editor);
            QString outcome = u"other: "_qs + messages.texts().join(u" | "_qs);
            if (messages.calls.size() == 1 && messages.last().kind == MessageCall::Information)
                outcome = u"saved"_qs;
            else if (messages.calls.size() == 1 && messages.last().kind == MessageCall::Confirmation
                     && messages.last().text.contains(u" esiste già "_qs)
                     && messages.last().text.endsWith(u"con il numero %1?"_qs.arg(100 + r)))
                outcome = u"asked"_qs;
            messages.answers.clear();
            log.write((outcome + u'\n').toUtf8());
            log.flush();
            ASSERT_TRUE(meetAt(folder, u"done-"_qs + round, me, other));
        }
        editor.close();
    }
}

TEST_F(NumberingWorkstations, TwoInstancesNeverBothTakeOneNumberWithoutAQuestion)
{
    for (const NumberedArchive& a : numberedArchives()) {
        QByteArray bytes;
        for (int i = 1; i <= 2 * kRounds; ++i)
            bytes += record(a, QString::number(i), u"10/01/2026"_qs, u"Cliente %1"_qs.arg(i));
        writeFile(a.file, bytes);
    }
    runWorkstations(u"NumberingWorkstations.HelperInstance"_qs, u"ORV_NUMBERING_FOLDER"_qs, folder.path(),
                    u"ORV_NUMBERING_ME"_qs, {u"a"_qs, u"b"_qs});
    for (const NumberedArchive& a : numberedArchives()) {
        SCOPED_TRACE(a.name);
        const auto lines = [&](const char* me) {
            return logLines(folder.filePath(u"log-%1-%2"_qs.arg(QString::fromLatin1(a.name), QString::fromLatin1(me))));
        };
        const QStringList byA = lines("a"), byB = lines("b");
        ASSERT_EQ(byA.size(), kRounds);
        ASSERT_EQ(byB.size(), kRounds);
        const QList<QStringList> records = stored(a);
        int appended = 0;
        for (int r = 0; r < kRounds; ++r) {
            EXPECT_TRUE((byA[r] == u"saved" && byB[r] == u"asked") || (byA[r] == u"asked" && byB[r] == u"saved"))
                << r << ": " << byA[r].toStdString() << " / " << byB[r].toStdString();
            int holders = 0;
            for (const QStringList& rec : records) holders += numberOf(a, rec) == QString::number(100 + r);
            EXPECT_EQ(holders, 1) << r;
            appended += r % 3 == 2 && byB[r] == u"saved";
        }
        EXPECT_EQ(records.size(), 2 * kRounds + appended);
    }
}
