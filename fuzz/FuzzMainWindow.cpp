// The main window for the harnesses of the workspace's files; the grid's harnesses link without it.
#include "fuzz/FuzzCommon.h"
#include "workspace/AboutTarvix.h"
#include "workspace/ProgressSims.h"
#include "workspace/TarvixMain.h"
#include "workspace/TarvixRestructureMatrix.h"

namespace {
TTarvix *mainWindow = nullptr;
} // namespace

TTarvix *FuzzMainWindow()
{
    FuzzSetUp();
    if (!mainWindow) {
        // The forms of the program block that the File commands reach, made as it makes them.
        auto create = [](auto *form) {
            form->AfterConstruction();
            return form;
        };
        Tarvix = mainWindow = create(new TTarvix(nullptr));
        Progress = create(new TProgress(nullptr));
        TarvixAbout = create(new TTarvixAbout(nullptr));
        TarvixRedoMatrix = create(new TTarvixRedoMatrix(nullptr));
    }
    return mainWindow;
}
