#pragma once
// Where this user's writers have made temporaries. Each writing process notes, in the user's own
// state folder, every folder it makes a temporary in, before it makes the first; a writer killed
// midway leaves its note behind with its temporaries. A later writer then lists a folder for
// them only where an ended writer's note names it, never a big folder at every save; and where
// the notes cannot be kept (no state folder the user may write), at most once a session a folder.
#include <QByteArray>

#include <functional>

// A writer is named by its computer, process id and the process's start ("<host>-<pid>-<start>").
using TWriterEnded = std::function<bool(const QByteArray &Writer)>;

// Notes that Writer makes temporaries in Folder (an absolute path); once a folder a process.
void NoteTemporariesIn(const QByteArray &Writer, const QByteArray &Folder);
// Whether Folder may hold temporaries of an ended writer of this user: a note of one names it, or
// notes cannot be kept here and the folder has not been looked through this session.
bool FolderMayHoldLeftTemporaries(const QByteArray &Folder, const TWriterEnded &Ended);
// Folder was looked through: the ended writers' notes of it go.
void FolderLookedThrough(const QByteArray &Folder, const TWriterEnded &Ended);
// This process leaves no temporary behind: its notes go (called as it ends).
void EndOwnTemporaryNotes();
