// A report with a script prepared again and again, as a window showing it does: the
// report's script object is cleared and compiled anew each time, and the memory it holds
// stays where the first preparations left it.
#include "layouts.h"

#include "report/model/bands.h"
#include "report/model/report.h"
#include "script/core/vm.h"

#include <malloc.h>

#include <gtest/gtest.h>

using namespace orv::report;

namespace {

struct ScriptReuseTest : orv::report::test::LayoutFixture {};

qint64 heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks) + qint64(m.hblkhd);
}

} // namespace

TEST_F(ScriptReuseTest, AReportWithAScriptPreparedAThousandTimesKeepsItsMemoryFlat)
{
    auto* voci = rows(QStringLiteral("Voci"), {{{"Nome", "Caldaia"}}, {{"Nome", "Antenna"}}, {{"Nome", "Lavatrice"}}});
    auto* master = band<TfrxMasterData>(QStringLiteral("Riga"), 100);
    master->SetDataSet(voci);
    auto* nome = memo(master, QStringLiteral("Nome"), QStringLiteral("[Voci.\"Nome\"]"));
    nome->SetOnAfterData(QStringLiteral("NomeOnAfterData"));
    // Some two hundred statements: a leak of each compile would show within the cycles.
    QString text = QStringLiteral("var Conta, k: Integer; t: String;\r\n"
                                  "procedure NomeOnAfterData(Sender: TfrxComponent);\r\n"
                                  "begin\r\n  Conta := Conta + 1;\r\n"
                                  "  Nome.Text := IntToStr(Conta) + ' ' + Trim(Nome.Text);\r\nend;\r\n"
                                  "begin\r\n  Conta := 0; t := '';\r\n");
    for (int n = 0; n < 60; ++n)
        text += QStringLiteral("  for k := 1 to 2 do t := t + IntToStr(k); if Length(t) > 50 then t := ''; "
                               "try Conta := Conta + %1 - %1 finally k := 0 end;\r\n")
                    .arg(n);
    text += QStringLiteral("end.");
    report->ScriptText()->SetText(text);

    auto prepare = [&] {
        ASSERT_TRUE(report->PrepareReport(true)) << report->Errors()->Text().toStdString();
        ASSERT_EQ(texts(), (QStringList{QStringLiteral("1 Caldaia"), QStringLiteral("2 Antenna"),
                                        QStringLiteral("3 Lavatrice")}));
    };
    for (int n = 0; n < 20; ++n)
        prepare();
    const qint64 heap = heapInUse();
    const int codes = orv::script::vm::liveCodeBlocks();
    for (int n = 0; n < 1000; ++n)
        prepare();
    EXPECT_EQ(orv::script::vm::liveCodeBlocks(), codes);
    EXPECT_LT(heapInUse() - heap, qint64(4) << 20);
}
