// --strings in the real process: standard input through a pipe gives the rows the file gives,
// in both encodings, across the chunks the pass reads.

#include "cli/cli_process.h"

#include <gtest/gtest.h>

namespace {

TEST(QuarvelProcess, StringsOfAPipeAreThoseOfTheFile) {
    for (const char* encoding : {"all", "utf16le"}) {
        SCOPED_TRACE(encoding);
        const QStringList args = {QStringLiteral("--strings"), QStringLiteral("--encoding"), QString::fromLatin1(encoding)};
        const ProcessRun file = Start(args + QStringList{QStringLiteral("/bin/bash")});
        const ProcessRun piped = Shell(QStringLiteral("cat /bin/bash | \"$Q\" \"$@\" -"), args + QStringList{});
        ASSERT_TRUE(file.finished && piped.finished);
        EXPECT_EQ(file.status, 0) << file.err.toStdString();
        EXPECT_EQ(piped.status, 0) << piped.err.toStdString();
        EXPECT_GT(file.out.count('\n'), 20);  // bash holds a few dozen UTF-16LE runs, thousands of ASCII ones
        EXPECT_EQ(piped.out, file.out);
    }
}

}  // namespace
