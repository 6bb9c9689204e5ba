// SPDX-License-Identifier: GPL-2.0-or-later
// fill-option-values TEMPLATE OUTPUT: copies TEMPLATE to OUTPUT with the
// values of glyphorizer-cli's options put in from its table of options
// (cli/Options.h), so the bash completion offers what the tool takes:
//   %OPTION_VALUES%   the arms of `case $prev in`, one per option with values
#include <QFile>
#include <QString>
#include <cstdio>

#include "cli/Options.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fill-option-values TEMPLATE OUTPUT\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "fill-option-values: cannot read %s\n", argv[1]);
        return 1;
    }
    QString text = QString::fromUtf8(in.readAll());
    text.replace(QStringLiteral("%OPTION_VALUES%"), cli::CompletionCases());
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text.toUtf8()) < 0 || !out.flush()) {
        std::fprintf(stderr, "fill-option-values: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
