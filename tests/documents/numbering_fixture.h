#pragma once
// The four numbered archives (contracts, job sheets, quotes, delivery notes) under test:
// the program's windows created as at start, the services replaced by recording doubles,
// and each editor opened as the user opens it (the year editors on 2026).
#include "gui/doubles.h"

#include "archive/record.h"

#include <functional>

#include "qstring_printer.h"

namespace orv::test {

struct NumberedArchive {
    const char* name;
    QString file; // in the program folder
    const archive::RecordLayout* layout;
    QString numberField;
    QString numberControl;
    // A value every stored record holds besides its number, date and customer, so that
    // Save's checks pass: field, control and value.
    struct Required {
        QString field, control, value;
    };
    QList<Required> required;
};

// Contracts, job sheets, quotes and delivery notes, in this order.
const QList<NumberedArchive>& numberedArchives();

class NumberingWindowTest : public GuiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A record of the archive with the number, the date and the customer given.
    static QByteArray record(const NumberedArchive& a, const QString& number, const QString& date,
                             const QString& customer);
    // The records stored now, as values.
    QList<QStringList> stored(const NumberedArchive& a) const;
    static QString numberOf(const NumberedArchive& a, const QStringList& values);

    // The archive's editor shown as the main menu (and the year menu) shows it.
    static platform::ui::Form& open(const NumberedArchive& a);
    // Record n (1-based) loaded through First and Next.
    static void load(platform::ui::Form& editor, int n);
    // A text typed over the one a field shows.
    static void typeOver(platform::ui::Form& editor, const QString& control, const QString& text);
    // What a new card needs besides its number and date to pass Save's checks.
    static void fillNewCard(platform::ui::Form& editor, const NumberedArchive& a, const QString& customer);
    static void save(platform::ui::Form& editor);
    // The box texts shown so far, and forgets them.
    QStringList takeTexts();
};

} // namespace orv::test
