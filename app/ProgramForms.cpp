// The program block's steps.
#include "app/ProgramForms.h"
#include "app/AnalysisLinks.h"
#include "framework/controls/Forms.h"
#include "framework/os/DisplayLoss.h"
#include "framework/os/TermSignal.h"
#include "models/macroecology/MacroecologyMain.h"
#include "models/macroecology/MacroecologyOpts.h"
#include "models/macroecology/MacroecologyUserDefined.h"
#include "models/overlap_diversity/NicheOverlapMain.h"
#include "models/overlap_diversity/NicheOverlapOpts.h"
#include "models/overlap_diversity/NicheOverlapUserDefined.h"
#include "models/overlap_diversity/SizeOverlapHistogram.h"
#include "models/overlap_diversity/SizeOverlapMain.h"
#include "models/overlap_diversity/SizeOverlapOpts.h"
#include "models/overlap_diversity/SizeOverlapUserDefined.h"
#include "models/overlap_diversity/SpeciesDiversityLevels.h"
#include "models/overlap_diversity/SpeciesDiversityMain.h"
#include "models/overlap_diversity/SpeciesDiversityOpts.h"
#include "models/presence_absence/CoOccurrenceMain.h"
#include "models/presence_absence/CoOccurrenceOpts.h"
#include "models/presence_absence/CoOccurrenceUserDefined.h"
#include "models/presence_absence/GuildStructureMain.h"
#include "models/presence_absence/GuildStructureOpts.h"
#include "models/presence_absence/SpeciesOverlapMain.h"
#include "models/presence_absence/SpeciesOverlapOpts.h"
#include "models/standard/AnovaMain.h"
#include "models/standard/AnovaOpts.h"
#include "models/standard/ChiSquareMain.h"
#include "models/standard/ChiSquareOpts.h"
#include "models/standard/RegressionMain.h"
#include "models/standard/RegressionOpts.h"
#include "models/standard/RunsTestMain.h"
#include "models/standard/RunsTestOpts.h"
#include "workspace/AboutTarvix.h"
#include "workspace/ExcelExport.h"
#include "workspace/ChangeDirectory.h"
#include "workspace/ProgressSims.h"
#include "workspace/TarvixMain.h"
#include "workspace/TarvixRestructureMatrix.h"
#include "workspace/progressexcel.h"

// Works through one fixed list: the main window, the links, then the remaining forms. A new form
// needs its own line here, and a new analysis also needs a link in LinkAnalyses, as creating its
// two forms does not enter them in the main window's table.
void CreateProgramForms()
{
    // Comes first because LinkAnalyses writes into Tarvix->Analyses in the next step.
    Application->CreateForm(Tarvix);
    // Runs while the options and results forms are still to be created: the links name their
    // globals, and the CreateForm calls below make the forms.
    LinkAnalyses();
    Application->CreateForm(NicheOverlapUserDefined);
    Application->CreateForm(Progress);
    // The two forms of an analysis come in either order: SizeOverlap precedes SizeOverlapOpts,
    // while MacroecologyOpts precedes MacroEcology. Code that runs during a form's creation
    // therefore can't assume that its partner is already there.
    Application->CreateForm(SizeOverlap);
    Application->CreateForm(SizeOverlapOpts);
    Application->CreateForm(TarvixAbout);
    // SizeOverLapUD1 to SizeOverLapUD6 are six separate globals, so each takes its own call.
    Application->CreateForm(SizeOverLapUD1);
    Application->CreateForm(SizeOverLapUD2);
    Application->CreateForm(SizeOverLapUD3);
    Application->CreateForm(SizeOverLapUD4);
    Application->CreateForm(SizeOverLapUD5);
    Application->CreateForm(SizeOverLapUD6);
    Application->CreateForm(MacroecologyOpts);
    Application->CreateForm(NicheOverlap);
    Application->CreateForm(NicheOverlapOpts);
    Application->CreateForm(MacroEcology);
    Application->CreateForm(CoOccurrenceUserDefined);
    Application->CreateForm(MacroEcologyUD1);
    Application->CreateForm(MacroEcologyUD2);
    Application->CreateForm(RegressionOpts);
    Application->CreateForm(RegressionShell);
    Application->CreateForm(AnovaShell);
    Application->CreateForm(ChiSquareShell);
    Application->CreateForm(AnovaOpts);
    Application->CreateForm(RunsTestShell);
    Application->CreateForm(ChangeDirectory);
    Application->CreateForm(CoOccurrenceOpts);
    Application->CreateForm(GuildStructureOpts);
    Application->CreateForm(CoOccurrence);
    Application->CreateForm(ChiSquareOpts);
    Application->CreateForm(GuildStructure);
    Application->CreateForm(TarvixRedoMatrix);
    Application->CreateForm(SpeciesDiversityOpts);
    Application->CreateForm(SpeciesDiversity);
    Application->CreateForm(RunsTestOpts);
    Application->CreateForm(AbundanceLevelsOpts);
    Application->CreateForm(Excelstatus);
    Application->CreateForm(ExportExcel);
    Application->CreateForm(SpeciesOverlapOpts);
    Application->CreateForm(SpeciesOverlap);
}

// Called by main after CreateProgramForms and before Run, so the main window exists by the time a
// handler can need it.
void WatchSessionEnd()
{
    // The lambda captures nothing: it reads the global Tarvix when it is called, not when it is
    // registered.
    WatchTerminateSignal([] { Tarvix->EndSession(); });
    // A lost display takes its own path, EndLostDisplay instead of EndSession, as nothing can be
    // shown any more.
    WatchDisplayLoss([] { Tarvix->EndLostDisplay(); });
}
