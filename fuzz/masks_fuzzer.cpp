// SPDX-License-Identifier: GPL-2.0-or-later
// The batch converter's extension mask list. The input is a mask list, a line
// feed, then a path. "*.*" takes every path, and "*" followed by a path's own
// extension takes that path.
#include "batch/FileList.h"
#include "fuzz/Harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.indexOf(QLatin1Char('\n'));
    const QString masks = split < 0 ? input : input.left(split);
    const QString path = split < 0 ? QString() : input.mid(split + 1);
    batch::MatchesMasks(path, masks);
    batch::IsInMaskList(path, masks);
    if (!batch::MatchesMasks(path, QStringLiteral("*.*"))) fuzz::Fail("\"*.*\" refused a path");
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString own = QLatin1Char('*') + (dot < 0 ? path : path.mid(dot));
    if (!own.contains(QLatin1Char(',')) && !own.contains(QLatin1Char(' ')) && !batch::MatchesMasks(path, own))
        fuzz::Fail("a path's own extension mask refused it");
    return 0;
}
