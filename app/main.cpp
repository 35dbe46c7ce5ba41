// The program block.
#include "app/ProgramForms.h"
#include "framework/controls/Forms.h"
#include "framework/rtl/System.h"
#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Seeded before any form exists, so that the default matrix differs from run to run.
    Randomize();
    Application->Initialize();
    Application->SetTitle(QStringLiteral("Tarvix"));
    CreateProgramForms();
    WatchSessionEnd();
    Application->Run();
    Application->DestroyForms();
    return 0;
}
