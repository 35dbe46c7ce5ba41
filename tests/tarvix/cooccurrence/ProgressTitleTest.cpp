// The progress window's title during a co-occurrence run that discards or fixes degenerate
// matrices: the count goes after the step it counts.
#include "tests/tarvix/cooccurrence/Fixture.h"

#include <QRegularExpression>
#include <QWidget>

namespace progresstitletest {

class ProgressTitle : public CoOccurrenceFixture
{
};

}  // namespace progresstitletest

using namespace progresstitletest;

TEST_F(ProgressTitle, ACountOfDegenerateMatricesFollowsItsStep)
{
    // Sparse and equiprobable: many drawn matrices leave a species or a site empty.
    SetMatrix({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {1, 0, 0, 0}});
    const struct
    {
        int Degenerate;
        const char *Step;
    } cases[] = {{1, "Tarvix is discarding..."}, {3, "Tarvix is fixing..."}};
    for (const auto &c : cases) {
        SetOptions(QStringLiteral("30"), QStringLiteral("7"));
        Tarvix->Iterations = 30;
        CoOccurrenceOpts->RowGroup->SetItemIndex(0);
        CoOccurrenceOpts->ColumnGroup->SetItemIndex(0);
        CoOccurrenceOpts->DegenerateGroup->SetItemIndex(c.Degenerate);
        QStringList titles;
        const auto link = QObject::connect(Progress->Widget(), &QWidget::windowTitleChanged,
                                           [&](const QString &Title) { titles << Title; });
        RunAnalysis();
        QObject::disconnect(link);
        const QRegularExpression counted(QRegularExpression::escape(QString::fromLatin1(c.Step)) + QStringLiteral("\\d+"));
        EXPECT_FALSE(titles.filter(counted).isEmpty()) << c.Step << ": " << titles.join(" | ").toStdString();
        for (const QString &t : titles)
            EXPECT_FALSE(t.startsWith(QStringLiteral("..."))) << c.Step << ": " << t.toStdString();
    }
}
