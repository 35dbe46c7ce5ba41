// The weights dialog as a user works it by keys: weights typed into the table, saved, the table
// reset and the file opened again, for site titles in any script; and the table it rebuilds after
// a file that held more columns.
#include "tests/tarvix/niche/Fixture.h"
#include "tests/common/AccessibleGrid.h"
#include "tests/common/WindowClicks.h"

#include <QStringList>
#include <vector>

namespace niche_weights {

// The table as a screen reader reads it: rows joined by "/", cells by "|".
QString Heard() { return AccessibleTableShape(NicheOverlapUserDefined->SitesWeightsGrid->Widget()); }

QString Table(const QStringList &Titles, const QStringList &Weights)
{
    QStringList rows{QStringLiteral("Sites|Weights")};
    for (qsizetype i = 0; i < Titles.size(); ++i) rows << Titles[i] + '|' + Weights[i];
    return rows.join('/');
}

// One of the dialog's commands by its Alt key, as the user reaches it.
void Command(Qt::Key Key) { userKey(Key, Qt::AltModifier); }

} // namespace niche_weights

class WeightsFile : public NicheFixture
{
protected:
    static TNicheOverlapUserDefined *u() { return NicheOverlapUserDefined; }
    static TStringGrid *sites() { return NicheOverlapUserDefined->SitesWeightsGrid; }
    static void Edit(const std::function<void()> &Step) { WhileShown(u(), [] { u()->ShowModal(); }, Step); }
    // The main grid with three resource states of these titles, as a data file of this name.
    void Data(const QStringList &Titles, const QString &File)
    {
        SetMatrix({{"1", "0", "2"}, {"0", "1", "1"}});
        for (int c = 1; c <= 3; ++c) Tarvix->MainGrid->SetCells(c, 0, Titles[c - 1]);
        Tarvix->FileName = Path(File);
    }
};

TEST_F(WeightsFile, TypedWeightsSavedResetAndReopenedAreTheSameTitlesAndWeights)
{
    using namespace niche_weights;
    const QByteArray utf8Mark("\xEF\xBB\xBF");
    const struct
    {
        const char *Name;
        QStringList Titles, Weights;
        // The file's bytes, where the case shows how they are written.
        QByteArray Bytes;
    } cases[] = {
        {"blanks", {"Plot 1", "Plot 2", "Plot 3"}, {"2", "0.5", "1"},
         "Sites Weights\r\n\"Plot 1\" 2\r\n\"Plot 2\" 0.5\r\n\"Plot 3\" 1\r\n"},
        {"quotes", {"\"Ridge\"", "say \"hi\" there", "a\"b"}, {"3", "1.5", "0.25"},
         "Sites Weights\r\n\"\"\"Ridge\"\"\" 3\r\n\"say \"\"hi\"\" there\" 1.5\r\n\"a\"\"b\" 0.25\r\n"},
        {"Windows-1252", {"Ñandú", "Café", "Zoë"}, {"4", "2", "1"},
         "Sites Weights\r\n\xD1" "and\xFA 4\r\nCaf\xE9 2\r\nZo\xEB 1\r\n"},
        {"Hebrew", {"חלקה א", "נחל", "הר גבוה"}, {"2", "4", "8"}, {}},
        {"Arabic", {"موقع 1", "واحة", "جبل"}, {"1.25", "2", "0.5"}, {}},
        {"Japanese", {"区画1", "森 の 奥", "川"}, {"5", "0.1", "10"}, {}},
        {"mixed", {"Plot \"א\"", "واحة, 2", "川 ß"}, {"7", "6", "5"}, {}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ++n;
        Data(c.Titles, QStringLiteral("data%1.txt").arg(n));
        const QString file = Path(QStringLiteral("weights%1.txt").arg(n));
        TUiScript ui;
        ui.FileNameNext(file).FileNameNext(file);
        QString typed, reset, reopened;
        int columns = 0;
        bool closed = false;
        Edit([&] {
            activateWindowOf(sites()->Widget());
            const TRect cell = sites()->CellRect(1, 1);
            windowClick(sites()->ClientWidget(), QPoint(cell.Left + 5, cell.Top + 5));
            for (const QString &w : c.Weights) {
                userTypes(w);
                userKey(Qt::Key_Return);
                userKey(Qt::Key_Down);
            }
            typed = Heard();
            Command(Qt::Key_S);
            Command(Qt::Key_D);
            reset = Heard();
            Command(Qt::Key_O);
            reopened = Heard();
            columns = sites()->ColCount();
            Command(Qt::Key_U);
            closed = u()->ModalResult() != mrNone;
        });
        EXPECT_EQ(typed, Table(c.Titles, c.Weights));
        EXPECT_EQ(reset, Table(c.Titles, {"1.0", "1.0", "1.0"}));
        EXPECT_EQ(reopened, Table(c.Titles, c.Weights));
        EXPECT_EQ(columns, 2);
        EXPECT_TRUE(closed);
        EXPECT_TRUE(Tarvix->UserDefined);
        std::vector<double> weights;
        for (const QString &w : c.Weights) weights.push_back(w.toDouble());
        EXPECT_EQ(u()->Weights(), weights);
        EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join('|').toStdString();
        const QByteArray bytes = Read(QStringLiteral("weights%1.txt").arg(n));
        if (!c.Bytes.isEmpty()) EXPECT_EQ(bytes, c.Bytes);
        else EXPECT_TRUE(bytes.startsWith(utf8Mark)) << bytes.toStdString();
    }
}

// A file of more columns than the table's two (one saved with unquoted titles, or written by
// another program) leaves none of them after Reset Defaults or after another data file is opened:
// both give the table of the data's own sites afresh.
TEST_F(WeightsFile, ResetAndAnotherDataFileLeaveNoColumnOfAFileRead)
{
    using namespace niche_weights;
    Data({"Plot 1", "Plot 2", "Plot 3"}, QStringLiteral("plots.txt"));
    Write("unquoted.txt", "Sites Weights \r\nPlot 1 2 \r\nPlot 2 0.5 \r\nPlot 3 1.0 \r\n");
    // Its short rows show nothing of the file read before.
    Write("short.txt", "Sites Weights note\r\nA 3\r\nB 4 x\r\nC 5\r\n");
    const QString other = Write("other.txt", "species t1 t2\r\nsp1 1 0\r\nsp2 0 1\r\n");
    TUiScript ui;
    ui.FileNameNext(Path("unquoted.txt")).FileNameNext(Path("short.txt")).FileNameNext(Path("unquoted.txt"));
    QString opened, reset, shorter;
    int resetColumns = 0;
    Edit([&] {
        activateWindowOf(sites()->Widget());
        Command(Qt::Key_O);
        opened = Heard();
        Command(Qt::Key_D);
        reset = Heard();
        resetColumns = sites()->ColCount();
        Command(Qt::Key_O);
        shorter = Heard();
        Command(Qt::Key_O);
    });
    EXPECT_EQ(opened, "Sites|Weights|/Plot|1|2/Plot|2|0.5/Plot|3|1.0");
    EXPECT_EQ(reset, Table({"Plot 1", "Plot 2", "Plot 3"}, {"1.0", "1.0", "1.0"}));
    EXPECT_EQ(resetColumns, 2);
    EXPECT_EQ(shorter, "Sites|Weights|note/A|3|/B|4|x/C|5|");
    ASSERT_EQ(sites()->ColCount(), 3);

    ui.FileNameNext(other);
    Tarvix->Spacedelimitedtext1->Click();
    ASSERT_EQ(Tarvix->FileName, other);
    QString shown;
    Edit([&] { shown = Heard(); });
    EXPECT_EQ(shown, Table({"t1", "t2"}, {"1.0", "1.0"}));
    EXPECT_EQ(sites()->ColCount(), 2);
    EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join('|').toStdString();
}
