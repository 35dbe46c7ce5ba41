#pragma once
// A test that must run on another screen or display runs the test program again with Env and
// only the tests Filter names, and expects every one of them to run and pass.
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>

inline void ExpectRerunPasses(const QProcessEnvironment &Env, const QString &Filter, int TimeoutMs)
{
    QProcess run;
    run.setProcessEnvironment(Env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + Filter});
    ASSERT_TRUE(run.waitForFinished(TimeoutMs));
    const QString out = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("SKIPPED"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ]"))) << out.toStdString();
}
