// The iteration count of every analysis as a user types it and runs: the largest count the field
// and the run take, what one more digit or the next count does, what 0 and an empty field do, and
// the analysis's help page saying exactly that, so that page and window cannot drift apart; and a
// refused count in batch mode.
#include "framework/controls/UiSeam.h"
#include "tests/tarvix/windowkeys/Fixture.h"
#include "workspace/OptionsForms.h"

#include <QFile>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

namespace iterationrangestest {

struct Window
{
    const char *Name;
    TMenuItem *Command;
    TOptionsForm *Opts;
    TForm *Results;
    const char *Page;
    bool Guilds;
    // The digits the field takes, and the largest count that runs.
    int Digits;
    int Largest;
    // The messages of a count above Largest; none when the field itself stops there.
    QStringList Above;
    // The messages of 0 and of an empty field.
    QStringList BelowOne;
};

// The number with a comma between thousands, as the pages write it.
QString Grouped(int N)
{
    QString s = QString::number(N);
    for (qsizetype k = s.size() - 3; k > 0; k -= 3)
        s.insert(k, QLatin1Char(','));
    return s;
}

QString Quoted(const QStringList &Messages)
{
    QStringList quoted;
    for (QString m : Messages)
        quoted << QLatin1Char('"') + m.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;") + QLatin1Char('"');
    return quoted.join(QStringLiteral(" and then "));
}

// The sentence every analysis page gives its iteration count.
QString Statement(const Window &W)
{
    const QString digits = W.Digits == 5 ? QStringLiteral("five") : QStringLiteral("six");
    QString s = QStringLiteral("Number of iterations: 1 to %1 (the field takes %2 digits and drops any further one); ")
                    .arg(Grouped(W.Largest), digits);
    if (W.Above.isEmpty())
        return s + QStringLiteral("0 or an empty field gives ") + Quoted(W.BelowOne);
    return s + Grouped(W.Largest + 1) + QStringLiteral(" or more gives ") + Quoted(W.Above) +
           QStringLiteral(", and 0 or an empty field ") + Quoted(W.BelowOne);
}

// A help page's text, every run of blanks and line breaks one space.
QString PageText(const char *Page)
{
    QFile f(QStringLiteral(TARVIX_HELP_SOURCE "/") + QLatin1String(Page));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll()).simplified();
}

struct Outcome
{
    // The field's text when Run was chosen.
    QString Field;
    QStringList Messages;
    // The run took the count: its loop began (and was stopped there), or it showed its results.
    bool Ran = false;
};

class IterationRanges : public AllFormsFixture
{
protected:
    // Opens the window from the Analyze menu, types Keys over the iteration count on the General
    // page, and chooses Run. With Abort the progress window's button stops the run once its loop
    // has begun; a run too short to be caught there shows its results window.
    static Outcome Attempt(const Window &W, const QString &Keys, bool Abort)
    {
        Outcome out;
        TUiScript ui;
        bool ran = false;
        bool typed = false;
        QTimer timer;
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (W.Opts->Visible() && !typed) {
                typed = true;
                Activate(W.Opts);
                QTabBar *bar = W.Opts->PageControl1->Tabs()->tabBar();
                UserClick(bar, bar->tabRect(W.Opts->GeneralSheet->PageIndex()).center());
                TMaskEdit *edit = W.Opts->IterationsEdit;
                UserClick(edit->Widget(), QPoint(edit->Width() - 4, edit->Height() / 2));
                ASSERT_EQ(QApplication::focusWidget(), edit->Widget()) << W.Name;
                UserKey(Qt::Key_Home);
                UserKey(Qt::Key_End, Qt::ShiftModifier);
                UserKey(Qt::Key_Delete);
                for (const QChar ch : Keys)
                    UserKey(Qt::Key(ch.unicode()));
                out.Field = edit->Text();
                UserKey(Qt::Key_R, Qt::AltModifier);
            } else if (W.Opts->Visible()) {
                W.Opts->Close();
            } else if (Abort && Progress->Visible() && Progress->IterationsDone() > 0) {
                ran = true;
                Progress->InterruptButton->Click();
            } else if (W.Results->Visible()) {
                ran = true;
                W.Results->Close();
            }
        });
        timer.start();
        W.Command->Click();
        timer.stop();
        EXPECT_TRUE(typed) << W.Name;
        out.Messages = ui.Messages();
        out.Ran = ran;
        return out;
    }

    // The count typed stands in the field, and the run takes it, with no message.
    static void ExpectRuns(const Window &W, const QString &Keys, int Count)
    {
        const std::string where = std::string(W.Name) + ", typed " + Keys.toStdString();
        const Outcome o = Attempt(W, Keys, true);
        EXPECT_EQ(LeadingInt(o.Field), Count) << where << ": the field holds \"" << o.Field.toStdString() << '"';
        EXPECT_EQ(Tarvix->Iterations, Count) << where;
        EXPECT_TRUE(o.Ran) << where;
        EXPECT_EQ(o.Messages, QStringList()) << where;
    }

    // Every analysis's window, its help page and the messages of its refused counts.
    static std::vector<Window> Windows()
    {
        const QStringList aboveZero{QStringLiteral("Iterations must be > 0.")};
        return {
            {"co-occurrence", Tarvix->CoOccurrence1, CoOccurrenceOpts, CoOccurrence, "cooccurrence.html", false, 6,
             100000, {QStringLiteral("Iterations must be <= 100,000.")}, aboveZero},
            {"range overlap", Tarvix->N5RangeOverlap1, CoOccurrenceOpts, CoOccurrence, "rangeoverlap.html", false, 6,
             100000, {QStringLiteral("Iterations must be <= 100,000.")}, aboveZero},
            {"guild structure", Tarvix->N7GuildStructure1, GuildStructureOpts, GuildStructure, "guild.html", true, 5,
             49999, {QStringLiteral("Iterations must be < 50000.")}, aboveZero},
            {"species overlap", Tarvix->SpeciesOverlap1, SpeciesOverlapOpts, SpeciesOverlap, "speciesoverlap.html", true,
             5, 99999, {}, aboveZero},
            {"niche overlap", Tarvix->NicheOverlap1, NicheOverlapOpts, NicheOverlap, "niche.html", false, 5, 99999, {},
             {QStringLiteral("Iterations must be between 1 and 1,000,000.")}},
            {"size overlap", Tarvix->SizeOverlap1, SizeOverlapOpts, SizeOverlap, "size.html", false, 5, 29999,
             {QStringLiteral("Iterations must be < 30000.")}, aboveZero},
            {"species diversity", Tarvix->SpeciesDiversity1, SpeciesDiversityOpts, SpeciesDiversity, "diversity.html",
             false, 6, 9999, {QStringLiteral("Iterations must be fewer than 10,000.")},
             {QStringLiteral("Iterations must be greater than 0.")}},
            {"macroecology", Tarvix->Macroecology1, MacroecologyOpts, MacroEcology, "macroecology.html", false, 5, 99999,
             {}, aboveZero},
            {"regression", Tarvix->regression1, RegressionOpts, RegressionShell, "regression.html", false, 5, 99999, {},
             aboveZero},
            {"anova", Tarvix->Anova1, AnovaOpts, AnovaShell, "anova.html", false, 5, 99999, {}, aboveZero},
            {"chi-square", Tarvix->ChiSquare1, ChiSquareOpts, ChiSquareShell, "chisquare.html", false, 5, 99999, {},
             aboveZero},
            {"runs test", Tarvix->RunsTest1, RunsTestOpts, RunsTestShell, "runs.html", false, 5, 99999, {}, aboveZero},
        };
    }

    // The field holds Count, and the run refuses it with Messages.
    static void ExpectRefused(const Window &W, const QString &Keys, int Count, const QStringList &Messages)
    {
        const std::string where = std::string(W.Name) + ", typed \"" + Keys.toStdString() + '"';
        const Outcome o = Attempt(W, Keys, false);
        EXPECT_EQ(LeadingInt(o.Field), Count) << where << ": the field holds \"" << o.Field.toStdString() << '"';
        EXPECT_EQ(o.Messages, Messages) << where;
    }
};

}  // namespace iterationrangestest

using namespace iterationrangestest;

TEST_F(IterationRanges, EveryWindowTakesTheRangeItsHelpPageStates)
{
    static const QRegularExpression range(QStringLiteral(R"(\b1 to [0-9]+(?:,[0-9]{3})*)"));
    for (const Window &w : Windows()) {
        SetMatrix(w.Guilds);
        const QString nines(w.Digits, QLatin1Char('9'));
        if (w.Above.isEmpty()) {
            // The field stops at its last digit: one more typed is dropped, and the run takes all
            // the field holds.
            ASSERT_EQ(w.Largest, nines.toInt()) << w.Name;
            ExpectRuns(w, nines + QLatin1Char('9'), w.Largest);
        } else {
            ExpectRuns(w, QString::number(w.Largest), w.Largest);
            ExpectRefused(w, QString::number(w.Largest + 1), w.Largest + 1, w.Above);
            ExpectRefused(w, nines + QLatin1Char('9'), nines.toInt(), w.Above);
        }
        ExpectRefused(w, QStringLiteral("0"), 0, w.BelowOne);
        ExpectRefused(w, QString(), 0, w.BelowOne);

        const QString page = PageText(w.Page);
        ASSERT_FALSE(page.isEmpty()) << w.Page;
        EXPECT_TRUE(page.contains(Statement(w))) << w.Page << " does not say: " << Statement(w).toStdString();
        for (auto it = range.globalMatch(page); it.hasNext();)
            EXPECT_EQ(it.next().captured(), QStringLiteral("1 to ") + Grouped(w.Largest)) << w.Page;
    }
}

// The niche overlap weights editor takes no weight of 0: a 0 typed in a weight and Use new weights
// give the message and keep the editor open, as the niche overlap and weights pages say.
TEST_F(IterationRanges, NicheWeightsEditorRefusesAWeightOfZero)
{
    SetMatrix(false);
    TUiScript ui;
    QString typed;
    bool stillOpen = false;
    WhileShown(NicheOverlapUserDefined, [] { NicheOverlapUserDefined->ShowModal(); }, [&] {
        Activate(NicheOverlapUserDefined);
        TStringGrid *g = NicheOverlapUserDefined->SitesWeightsGrid;
        const TRect cell = g->CellRect(1, 2);
        UserClick(g->ClientWidget(), QPoint(cell.Left + 5, cell.Top + 5));
        UserKey(Qt::Key_0);
        UserKey(Qt::Key_Return);
        typed = g->Cells(1, 2);
        UserKey(Qt::Key_U, Qt::AltModifier);
        stillOpen = NicheOverlapUserDefined->Visible() && NicheOverlapUserDefined->ModalResult() == mrNone;
    });
    EXPECT_EQ(typed, "0");
    EXPECT_EQ(ui.Messages(), QStringList{"Weights must be > 0 \r\nerror row: 2"});
    EXPECT_TRUE(stillOpen);

    const QString niche = PageText("niche.html");
    EXPECT_TRUE(niche.contains(QStringLiteral(
        "<b>Use new weights</b> refuses a weight of 0 or less with \"Weights must be &gt; 0\" and the row")));
    EXPECT_FALSE(niche.contains(QStringLiteral("0 removes"))) << "niche.html";
    EXPECT_TRUE(PageText("weights.html").contains(QStringLiteral("\"Weights must be &gt; 0\" with the row")));
}

// In batch mode a refused count stops the batch at its first file, in one message that names the
// file, and the batch writes no row for it.
TEST_F(IterationRanges, ABatchRefusesTheCountInOneMessageNamingTheFile)
{
    Tarvix->Batch1->Click();
    ASSERT_TRUE(Tarvix->BatchSwitch);
    for (const Window &w : Windows()) {
        SetMatrix(w.Guilds);
        QByteArray text;
        for (int r = 0; r < Tarvix->MainGrid->RowCount(); ++r)
            text += Tarvix->MainGrid->Rows(r)->ToStringList().join(QLatin1Char(' ')).toUtf8() + "\r\n";
        Write("first.txt", text);
        Write("second.txt", text);
        Tarvix->Memo1->Lines()->SetText("first.txt\r\nsecond.txt");
        QStringList named;
        for (const QString &m : w.BelowOne)
            named << Path("first.txt") + QStringLiteral(": ") + m;
        ExpectRefused(w, QStringLiteral("0"), 0, named);
        EXPECT_TRUE(Tarvix->InterruptFlag) << w.Name;
        EXPECT_EQ(Tarvix->BatchGrid->RowCount(), 1) << w.Name;
        EXPECT_FALSE(QFile::exists(Path("Summaryfirst.txt"))) << w.Name;
        EXPECT_FALSE(QFile::exists(Path("Summarysecond.txt"))) << w.Name;
    }
}
