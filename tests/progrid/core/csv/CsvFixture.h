/*
 * Gives a CSV test its grid, a temporary folder, and helpers that move bytes and cell text between
 * them. Writing, reading and path building share one default file name, so a save and the check
 * after it meet in the same file. The grid records its export notifications in call order. Google
 * Test builds a new fixture object for every test, so neither cells nor files carry over.
 */
#pragma once
// A grid with its notifications recorded, and files written to and read from a temporary folder.
#include "grid/core/base/ProGrid.h"
#include "framework/rtl/CodePage.h"
#include "tests/common/TestSupport.h"
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

class TCsvGrid : public TProStringGrid
{
public:
    explicit TCsvGrid(TComponent *AOwner = nullptr) : TProStringGrid(AOwner) {}
    using TProStringGrid::FMaxRowCount;

    std::vector<std::pair<TGridExportState, int>> Exports;

protected:
    void ExportNotification(TGridExportState AState, int ARow) override { Exports.push_back({AState, ARow}); }
};

class CsvTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    TCsvGrid g;

    QString Path(const QString &name = QStringLiteral("t.csv")) const { return dir.filePath(name); }

    // The file is closed as f leaves scope, so the bytes are on disk before the caller opens the
    // returned path.
    QString WriteBytes(const QByteArray &bytes, const QString &name = QStringLiteral("t.csv"))
    {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return Path(name);
    }

    QByteArray ReadBytes(const QString &name = QStringLiteral("t.csv")) const
    {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // Loads Windows-1252 text after clearing the grid.
    void Load(const QString &text, int maxRows = -1)
    {
        g.Clear();
        g.LoadFromCSV(WriteBytes(StringToAnsi(text)), maxRows);
    }

    QStringList Row(int r)
    {
        QStringList out;
        for (int c = 0; c < g.ColCount(); ++c)
            out << g.Cells(c, r);
        return out;
    }

    // Takes the column count from the first row, so rows must hold at least one.
    void Fill(const std::vector<QStringList> &rows)
    {
        g.SetRowCount(int(rows.size()));
        g.SetColCount(int(rows[0].size()));
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                g.SetCells(c, r, rows[r][c]);
    }
};
