/*
 * Gives the export tests a grid that logs its export notifications, a temporary folder, and
 * helpers that move cell texts and file bytes in and out. A test fills the grid, lets it write to
 * a path in the folder, and compares the bytes and the log. Grid and folder are new for each test.
 */
#pragma once
// A grid with its export notifications recorded, and files in a temporary folder.
#include "grid/core/base/ProGrid.h"
#include "tests/common/TestSupport.h"
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

class TExportGrid : public TProStringGrid
{
public:
    explicit TExportGrid(TComponent *AOwner = nullptr) : TProStringGrid(AOwner) {}

    // Grows with each export and is not cleared here, so compare it before exporting again.
    std::vector<std::pair<TGridExportState, int>> Exports;

protected:
    void ExportNotification(TGridExportState AState, int ARow) override { Exports.push_back({AState, ARow}); }
};

class ExportTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    TExportGrid g;

    QString Path(const QString &name) const { return dir.filePath(name); }

    QString WriteBytes(const QString &name, const QByteArray &bytes) const
    {
        // Closed by its destructor on return, so the bytes are flushed before the caller uses the
        // path.
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return Path(name);
    }

    QByteArray ReadBytes(const QString &name) const
    {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return f.readAll();
    }

    // Rows of texts, the first row first; the grid takes their size.
    void Fill(const std::vector<QStringList> &rows)
    {
        // The first row sets the column count, so there must be at least one row and none longer
        // than it.
        g.SetRowCount(int(rows.size()));
        g.SetColCount(int(rows[0].size()));
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < rows[size_t(r)].size(); ++c)
                g.SetCells(c, r, rows[size_t(r)][c]);
    }

    std::vector<QStringList> Contents()
    {
        std::vector<QStringList> rows;
        for (int r = 0; r < g.RowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < g.ColCount(); ++c)
                row << g.Cells(c, r);
            rows.push_back(row);
        }
        return rows;
    }
};
