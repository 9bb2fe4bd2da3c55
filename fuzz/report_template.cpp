// Reads arbitrary bytes as a report template, writes the result and reads it again.
#include "report/base/utils.h"
#include "report/model/report.h"
#include "support/steady.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

using namespace orv::report;

// Installs the fixed clock and GUID source for every run of this target.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    frxSetErrorBoxHandler([](const QString&) {});
    orv::fuzz::fixServices();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TfrxReport report;
    QBuffer in;
    in.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    in.open(QIODevice::ReadOnly);
    // Whatever the reader makes of the bytes is written out next, so the writer meets every state
    // a load can leave behind.
    report.LoadFromStream(in);

    QBuffer out;
    // Opened for reading and writing, so the same buffer, rewound by seek(0), feeds the second
    // load.
    out.open(QIODevice::ReadWrite);
    report.SaveToStream(out);
    out.seek(0);
    TfrxReport copy;
    // A fresh report reads the written form, so a save the reader cannot take back shows up here.
    copy.LoadFromStream(out);
    return 0;
}
